/*
 * Shows the coin balance at start and drives pause, resume and retry through the global time scale
 * together with the visibility of the pause page and its button.
 */
#include "game/InGameUICode.h"

#include <string>

#include "game/GameData.h"
#include "platform/core/Engine.h"
#include "services/VexoBridge.h"

namespace lip {

LIP_REGISTER_COMPONENT(InGameUICode)

void InGameUICode::Start() {
    if (textMoney) textMoney->text = std::to_string(GameData::GetCoins());
}

void InGameUICode::ButtonPausePage() {
    Time::SetTimeScale(0);
    if (settingPage) settingPage->SetActive(true);
    if (settingsButton) settingsButton->SetActive(false);
}

void InGameUICode::ButtonResumePage() {
    Time::SetTimeScale(1);
    if (settingPage) settingPage->SetActive(false);
    if (settingsButton) settingsButton->SetActive(true);
}

void InGameUICode::ButtonRetry() {
    if (settingPage) settingPage->SetActive(false);
    // Restored before the load, so the pause does not carry over into the scene being loaded.
    Time::SetTimeScale(1);
    if (Scene* s = SceneManager::GetActiveScene()) SceneManager::LoadScene(s->name);
}

void InGameUICode::ButtonMoreGames() { VexoBridge::ShowMoreGames(); }

}  // namespace lip
