#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/FeedbackEffects.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/PageMotion.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/KeyCode.h"
#include "platform/motion/TweenChain.h"
#include "platform/scene/SceneLibrary.h"
#include "rewards/LevelCompleted.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

SilentMixer& Mixer() { return static_cast<SilentMixer&>(AudioMixer::Current()); }

bool AnyShown(const std::vector<Ref<GameObject>>& pool) {
    for (const Ref<GameObject>& go : pool)
        if (go && go->activeSelf()) return true;
    return false;
}

// A burst of the named pool is on screen: its object is active and the system has played.
bool Fired(const std::string& name) {
    const FeedbackPool* pool = FeedbackEffects::instance ? FeedbackEffects::instance->FindPool(name) : nullptr;
    if (!pool) return false;
    for (const Ref<ParticleSystem>& ps : pool->systems)
        if (ps && ps->gameObject()->activeSelf() && (ps->isPlaying() || ps->particleCount() > 0)) return true;
    return false;
}

// The shipped game scene with the run under way and the level's own content switched off, so that only what a
// row puts on the track meets the runner.
struct LiveRun {
    Harness h;
    GameManager* gm = nullptr;
    Player* player = nullptr;

    LiveRun() {
        VexoBridge::ResetStatics();
        GameManager::rateCount = 0;
        GameData::SetLevel(1);
        GameData::SetGlobalLevel(1);
        EXPECT_TRUE(h.engine().LoadSceneNow("Game"));
        h.Step(2);
        gm = GameManager::instance;
        h.input().KeyDown(KeyCode::Space);
        h.Step();
        h.input().KeyUp(KeyCode::Space);
        h.Step(3);
        // The drag hint lets go at the first touch.
        gm->handIcon->SetActive(false);
        Time::SetTimeScale(1);
        for (const Ref<GameObject>& level : gm->levels)
            if (level) level->SetActive(false);
        player = gm->CurrentPlayer.Get();
        h.Step();
    }
    ~LiveRun() { VexoBridge::ResetStatics(); }

    float Ahead(float dz) const { return player->transform()->position().z + dz; }
    GameObject* Put(const std::string& templ, float dz) {
        GameObject* original = Resources::Load(templ);
        EXPECT_NE(original, nullptr) << templ;
        if (!original) return nullptr;
        const Vector3 at{player->transform()->position().x, 0, Ahead(dz)};
        return Instantiate(original, at, Quaternion::Identity());
    }
};

// Every event of a run answers with its effect and its sound, in the shipped scene.
TEST(FeedbackTest, EveryEventStartsItsEffectAndPlaysItsSound) {
    struct Row {
        const char* event;
        int lipsticks;          // put in the runner's way first
        const char* templ;      // then this, further on (none: the row's own trigger)
        std::function<bool(LiveRun&)> effect;
        const char* sound;      // none: the event has no clip of its own
    };
    const std::vector<Row> rows = {
        {"collected", 1, nullptr,
         [](LiveRun& r) { return Fired("Sparkle") && TweenChain::IsTweening(r.player->moneyTag.Get()); }, "collected"},
        {"shaded", 2, "ShadeMachine", [](LiveRun&) { return Fired("Puff"); }, "shade"},
        {"re-cased", 2, "HolderMachine", [](LiveRun& r) { return AnyShown(r.gm->effectDecorateHit); }, "decorate"},
        {"grabbed", 2, "ArmMachine", [](LiveRun&) { return Fired("Grab"); }, "lossLipstic"},
        {"burned", 2, "FireMachine", [](LiveRun&) { return Fired("Smoke") && Fired("Embers"); }, "lossLipstic"},
        {"sold", 2, "SellingGate", [](LiveRun&) { return Fired("Coins"); }, "sell"},
        {"lost at an obstacle", 3, "Obsticadl",
         [](LiveRun& r) {
             if (!AnyShown(r.gm->effectObstacleHit)) return false;
             // The front of the line that is left jolts back: its case is being eased into place.
             for (const Ref<CollactableData>& item : r.player->collectedItems)
                 if (item && !item->renHolder.empty() && TweenChain::IsTweening(item->renHolder[0]->gameObject()))
                     return true;
             return false;
         },
         "lossLipstic"},
        {"death", 0, "Obstical", [](LiveRun& r) { return TweenChain::IsTweening(r.player->cam->gameObject()); }, nullptr},
        {"level end", 0, nullptr, [](LiveRun&) { return Fired("Confetti"); }, "success"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        LiveRun r;
        ASSERT_NE(FeedbackEffects::instance, nullptr);
        for (int i = 0; i < row.lipsticks; ++i) r.Put("Lipstick", 2.0f + 0.7f * static_cast<float>(i));
        if (row.templ) r.Put(row.templ, 9.0f);
        if (std::string(row.event) == "level end") r.gm->OnFinish(nullptr, 0);
        Mixer().ClearEvents();
        bool seen = false;
        std::set<std::string> played;
        for (int f = 0; f < 60 * 6; ++f) {
            r.h.Step();
            seen = seen || row.effect(r);
            for (const auto& e : Mixer().plays()) played.insert(e.clip);
            if (seen && (!row.sound || played.count(row.sound))) break;
        }
        EXPECT_TRUE(seen) << "no effect";
        if (row.sound) {
            EXPECT_TRUE(played.count(row.sound)) << "no sound " << row.sound;
        }
    }
}

// The camera shake leaves the camera where the game put it; the effects leave the run's money and line alone.
TEST(FeedbackTest, EffectsLeaveTheGameWhereTheyFoundIt) {
    LiveRun r;
    GameObject* cam = r.player->cam->gameObject();
    r.gm->globalStop = true;  // nothing else moves the camera meanwhile
    const Vector3 before = cam->transform()->position();
    FeedbackEffects::Shake(cam);
    r.h.Step(5);
    EXPECT_NE(cam->transform()->position(), before);
    r.h.StepSeconds(FeedbackEffects::kShakeTime + 0.1);
    EXPECT_EQ(cam->transform()->position(), before);

    // A full pool drops the burst rather than taking one that is still showing.
    const FeedbackPool* sparkle = FeedbackEffects::instance->FindPool("Sparkle");
    ASSERT_NE(sparkle, nullptr);
    std::set<ParticleSystem*> fired;
    for (size_t i = 0; i < sparkle->systems.size(); ++i) fired.insert(FeedbackEffects::Burst("Sparkle", {}));
    EXPECT_EQ(fired.size(), sparkle->systems.size());
    EXPECT_FALSE(fired.count(nullptr));
    EXPECT_EQ(FeedbackEffects::Burst("Sparkle", {}), nullptr);
    EXPECT_EQ(FeedbackEffects::Burst("NoSuchPool", {}), nullptr);
    r.h.StepSeconds(1.0);
    EXPECT_FALSE(Fired("Sparkle")) << "bursts hand themselves back to the pool";
}

// Pages grow into place on real time, so the pause page, which holds the game clock, opens too.
TEST(FeedbackTest, PagesGrowIntoPlaceEvenWithTheGameClockHeld) {
    LiveRun r;
    GameObject* page = r.gm->settingPage.Get();
    ASSERT_NE(page->GetComponent<PageMotion>(), nullptr);
    r.gm->ButtonPausePage();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    r.h.Step();
    EXPECT_LT(page->transform()->localScale().x, 1.0f);
    r.h.Step(30);
    EXPECT_EQ(page->transform()->localScale(), Vector3::One());
    r.gm->ButtonResumePage();
}

// The level-complete amount counts up from 0, and the zone under the swinging needle is the lit one.
TEST(FeedbackTest, TheLevelCompleteAmountCountsUpAndTheZoneUnderTheNeedleLights) {
    LiveRun r;
    r.gm->currentMoney = 240;
    LevelCompleted* page = r.gm->levelCompletedPage.Get();
    page->gameObject()->SetActive(true);
    r.h.Step(2);
    const int early = std::stoi(page->textGetMoney->text);
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 240);
    r.h.StepSeconds(LevelCompleted::kCountUpTime + 0.1);
    EXPECT_EQ(page->textGetMoney->text, "240");

    ASSERT_EQ(page->zones.size(), page->xPoints.size());
    auto glow = [](const Color& c) { return c.r + c.g + c.b; };
    std::map<size_t, float> lit, unlit;
    for (int f = 0; f < 120; ++f) {
        r.h.Step();
        const int under = page->NearestZone();
        ASSERT_GE(under, 0);
        for (size_t i = 0; i < page->zones.size(); ++i)
            (static_cast<int>(i) == under ? lit : unlit)[i] = glow(page->zones[i]->color);
    }
    ASSERT_EQ(lit.size(), page->zones.size()) << "the needle swings across every zone";
    for (size_t i = 0; i < page->zones.size(); ++i) EXPECT_GT(lit[i], unlit[i]) << "zone " << i;
}

}  // namespace
