/*
 * Pays a one-time coin reward for a click on the subscribe button. The stored flag decides whether
 * the button shows, read at start and again after the click.
 */
#include "services/YoutubeButton.h"

#include "game/GameData.h"
#include "platform/app/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/World.h"
#include "rewards/CurrencyAnimation.h"
#include "rewards/LevelCompleted.h"
#include "services/VexoBridge.h"

namespace lip {

LIP_REGISTER_COMPONENT(YoutubeButton)

void YoutubeButton::Start() { CheckForVisibilty(); }

void YoutubeButton::CheckForVisibilty() {
    gameObject()->SetActive(!GameData::StringFlag(GameKeys::IsRewardedForYouTube));
}

void YoutubeButton::ButtonYoutubeClick() {
    VexoBridge::ButtonYouTubeSubscribe();
    // The flag is a string, and StringFlag accepts exactly "true"; another spelling would leave
    // the button visible and the reward repeatable.
    Prefs::SetString(GameKeys::IsRewardedForYouTube, "true");
    GameData::SetCoins(GameData::GetCoins() + kReward);
    // Off the level-complete page there is no coin display to refresh; the coins are stored all the same.
    if (Engine* engine = Engine::Current())
        if (auto* page = engine->world().FindObjectOfType<LevelCompleted>()) page->UpdateCurrency();
    Analytics::NewProgressionEvent(ProgressionStatus::Complete, "YouTubeSubscribe");
    // The amount is written out here, so a change to kReward needs this text changed too.
    VexoBridge::ToastMessage("Successfully Get 250 Coins");
    CheckForVisibilty();
}

}  // namespace lip
