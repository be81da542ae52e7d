/*
 * Shows the preview for the stored mini level and routes the player's choice. Start normalises the
 * stored level and schedules the no-thanks button; from there a reward callback leads to the mini
 * game scene, and declining leads to the runner scene.
 */
#include "minigame/MiniGameRewardPage.h"

#include <string>

#include "game/GameData.h"
#include "platform/app/Analytics.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"
#include "services/VexoBridge.h"

namespace lip {

LIP_REGISTER_COMPONENT(MiniGameRewardPage)

void MiniGameRewardPage::Start() {
    if (noThanksBtn) noThanksBtn->SetActive(false);
    Invoke("ShowNoThanks", kNoThanksDelay);
    const int stored = GameData::GetMiniLevel();
    // Same wrap as in MiniGame1::Start, so the preview matches the level that will be played as
    // long as both lists have the same length.
    if (stored >= static_cast<int>(levels.size()) || stored < 0) GameData::SetMiniLevel(1);
    const size_t index = static_cast<size_t>(GameData::GetMiniLevel());
    if (index < levels.size() && levels[index]) levels[index]->SetActive(true);
    else Log::Error("MiniGameRewardPage: no preview at index " + std::to_string(index) + " (" +
                    std::to_string(levels.size()) + " in the list)");
}

void MiniGameRewardPage::ShowNoThanks() {
    if (noThanksBtn) noThanksBtn->SetActive(true);
}

void MiniGameRewardPage::PlayMiniGame() {
    // The video's callback runs later, when this page may be gone; the Ref is tested then instead
    // of using a bare this.
    Ref<MiniGameRewardPage> self(this);
    VexoBridge::ShowRewardedVideo([self] {
        if (self) self->CallBackRewarded();
    });
}

void MiniGameRewardPage::CallBackRewarded() {
    Analytics::NewAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "Mediation",
                          "MiniLevel" + std::to_string(GameData::GetMiniLevel()));
    Analytics::NewAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "Mediation",
                          "MiniGlobalLevel" + std::to_string(GameData::GetGlobalMiniLevel()));
    SceneManager::LoadScene("LipstickMiniGame1");
}

void MiniGameRewardPage::ButtonNoThanks() {
    SceneManager::LoadScene("Game");
    GameData::SetIsUserCancelRewardTo("true");
}

}  // namespace lip
