#pragma once
// The desktop's stand-in for a phone's back button: Escape on the home screen (a level scene waiting for its first
// tap) shows the exit ad, and Escape again closes it. The exit ad's Quit button ends the app.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class BackKeyExitAd : public Component {
    LIP_COMPONENT(BackKeyExitAd, Component)
public:
    void Update() override;
    void ButtonQuit();

    static void Describe(Fields<BackKeyExitAd>& f) { f.Method("ButtonQuit", &BackKeyExitAd::ButtonQuit); }
};

}  // namespace lip
