/*
 * Start turns the saved level number into one active level root, and gameplay calls then change
 * currentMoney until OnFinish hands over to the EndSequence coroutine. That coroutine moves the
 * camera, starts the payout, opens the result page and raises the saved level, in that order.
 * LevelCompletedEnd, or OnLeaderBoardClosed after a leaderboard, then leads to TryLoadingMiniGame,
 * which loads the mini game or this scene again. Progress crosses scene loads through GameData.
 * endStarted_ is only ever set, which keeps the end from running twice.
 */
#include "game/GameManager.h"

#include <filesystem>

#include "game/FeedbackEffects.h"
#include "game/GameData.h"
#include "game/SoundManager.h"
#include "platform/app/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Transform.h"
#include "platform/motion/TweenChain.h"
#include "platform/scene/SceneLibrary.h"
#include "rewards/ResultPage.h"
#include "runner/EndMountain.h"
#include "runner/FacialEnd.h"
#include "services/JClikManagar.h"
#include "services/VexoBridge.h"

namespace lip {

LIP_REGISTER_COMPONENT(GameManager)

GameManager* GameManager::instance = nullptr;
int GameManager::rateCount = 0;

LIP_NEEDS_RESOURCE(Template, "InAppReview");
// The mini game is not in every build; without it the next level follows.
LIP_MAY_NEED_RESOURCE(Scene, "LipstickMiniGame1");
LIP_MAY_NEED_RESOURCE(Scene, "MiniGame1Reward");

namespace {
std::string ProgressionLevel() { return "Level" + std::to_string(GameData::GetLevel()); }
std::string ProgressionGlobalLevel() { return "GlobalLevel" + std::to_string(GameData::GetGlobalLevel()); }
// Serves both Retry and the step to the next level: Start picks the root from the saved number, so
// the same scene shows a new level once that number has been raised.
void ReloadCurrentScene() {
    Scene* s = SceneManager::GetActiveScene();
    if (!s) return;
    // A level played from a file of its own (--scene-file) goes on from that file: by name, the scene folder
    // would give a shipped scene of the same name, or none.
    if (Engine* engine = Engine::Current(); engine && !s->path.empty()) {
        std::error_code ec;
        auto shipped = engine->scenes().PathOf(s->name);
        // With an error_code, a failed comparison yields false instead of throwing, so a path that
        // cannot be compared is also reloaded from its file.
        if (!shipped || !std::filesystem::equivalent(*shipped, s->path, ec)) {
            engine->RequestSceneLoadFile(s->path);
            return;
        }
    }
    SceneManager::LoadScene(s->name);
}
}  // namespace

void GameManager::Awake() { instance = this; }

void GameManager::OnDestroy() {
    // A newer manager may already have registered itself in Awake; clearing without this test
    // would wipe out its entry.
    if (instance == this) instance = nullptr;
}

void GameManager::Start() {
    Analytics::Initialize();
    VexoBridge::ShowBanner();
    int global = GameData::GetGlobalLevel();
    JClikManagar::LevelStart(global, "Level " + std::to_string(global));

    // Every root goes off before one goes on. A single loop doing both could switch the chosen
    // root off again when the list names it twice.
    for (const Ref<GameObject>& level : levels)
        if (level) level->SetActive(false);
    // The saved level indexes the list directly: entry 0 is never picked, the length bounds the cycle.
    // A negative stored level can only come from a damaged store; it restarts the cycle like a wrapped one.
    const int count = static_cast<int>(levels.size());
    // With 6 entries and repeatFromLevel 3, a stored 5 stays, while a stored 6 becomes 3. A
    // repeatFromLevel of 0 or 6 would give 1 instead. The global level is not wrapped, so the
    // number on the HUD keeps rising.
    int stored = GameData::GetLevel();
    if (stored >= count || stored < 0)
        GameData::SetLevel(repeatFromLevel >= 1 && repeatFromLevel < count ? repeatFromLevel : 1);
    // Read again because the wrap may have changed it. The bounds test still matters: in a list of
    // one entry or none, the fallback level 1 is itself out of range and ends in the error below.
    int level = GameData::GetLevel();
    if (level >= 0 && level < static_cast<int>(levels.size()) && levels[static_cast<size_t>(level)])
        levels[static_cast<size_t>(level)]->SetActive(true);
    else
        Log::Error("GameManager: no level root at index " + std::to_string(level) + " (" +
                   std::to_string(levels.size()) + " in the list)");

    if (SoundManager::instance) SoundManager::instance->PlayMusic(0);
    UpdateCurrency();
    if (textLevelNo) textLevelNo->text = "LVL " + std::to_string(GameData::GetGlobalLevel());
    AskForRate();
    Analytics::NewProgressionEvent(ProgressionStatus::Start, ProgressionLevel(), ProgressionGlobalLevel());
}

// The clamp changes the tally itself and not just the text, so no debt is carried: 2 coins with a
// change of -5 become 0, and the next +1 shows 1.
void GameManager::UpdateMoneyTag() {
    if (currentMoney < 0) currentMoney = 0;
    if (CurrentPlayer && CurrentPlayer->textCurrentMoney) CurrentPlayer->textCurrentMoney->text = std::to_string(currentMoney);
}

void GameManager::UpdateCurrency() {
    if (textCurrency) textCurrency->text = std::to_string(GameData::GetCoins());
}

// The point is lifted half a unit before projection. A null point stands for the world origin, and
// without a camera the result stays in world coordinates.
Vector3 GameManager::ScreenPointAbove(GameObject* point) const {
    Vector3 world = point ? point->transform()->position() : Vector3{};
    world = world + Vector3::Up() * 0.5f;
    return cam ? cam->WorldToScreenPoint(world) : world;
}

void GameManager::OnSale(GameObject* point3D, int cost) {
    // The first idle animation takes the sale, so sales in quick succession can overlap, one per
    // entry. An empty list falls through to the direct payment.
    for (const Ref<CurrencyAnimation>& anim : listOfCurrencyAnimSale) {
        if (!anim || anim->isPlaying) continue;
        anim->StartAnimation(cost, ScreenPointAbove(point3D), false);
        return;
    }
    // Every batch is still flying: the sale pays out at once rather than being lost, and the counter shows it now
    // since no batch will land to refresh it.
    GameData::SetCoins(GameData::GetCoins() + cost);
    UpdateCurrency();
}

void GameManager::OnFinish(GameObject* point3D, int lipstickValue) {
    if (endStarted_) {
        Log::Warning("GameManager: OnFinish called again during the end sequence; ignored");
        return;
    }
    endStarted_ = true;
    // From here the level is paid and moves on: a pause page with Retry would replay it with the coins kept.
    if (settingPage) settingPage->SetActive(false);
    if (settingsButton) settingsButton->SetActive(false);
    lipstickApplied = lipstickValue;
    // Also clamps currentMoney, so the payout in EndSequence does not start from a negative tally.
    UpdateMoneyTag();
    StartRoutine(EndSequence(Ref<GameObject>(point3D)));
}

// Counted from the call, the camera travels for 2.0 seconds, the payout starts at 2.0 and the page
// opens at 3.3. A mountain takes precedence over a face; with neither, the camera stays put but
// the waits still run.
Routine GameManager::EndSequence(Ref<GameObject> point3D) {
    GameObject* camera = cam ? cam->gameObject() : nullptr;
    if (EndMountain::instance) {
        EndMountain::instance->isInAction = false;
        if (CurrentPlayer) {
            if (CurrentPlayer->moneyTag) CurrentPlayer->moneyTag->SetActive(false);
            if (camera && CurrentPlayer->camFinishPoint)
                TweenChain::Move(camera, CurrentPlayer->camFinishPoint->transform()->position(), 2.0f);
        }
    } else if (FacialEnd::instance && FacialEnd::instance->camFinishPoint && camera) {
        Transform* finish = FacialEnd::instance->camFinishPoint->transform();
        TweenChain::Move(camera, finish->position(), 2.0f);
        TweenChain::Rotate(camera, finish->localEulerAngles(), 1.0f).SetShortest(true);
    }
    co_await WaitForSeconds(2.0);

    lastMoneyPoint = point3D;
    if (currencyAnimFinish) currencyAnimFinish->StartAnimation(currentMoney, ScreenPointAbove(point3D.Get()), true);
    // With the payout rather than the page, which would cover it.
    FeedbackEffects::LevelEnd(camera);
    co_await WaitForSeconds(1.3);

    if (SoundManager::instance) {
        SoundManager::instance->StopMusic();
        SoundManager::instance->PlayClip(eSoundClipType::success);
    }
    if (levelCompletedPage) levelCompletedPage->gameObject()->SetActive(true);
    // Has to precede the setters below, because both labels read GameData at the moment of the
    // call: after them, a finished level 4 would be reported as Level5.
    Analytics::NewProgressionEvent(ProgressionStatus::Complete, ProgressionLevel(), ProgressionGlobalLevel());
    // Stored without wrapping, since Start does that on the next load. With 6 entries, finishing
    // level 5 stores 6, and TryLoadingMiniGame tests that 6.
    GameData::SetLevel(GameData::GetLevel() + 1);
    ResultPage::GrantLevelGift();
    GameData::SetGlobalLevel(GameData::GetGlobalLevel() + 1);
    JClikManagar::LevelUpEvent(GameData::GetGlobalLevel(), {});
}

// With 3 or more applied and the page open, the leaderboard replaces the page and the scene change
// is left to OnLeaderBoardClosed. With 2, or without a leaderboard, the next scene loads at once.
void GameManager::LevelCompletedEnd() {
    if (levelCompletedPage && levelCompletedPage->gameObject()->activeInHierarchy() && lipstickApplied >= 3 &&
        leaderboardUi) {
        levelCompletedPage->gameObject()->SetActive(false);
        leaderboardUi->gameObject()->SetActive(true);
        leaderboardUi->SetLeaderboard(GameData::GetPlayerRank(), lipstickApplied);
        return;
    }
    TryLoadingMiniGame();
}

void GameManager::OnLeaderBoardClosed(int currentRank) {
    // Saved before the scene changes, because the next leaderboard takes its starting rank from
    // GameData.
    GameData::SetPlayerRank(currentRank);
    TryLoadingMiniGame();
}

void GameManager::TryLoadingMiniGame() {
    // EndSequence has already raised the level, so finishing level 3 stores 4 and leads to the
    // mini game, as does finishing level 7.
    if (GameData::GetLevel() % 4 == 0) {
        const std::string next = GameData::IsUserCancelReward() ? "LipstickMiniGame1" : "MiniGame1Reward";
        Engine* engine = Engine::Current();
        if (!engine || engine->scenes().PathOf(next)) {
            SceneManager::LoadScene(next);
            return;
        }
        // A build without the mini game still has its levels: go on rather than stay on a finished one.
        Log::Warning("GameManager: scene \"" + next + "\" is not in this build; the next level follows instead");
    }
    ReloadCurrentScene();
}

// Start calls this once per scene start. Counts 0, 1 and 2 show an ad, count 3 requests the review
// unless one is already recorded, and later counts show ads again. The count rises even when the
// resource is missing, so one process tries at most once.
void GameManager::AskForRate() {
    if (gameStart) return;
    if (rateCount == 3 && !GameData::IntFlag(GameKeys::IsRated)) {
        // Stored only once the review object exists: a missing resource must not spend the install's one request.
        GameObject* review = Resources::Load("InAppReview");
        if (review && Instantiate(review)) Prefs::SetInt(GameKeys::IsRated, 1);
        else Log::Warning("GameManager: resource \"InAppReview\" not found; no review requested");
    } else {
        VexoBridge::ShowInterstialAd();
    }
    rateCount += 1;
}

// Creates a stand-by point on first use, 5 units in front of the camera or at the origin without
// one, and keeps it for later calls. EndSequence replaces it with the finish point.
GameObject* GameManager::GetLastMoneyPoint() {
    if (!lastMoneyPoint) {
        Vector3 at{};
        if (cam) at = cam->transform()->position() + cam->transform()->forward() * 5.0f;
        GameObject* point = Engine::Current()->world().CreateObject("LastMoneyPoint", nullptr);
        point->transform()->SetPosition(at);
        lastMoneyPoint = point;
    }
    return lastMoneyPoint.Get();
}

// For a table of 5 rows, id 5 quietly gives row 4, id 6 logs an error and gives row 4, and id -1
// logs an error and gives row 0. An empty table gives white.
Color GameManager::Row(const std::vector<Color>& table, int id, const char* tableName) {
    int n = static_cast<int>(table.size());
    if (n == 0) {
        Log::Error(std::string("GameManager: ") + tableName + " is empty");
        return Color{1, 1, 1, 1};
    }
    // The id one past the end means the last row.
    if (id == n) return table[static_cast<size_t>(n - 1)];
    if (id < 0 || id > n) {
        Log::Error(std::string("GameManager: shade id ") + std::to_string(id) + " is outside " + tableName);
        return table[static_cast<size_t>(id < 0 ? 0 : n - 1)];
    }
    return table[static_cast<size_t>(id)];
}

Color GameManager::ShadeColor(int id) const { return Row(shadeColor, id, "shadeColor"); }
Color GameManager::ShadeRimColor(int id) const { return Row(shadeRimColor, id, "shadeRimColor"); }

// Treats the list as a pool in which an inactive object is free. Null means that none is free, and
// LoadEffectAt then shows nothing for that hit.
GameObject* GameManager::GetEffect(const std::vector<Ref<GameObject>>& listOfEffect) const {
    for (const Ref<GameObject>& effect : listOfEffect)
        if (effect && !effect->activeInHierarchy()) return effect.Get();
    return nullptr;
}

void GameManager::LoadEffectAt(Transform* effectAt, const std::string& effectId) {
    if (effectId != "ObstacleHit" || !effectAt) return;
    if (GameObject* effect = GetEffect(effectObstacleHit)) {
        // Placed before it is activated, so the effect does not appear at its previous spot first.
        effect->transform()->SetPosition(effectAt->position());
        effect->SetActive(true);
    }
}

void GameManager::OutOfScreen(Set* set) {
    if (!set || !currentSet || !currentSet->endPoint) return;
    Transform* marker = currentSet->endPoint.Get();
    // The marker is detached while the piece moves, so it cannot be dragged along, even when set
    // is currentSet itself. With pieces A, B, C and C last, A moves to the end of C and becomes
    // currentSet, so B later goes to the end of A.
    marker->SetParent(nullptr, true);
    set->transform()->SetPosition(marker->position());
    marker->SetParent(currentSet->transform(), true);
    currentSet = set;
}

void GameManager::HolderChanged(int costIncreaseBy) {
    currentMoney += costIncreaseBy;
    UpdateMoneyTag();
}

void GameManager::ShapeChanged(int shapeCost) {
    currentMoney += shapeCost;
    UpdateMoneyTag();
}

void GameManager::ShadeAdded(int /*shadeCost*/) {
    // A shade adds exactly one coin, whatever cost the caller passes.
    currentMoney += 1;
    UpdateMoneyTag();
}

void GameManager::TapToPlay() {
    if (CurrentPlayer) CurrentPlayer->gameObject()->SetActive(true);
    // Stays true for the life of this manager, and AskForRate does nothing once it is set.
    gameStart = true;
    if (handIcon) handIcon->SetActive(true);
}

void GameManager::ButtonPausePage() {
    if (endStarted_) return;
    Time::SetTimeScale(0);
    if (settingPage) settingPage->SetActive(true);
    if (settingsButton) settingsButton->SetActive(false);
}

void GameManager::ButtonResumePage() {
    Time::SetTimeScale(1);
    if (settingPage) settingPage->SetActive(false);
    if (settingsButton) settingsButton->SetActive(true);
}

void GameManager::ButtonRetry() {
    if (endStarted_) return;
    if (settingPage) settingPage->SetActive(false);
    // Time runs again before the reload, so the pause is not carried over. The saved level is
    // untouched, so the same one is played again.
    Time::SetTimeScale(1);
    ReloadCurrentScene();
}

void GameManager::ButtonMoreGames() { VexoBridge::ShowMoreGames(); }

}  // namespace lip
