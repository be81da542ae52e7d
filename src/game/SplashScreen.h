#pragma once
// The start scene's loading bar: it fills by a random step each frame, then the level scene loads.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/ui/Image.h"

namespace lip {

class SplashScreen : public Component {
    LIP_COMPONENT(SplashScreen, Component)
public:
    static constexpr const char* kNextScene = "Game";

    Ref<Image> fillBar;

    void Update() override;

    static void Describe(Fields<SplashScreen>& f) { f.Field("fillBar", &SplashScreen::fillBar); }
};

}  // namespace lip
