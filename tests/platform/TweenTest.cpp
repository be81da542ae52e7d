/*
 * Drives the chained tween calls through whole frames and checks where objects end up and which
 * callbacks ran. TweenChain starts a tween and returns a handle for setting ease, delay and
 * completion; the engine's TweenManager advances it on each Harness step. Durations are turned
 * into steps at 60 a second, usually with a few spare so the end is surely passed. Completion runs
 * once at a natural end, and not after a cancel or a destroyed target.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/motion/TweenArgs.h"
#include "platform/motion/TweenChain.h"
#include "platform/motion/TweenManager.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class TweenTest : public ::testing::Test {
protected:
    Harness h;
    GameObject* go = h.Create("mover");
};

TEST_F(TweenTest, MoveReachesItsTargetAndCompletesOnce) {
    int done = 0;
    TweenChain::Move(go, {2, 0, 4}, 0.5f).SetEase(EaseType::linear).SetOnComplete([&] { ++done; });
    h.Step(15);
    // 15 of 30 frames, so half way; the tolerance allows for a small timing difference. The end
    // position below is compared exactly, because the last update must land on the target itself.
    ExpectNear(go->transform()->position(), {1, 0, 2}, 0.01f);
    EXPECT_EQ(done, 0);
    h.Step(16);
    EXPECT_EQ(go->transform()->position(), (Vector3{2, 0, 4}));
    // Runs well past the end to catch a completion that fires again.
    h.Step(30);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(TweenChain::IsTweening(go));
}

TEST_F(TweenTest, EachStyleHasItsOwnDefaultEase) {
    GameObject* other = h.Create("other");
    TweenChain::MoveLocal(go, {1, 0, 0}, 1.0f);
    TweenArgs::MoveTo(other, {{"x", 1.0f}, {"islocal", true}});  // a second by default
    h.StepSeconds(0.5);
    // The chained and the map style keep separate default eases, so each is compared with its own
    // constant. 0.03 leaves room for being about a frame off.
    EXPECT_NEAR(go->transform()->localPosition().x, Ease::Evaluate(TweenChain::kDefaultEase, 0.5f), 0.03f);
    EXPECT_NEAR(other->transform()->localPosition().x, Ease::Evaluate(TweenArgs::kDefaultEase, 0.5f), 0.03f);
}

TEST_F(TweenTest, WorldAndLocalMovesDifferUnderAMovedParent) {
    GameObject* parent = h.Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* a = h.Create("a", parent);
    GameObject* b = h.Create("b", parent);
    TweenChain::Move(a, {1, 0, 0}, 0.1f);
    TweenChain::MoveLocal(b, {1, 0, 0}, 0.1f);
    h.Step(8);
    // The world move reaches x = 1 in spite of the parent at 10, while the local one ends at 10 +
    // 1 = 11.
    ExpectNear(a->transform()->position(), {1, 0, 0});
    ExpectNear(b->transform()->position(), {11, 0, 0});
}

TEST_F(TweenTest, OneAxisMoveLeavesTheOtherAxesToOtherMovers) {
    TweenChain::MoveLocalY(go, 3, 0.5f);
    for (int i = 0; i < 40; ++i) {
        Vector3 p = go->transform()->localPosition();
        // A tween that wrote back its whole starting vector would reset x each frame. Reading the
        // other axes afresh lets the 40 increments add up to x = 40 while y reaches 3.
        go->transform()->SetLocalPosition({p.x + 1, p.y, p.z});  // something else drives x meanwhile
        h.Step();
    }
    ExpectNear(go->transform()->localPosition(), {40, 3, 0});
}

TEST_F(TweenTest, ScaleAndValueTweensFollowTheirEase) {
    std::vector<float> seen;
    TweenChain::Scale(go, {3, 3, 3}, 1.0f).SetEase(EaseType::easeInQuad);
    // A value tween may have no object, unlike a move, and then runs until it ends or is
    // cancelled.
    TweenChain::Value(nullptr, 10, 20, 1.0f, [&](float v) { seen.push_back(v); });
    h.StepSeconds(0.5);
    EXPECT_NEAR(go->transform()->localScale().x, 1.5f, 0.05f);  // 1 + 2 * 0.25
    h.StepSeconds(0.6);
    EXPECT_EQ(go->transform()->localScale(), (Vector3{3, 3, 3}));
    ASSERT_FALSE(seen.empty());
    // Values must not step backwards, so an overshooting default ease would fail here.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 20.0f);
}

TEST_F(TweenTest, DestroyedTargetEndsSilently) {
    int done = 0, updates = 0;
    TweenChain::Move(go, {5, 0, 0}, 0.5f).SetOnComplete([&] { ++done; });
    TweenChain::Value(go, 0, 1, 0.5f, [&](float) { ++updates; }).SetOnComplete([&] { ++done; });
    h.Step(10);
    // Destroyed between steps with 20 frames still to go. The next step has to notice the dead
    // target before it calls the update, and drop both tweens without completion so the live count
    // falls to 0.
    Destroy(go);
    int updatesAtDestroy = updates;
    h.Step(60);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(updates, updatesAtDestroy);  // not even the frame of the Destroy call
    EXPECT_EQ(TweenManager::Current()->liveCount(), 0u);
}

TEST_F(TweenTest, TimeScaleZeroHoldsGameTimeButNotRealTime) {
    GameObject* real = h.Create("real");
    TweenChain::MoveLocal(go, {1, 0, 0}, 0.5f);
    TweenChain::MoveLocal(real, {1, 0, 0}, 0.5f).SetIgnoreTimeScale(true);
    h.engine().clock().SetTimeScale(0);
    // 40 steps are 0.67 s of real time, enough for the 0.5 s tween that ignores the time scale.
    // The other one has made no progress, so it needs the full 0.5 s again once the scale is back
    // at 1.
    h.Step(40);
    EXPECT_EQ(go->transform()->localPosition(), Vector3::Zero());
    EXPECT_EQ(real->transform()->localPosition(), (Vector3{1, 0, 0}));
    h.engine().clock().SetTimeScale(1);
    h.Step(40);
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{1, 0, 0}));
}

TEST_F(TweenTest, ShortestRotationTurnsThroughZeroNotOneEighty) {
    GameObject* sweep = h.Create("sweep");
    go->transform()->SetLocalEulerAngles({0, 350, 0});
    sweep->transform()->SetLocalEulerAngles({0, 350, 0});
    // From 350 to 10 the short way is 20 degrees through 0. Without the flag the angle runs down
    // numerically by 340 degrees, through 180.
    TweenChain::RotateLocal(go, {0, 10, 0}, 1.0f).SetShortest(true).SetEase(EaseType::linear);
    TweenChain::RotateLocal(sweep, {0, 10, 0}, 1.0f).SetEase(EaseType::linear);
    float maxTurn = 0;
    for (int i = 0; i < 62; ++i) {
        h.Step();
        maxTurn = std::max(maxTurn, Quaternion::Angle(go->transform()->localRotation(), Quaternion::Euler(0, 0, 0)));
        // Index 29 is the 30th step, half of the second: the short turn is at 0, and the sweep at
        // 350 - 170 = 180.
        if (i == 29) {
            EXPECT_NEAR(Quaternion::Angle(go->transform()->localRotation(), Quaternion::Identity()), 0.0f, 0.5f);
            EXPECT_NEAR(sweep->transform()->localEulerAngles().y, 180.0f, 1.0f);
        }
    }
    // Both ends lie 10 degrees from zero, so a larger angle at any step means the long way round
    // was taken.
    EXPECT_LE(maxTurn, 10.01f);
    EXPECT_NEAR(Quaternion::Angle(go->transform()->localRotation(), Quaternion::Euler(0, 10, 0)), 0.0f, 0.01f);
    EXPECT_NEAR(Quaternion::Angle(sweep->transform()->localRotation(), Quaternion::Euler(0, 10, 0)), 0.0f, 0.01f);
}

TEST_F(TweenTest, WorldRotationUnderARotatedParent) {
    GameObject* parent = h.Create("parent");
    parent->transform()->SetEulerAngles({0, 90, 0});
    GameObject* child = h.Create("child", parent);
    TweenChain::Rotate(child, {0, 30, 0}, 0.2f).SetShortest(true);
    h.Step(15);
    EXPECT_NEAR(Quaternion::Angle(child->transform()->rotation(), Quaternion::Euler(0, 30, 0)), 0.0f, 0.01f);
    // A world angle of 30 under a parent turned by 90 needs a local angle of 30 - 90 = -60.
    EXPECT_NEAR(Quaternion::Angle(child->transform()->localRotation(), Quaternion::Euler(0, -60, 0)), 0.0f, 0.01f);
}

TEST_F(TweenTest, CancelPerTweenAndPerObjectSkipsCallbacks) {
    int done = 0;
    GameObject* other = h.Create("other");
    TweenRef a = TweenChain::MoveLocal(go, {1, 0, 0}, 0.2f).SetOnComplete([&] { ++done; });
    TweenChain::Scale(go, {2, 2, 2}, 0.2f).SetOnComplete([&] { ++done; });
    // Adds 100 where the others add 1, so the final value shows which callbacks ran: exactly 100
    // means only the other object's did.
    TweenChain::MoveLocal(other, {1, 0, 0}, 0.2f).SetOnComplete([&] { done += 100; });
    h.Step(3);
    a.Cancel();
    EXPECT_FALSE(a.IsAlive());
    EXPECT_TRUE(TweenChain::IsTweening(go));  // the scale still runs
    // Cancelling by object ends what is left on it, here the scale, and must not touch tweens of
    // other objects.
    TweenChain::Cancel(go);
    EXPECT_FALSE(TweenChain::IsTweening(go));
    h.Step(30);
    EXPECT_EQ(done, 100);
    Vector3 p = go->transform()->localPosition();
    EXPECT_GT(p.x, 0.0f);
    EXPECT_LT(p.x, 0.5f);  // held where it was cancelled
}

TEST_F(TweenTest, CallbacksMayStartAndCancelTweens) {
    // A coin batch: the first tween's completion hides the coin, a second one on the same coin still finishes.
    int finished = 0;
    TweenChain::Move(go, {1, 1, 0}, 0.3f).SetOnComplete([&] { go->SetActive(false); });
    // Both end on the same frame. The first callback deactivates the object, and an inactive
    // target, unlike a destroyed one, must not stop the second from completing.
    TweenChain::Move(go, {1, 1, 0}, 0.3f).SetOnComplete([&] { ++finished; });
    h.Step(20);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(finished, 1);

    // A completion that chains the next leg, and an update that cancels its own tween.
    std::vector<std::string> trace;
    GameObject* legs = h.Create("legs");
    TweenChain::MoveLocal(legs, {1, 0, 0}, 0.1f).SetOnComplete([&] {
        trace.push_back("leg 1");
        // Starts a tween while the manager is still stepping the old ones, so the manager has to
        // tolerate its own collection growing during the walk.
        TweenChain::MoveLocal(legs, {1, 1, 0}, 0.1f).SetOnComplete([&] { trace.push_back("leg 2"); });
    });
    // Declared before the assignment so the lambda can capture it by reference. The handle is
    // filled in by the time the first step calls the update.
    TweenRef self;
    self = TweenChain::Value(nullptr, 0, 1, 1.0f, [&](float) {
        trace.push_back("update");
        self.Cancel();
    });
    h.Step(20);
    // One "update" shows that the self-cancel worked at once. It comes first because it fires on
    // the first frame, while the legs need about 6 frames each.
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "leg 1", "leg 2"}));
    ExpectNear(legs->transform()->localPosition(), {1, 1, 0});
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartWhenItBegins) {
    TweenChain::MoveLocal(go, {10, 0, 0}, 0.5f).SetDelay(0.5f).SetEase(EaseType::linear);
    h.Step(20);
    EXPECT_EQ(go->transform()->localPosition(), Vector3::Zero());
    go->transform()->SetLocalPosition({4, 0, 0});  // moved during the delay: the tween starts from here
    h.Step(25);
    // The delay ends after 30 steps, so 45 steps are 15 into the 30 of the move: 4 + 6 * 0.5 = 7.
    // A start read at creation would give 5.
    EXPECT_NEAR(go->transform()->localPosition().x, 7.0f, 0.3f);
    h.Step(20);
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{10, 0, 0}));
}

TEST_F(TweenTest, ZeroDurationAndBadInput) {
    int done = 0;
    TweenChain::MoveLocal(go, {1, 2, 3}, 0).SetOnComplete([&] { ++done; });
    TweenChain::MoveLocal(go, {1, 2, 3}, -1);  // treated as instant, with a warning
    EXPECT_FALSE(TweenChain::Move(nullptr, {1, 1, 1}, 1).IsAlive());
    // One step is enough for a zero or negative duration; the target is set and the completion
    // runs in it.
    h.Step();
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "negative"));
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "missing object"));
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndOthersRun) {
    int done = 0;
    // The exception has to be caught per callback. Let through, it would end the step and the
    // scale tween finishing on the same frame would lose its completion.
    TweenChain::MoveLocal(go, {1, 0, 0}, 0.1f).SetOnComplete([] { throw MissingReferenceError("gone"); });
    TweenChain::Scale(go, {2, 2, 2}, 0.1f).SetOnComplete([&] { ++done; });
    h.Step(10);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "gone"));
}

TEST(TweenManagerEngine, ANewEngineDropsTheOldEnginesTweens) {
    int oldDone = 0;
    {
        Harness first;
        first.Step(5);
        // Bound to no object, so destroying the scene's objects would not end it; it has to go
        // with the engine. The update callback may be null.
        TweenChain::Value(nullptr, 0, 1, 1.0f, nullptr).SetOnComplete([&] { ++oldDone; });
        first.Step(2);
    }
    // The manager lives as long as its engine. Starting a tween in between must return a dead
    // handle instead of reaching for a manager.
    EXPECT_EQ(TweenManager::Current(), nullptr);  // no engine, no manager
    EXPECT_FALSE(TweenChain::Move(nullptr, {}, 1).IsAlive());

    Harness second;
    GameObject* go = second.Create("go");
    int done = 0;
    TweenChain::MoveLocal(go, {1, 0, 0}, 0.1f).SetOnComplete([&] { ++done; });
    // Exactly 1: the new tween alone, with nothing carried over.
    EXPECT_EQ(TweenManager::Current()->liveCount(), 1u);
    // Longer than the old tween's full second, so if it had survived its completion would have run
    // by now.
    second.Step(70);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(oldDone, 0);
}

}  // namespace
