// The bonus game as it ships: the offer scene and the fitting scene from assets/scenes, played through real
// pointer events, by the autopilot, and from the runner's fourth level end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/Autopilot.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "minigame/MiniGame1.h"
#include "minigame/MiniGameLipstick.h"
#include "minigame/MiniGameRewardPage.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/app/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/InputScript.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "rewards/LevelCompleted.h"
#include "services/VexoBridge.h"
#include "support/ClosedPort.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

bool Has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// The loose lipsticks and the slots of a level, in hierarchy order.
struct Pieces {
    std::vector<GameObject*> lipsticks, slots;
};
Pieces PiecesOf(GameObject* level) {
    Pieces p;
    std::vector<Transform*> todo{level->transform()};
    while (!todo.empty()) {
        Transform* t = todo.back();
        todo.pop_back();
        GameObject* go = t->gameObject();
        if (Has(go->name, "Static")) p.slots.push_back(go);
        else if (Has(go->name, "Lipstick")) p.lipsticks.push_back(go);
        for (int i = t->childCount() - 1; i >= 0; --i) todo.push_back(t->GetChild(i));
    }
    return p;
}

class ShippedMiniGameTest : public ::testing::Test {
protected:
    Harness h;
    RecordingAnalyticsSink analytics;
    SimulatedAdNetwork* ads = nullptr;

    void SetUp() override {
        VexoBridge::ResetStatics();
        GameManager::rateCount = 0;
        Analytics::Use(&analytics);
        // Ads load at once and close when their countdown ends, as on autoplay.
        ads = h.engine().service<SimulatedAdNetwork>();
        ASSERT_NE(ads, nullptr);
        AdNetworkSettings s = ads->settings();
        s.latency = 0;
        s.autoClose = true;
        ads->Configure(s);
        // Offline, the same way on every machine: the fetch fails at once instead of waiting on a name lookup.
        ServiceAddresses::SetSettingsBase("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/db/");
    }
    void TearDown() override {
        ServiceAddresses::SetSettingsBase("");
        Analytics::Use(nullptr);
        VexoBridge::ResetStatics();
    }
    // The services (the ad adapter among them) come with the start scene and outlive scene loads, as in a real
    // session.
    // The ad network starts once the settings fetch has answered, on its own thread in wall-clock time. A test
    // whose frames race ahead would reach the bonus offer before any video can load, so it waits for the answer.
    void StartServices() {
        ASSERT_TRUE(h.engine().LoadSceneNow("Start"));
        h.Step(2);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!h.log().Contains("Server Call Back") && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            h.Step();
        }
        ASSERT_TRUE(h.log().Contains("Server Call Back")) << "the settings fetch never answered";
    }
    MiniGame1* LoadGame(int miniLevel) {
        GameData::SetMiniLevel(miniLevel);
        EXPECT_TRUE(h.engine().LoadSceneNow("LipstickMiniGame1"));
        h.Step();
        return dynamic_cast<MiniGame1*>(SubGameManager::instance);
    }
    // Where the pointer must be for the carried lipstick to hang right over `over`: the drag point keeps its depth
    // from the drag camera and the lipstick keeps its sideways offset from the point.
    static Vector2 PointerOver(const MiniGame1& game, Vector3 point, Vector3 offset, Vector3 over) {
        Transform* view = game.dragCamera->transform();
        const Vector3 eye = view->position(), f = view->forward();
        const float depth = Vector3::Dot(f, point - eye);
        Vector3 want{over.x - offset.x, 0, over.z - offset.z};
        want.y = eye.y + (depth - f.x * (want.x - eye.x) - f.z * (want.z - eye.z)) / f.y;
        return game.dragCamera->WorldToScreenPoint(want).xy();
    }
    std::vector<std::string> AdPlacements() const {
        std::vector<std::string> out;
        for (const auto& e : analytics.events())
            if (e["event"] == "ad" && e["action"] == "rewardReceived") out.push_back(e["network"].get<std::string>() + ":" + e["placement"].get<std::string>());
        return out;
    }
};

// Every level that can be played has open slots and as many loose lipsticks in the shop's shades, more of them
// level by level, and drag mode; the offer page has a preview for each.
TEST_F(ShippedMiniGameTest, LevelsGrowAndUseTheShopsShades) {
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    h.Step();
    const std::vector<Color> shop = GameManager::instance->shadeColor;
    MiniGame1* game = LoadGame(1);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->useDrag);
    EXPECT_EQ(game->shadeColor, shop);
    const size_t levelCount = game->levels.size();
    ASSERT_GE(levelCount, 5u);
    EXPECT_NE(game->cam.Get(), nullptr);
    EXPECT_NE(game->helpHitCircle.Get(), nullptr);
    EXPECT_NE(game->finishEffect.Get(), nullptr);
    EXPECT_GE(game->listOfFitEffect.size(), 1u);
    ASSERT_NE(game->levelCompletedPage.Get(), nullptr);
    int previous = 0;
    for (size_t k = 1; k < game->levels.size(); ++k) {
        MiniLevelManager* level = game->levels[k].Get();
        Pieces p = PiecesOf(level->gameObject());
        EXPECT_EQ(level->totalToFill, static_cast<int>(p.slots.size())) << "level " << k;
        EXPECT_EQ(p.lipsticks.size(), p.slots.size()) << "level " << k;
        EXPECT_GT(level->totalToFill, previous) << "level " << k;
        previous = level->totalToFill;
        for (GameObject* slot : p.slots) EXPECT_NE(slot->GetComponent<Collider>(), nullptr) << slot->name;
        for (GameObject* lipstick : p.lipsticks) {
            EXPECT_NE(lipstick->GetComponent<Collider>(), nullptr) << lipstick->name;
            auto* model = lipstick->GetComponent<MiniGameLipstick>();
            ASSERT_NE(model, nullptr) << lipstick->name;
            EXPECT_LT(model->currentShadeId, static_cast<int>(shop.size()));
            EXPECT_FALSE(model->renShade.empty());
        }
    }
    ASSERT_TRUE(h.engine().LoadSceneNow("MiniGame1Reward"));
    h.Step();
    auto* page = h.world().FindObjectOfType<MiniGameRewardPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->levels.size(), levelCount);
}

// A drag from a lipstick to a slot through scripted pointer events fits it; a second lipstick let go between
// the row and the stand goes back to where it was picked up.
TEST_F(ShippedMiniGameTest, ScriptedDragFitsALipstickAndAMissGoesBack) {
    MiniGame1* game = LoadGame(1);
    ASSERT_NE(game, nullptr);
    Pieces p = PiecesOf(game->currentLevel->gameObject());
    ASSERT_GE(p.lipsticks.size(), 2u);
    GameObject* first = p.lipsticks[0];
    GameObject* second = p.lipsticks[1];
    GameObject* slot = p.slots[1];
    const Vector3 secondStart = second->transform()->position();

    // Where the press lands and where the drag point will be: the pick leaves the lipstick that far from it.
    Camera& cam = *game->cam;
    const Vector3 point = game->dragPoint->transform()->position();
    const float depth = game->dragCamera->WorldToScreenPoint(point).z;
    auto pickAt = [&](GameObject* go) { return cam.WorldToScreenPoint(go->GetComponent<Collider>()->bounds().center).xy(); };
    const Vector2 from = pickAt(first);
    const Vector3 picked = game->dragCamera->ScreenToWorldPoint({from.x, from.y, depth});
    const Vector2 to = PointerOver(*game, picked, first->transform()->position() - picked, slot->transform()->position());
    const Vector2 missFrom = pickAt(second);
    const Vector2 missTo{missFrom.x + 40, (missFrom.y + to.y) * 0.5f};

    const int64_t now = Time::frameCount();
    InputScript script;
    script.Drag(now + 2, from, to, 20);
    script.Drag(now + 40, missFrom, missTo, 20);
    h.engine().beforeInput = [&](int64_t frame) { script.Apply(frame, h.input()); };

    h.Step(12);  // mid-drag
    EXPECT_EQ(game->dragObject.Get(), first);
    EXPECT_EQ(first->transform()->parent(), game->dragPoint->transform());
    h.Step(12);  // let go over the slot
    EXPECT_EQ(game->dragObject.Get(), nullptr);
    EXPECT_EQ(game->currentLevel->filled, 1);
    EXPECT_FALSE(slot->GetComponent<Collider>()->enabled());
    h.Step(10);
    EXPECT_LT((first->transform()->position() - slot->transform()->position()).Magnitude(), 1e-3f);

    h.Step(16);
    EXPECT_EQ(game->dragObject.Get(), second);
    h.Step(12);
    EXPECT_EQ(game->dragObject.Get(), nullptr);
    EXPECT_EQ(game->currentLevel->filled, 1);
    EXPECT_LT((second->transform()->position() - secondStart).Magnitude(), 1e-4f);
    EXPECT_TRUE(second->GetComponent<Collider>()->enabled());
    EXPECT_EQ(game->helpHitCircle->transform()->position(), MiniGame1::kOutOfSight);
}

// The autopilot fits every lipstick of each shipped level; the page opens with the level's coins, the next mini
// level is stored, and the page's no-thanks goes back to the runner.
class ShippedMiniLevelTest : public ShippedMiniGameTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedMiniLevelTest, AutopilotFitsEveryLipstickAndGoesBackToTheRunner) {
    GameData::SetCoins(10);
    GameData::SetGlobalMiniLevel(3);
    MiniGame1* game = LoadGame(GetParam());
    ASSERT_NE(game, nullptr);
    Ref<MiniGame1> gameRef(game);
    Pieces p = PiecesOf(game->currentLevel->gameObject());
    Autopilot pilot;
    h.engine().beforeInput = [&](int64_t frame) { pilot.Apply(frame, h.input()); };
    LevelCompleted* page = game->levelCompletedPage.Get();
    for (int f = 0; f < 60 * 60 && !page->gameObject()->activeSelf(); ++f) h.Step();
    ASSERT_TRUE(page->gameObject()->activeSelf()) << "filled " << game->currentLevel->filled;
    EXPECT_EQ(game->currentLevel->filled, game->currentLevel->totalToFill);
    for (GameObject* slot : p.slots) EXPECT_FALSE(slot->GetComponent<Collider>()->enabled()) << slot->name;
    EXPECT_EQ(GameData::GetMiniLevel(), GetParam() + 1);
    EXPECT_EQ(GameData::GetGlobalMiniLevel(), 4);
    EXPECT_EQ(GameData::GetCoins(), 210);
    h.StepSeconds(LevelCompleted::kCountUpTime + 0.1);  // the amount counts up as the page opens
    EXPECT_EQ(page->textGetMoney->text, "200");
    for (int f = 0; f < 60 * 20 && gameRef; ++f) h.Step();
    EXPECT_FALSE(gameRef);
    EXPECT_EQ(h.world().activeScene().name, "Game");
    EXPECT_EQ(GameData::GetCoins(), 210);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedMiniLevelTest, ::testing::Values(1, 2, 3, 4));

// The offer: the preview of the stored level, the no-thanks after 3 s, the video that starts the game with its
// two ad events; declining instead goes back to the runner and skips the offer from then on.
TEST_F(ShippedMiniGameTest, OfferTakesTheVideoOrIsDeclinedForGood) {
    GameData::SetMiniLevel(3);
    GameData::SetGlobalMiniLevel(11);
    StartServices();
    ads->Init("abcdef012");
    ASSERT_TRUE(h.engine().LoadSceneNow("MiniGame1Reward"));
    h.Step(3);
    auto* page = h.world().FindObjectOfType<MiniGameRewardPage>();
    ASSERT_NE(page, nullptr);
    for (size_t k = 0; k < page->levels.size(); ++k) EXPECT_EQ(page->levels[k]->activeSelf(), k == 3) << k;
    EXPECT_FALSE(page->noThanksBtn->activeSelf());
    h.StepSeconds(2.8);
    EXPECT_FALSE(page->noThanksBtn->activeSelf());
    h.StepSeconds(0.3);
    EXPECT_TRUE(page->noThanksBtn->activeSelf());

    ASSERT_TRUE(ads->IsRewardedVideoAvailable());
    page->PlayMiniGame();
    EXPECT_EQ(ads->showing(), SimulatedAdNetwork::Showing::RewardedVideo);
    for (int f = 0; f < 60 * 10 && h.world().activeScene().name == "MiniGame1Reward"; ++f) h.Step();
    EXPECT_EQ(h.world().activeScene().name, "LipstickMiniGame1");
    EXPECT_EQ(AdPlacements(), (std::vector<std::string>{"Mediation:MiniLevel3", "Mediation:MiniGlobalLevel11"}));
    EXPECT_FALSE(GameData::IsUserCancelReward());

    // Declined: back to the runner, and the runner's fourth level leads straight to the game.
    ASSERT_TRUE(h.engine().LoadSceneNow("MiniGame1Reward"));
    h.StepSeconds(3.1);
    page = h.world().FindObjectOfType<MiniGameRewardPage>();
    page->noThanksBtn->GetComponent<Button>()->Click();
    h.Step();
    EXPECT_EQ(h.world().activeScene().name, "Game");
    EXPECT_TRUE(GameData::IsUserCancelReward());
    GameData::SetLevel(4);
    ASSERT_NE(GameManager::instance, nullptr);
    GameManager::instance->TryLoadingMiniGame();
    h.Step();
    EXPECT_EQ(h.world().activeScene().name, "LipstickMiniGame1");
}

// On autoplay, from the end of the runner level that stores level 4: the offer, its video, the bonus game, its
// page, and "Game" again on level 4, with the bonus coins credited once.
TEST_F(ShippedMiniGameTest, AutoplayGoesFromTheFourthLevelThroughTheBonusGameBackToTheRunner) {
    GameData::SetLevel(3);
    GameData::SetGlobalLevel(3);
    GameData::SetMiniLevel(1);
    StartServices();
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    Autopilot pilot;
    h.engine().beforeInput = [&](int64_t frame) { pilot.Apply(frame, h.input()); };
    auto scene = [&] { return h.world().activeScene().name; };
    h.Step();
    for (int f = 0; f < 60 * 150 && scene() == "Game"; ++f) h.Step();
    ASSERT_EQ(scene(), "MiniGame1Reward");
    EXPECT_EQ(GameData::GetLevel(), 4);
    const int coins = GameData::GetCoins();
    for (int f = 0; f < 60 * 30 && scene() == "MiniGame1Reward"; ++f) h.Step();
    ASSERT_EQ(scene(), "LipstickMiniGame1") << "the autopilot did not take the video";
    EXPECT_FALSE(GameData::IsUserCancelReward());
    for (int f = 0; f < 60 * 120 && scene() == "LipstickMiniGame1"; ++f) h.Step();
    ASSERT_EQ(scene(), "Game");
    h.Step();
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_TRUE(GameManager::instance->levels[4]->activeSelf());
    EXPECT_EQ(GameData::GetMiniLevel(), 2);
    EXPECT_EQ(GameData::GetCoins(), coins + MiniGame1::kLevelCoins);
    EXPECT_EQ(AdPlacements(), (std::vector<std::string>{"Mediation:MiniLevel1", "Mediation:MiniGlobalLevel1"}));
    for (const auto& line : h.log().Lines())
        if (line.level == LogLevel::Error && line.text != "removetime") ADD_FAILURE() << line.text;
}

}  // namespace
