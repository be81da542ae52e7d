#pragma once
// A share button in a level scene. The share itself belongs to the process-wide VexoShare of the services root,
// which a scene's button cannot name; this forwards the click to it, and does nothing where there are no services.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class ShareButton : public Component {
    LIP_COMPONENT(ShareButton, Component)
public:
    void Share();

    static void Describe(Fields<ShareButton>& f) { f.Method("Share", &ShareButton::Share); }
};

}  // namespace lip
