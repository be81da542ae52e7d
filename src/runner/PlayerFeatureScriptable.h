#pragma once
// Tuning of the runner, made once and shared by reference: it lives on a template object (templates never run),
// and characters point at it with {"template": "..."}.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class PlayerFeatureScriptable : public Component {
    LIP_COMPONENT(PlayerFeatureScriptable, Component)
public:
    float forwardSpeed = 8.0f;      // world units per second
    float leftRightSpeed = 10.0f;   // sideways follow rate per second; the camera uses 0.6 of it
    float touchSensitivity = 0.02f; // world units of target movement per unit of drag

    static void Describe(Fields<PlayerFeatureScriptable>& f) {
        f.Field("forwardSpeed", &PlayerFeatureScriptable::forwardSpeed, "units a second down the track")
            .Field("leftRightSpeed", &PlayerFeatureScriptable::leftRightSpeed, "how fast the runner closes on the steered x")
            .Field("touchSensitivity", &PlayerFeatureScriptable::touchSensitivity, "track units per unit of drag");
    }
};

}  // namespace lip
