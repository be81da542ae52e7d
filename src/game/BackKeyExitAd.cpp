#include "game/BackKeyExitAd.h"

#include "game/GameManager.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "services/VexoBridge.h"
#include "services/VexoUI.h"

namespace lip {

LIP_REGISTER_COMPONENT(BackKeyExitAd)

void BackKeyExitAd::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    if (VexoUI::instance && VexoUI::instance->IsExitAdVisible()) {
        VexoBridge::HideExitAds();
        return;
    }
    // Only before play: during a run Escape means nothing, as a phone's back button does nothing there.
    if (GameManager::instance && !GameManager::instance->gameStart) VexoBridge::ShowExitAds();
}

void BackKeyExitAd::ButtonQuit() { Application::Quit(0); }

}  // namespace lip
