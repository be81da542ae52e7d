/*
 * Exercises the tween calls that take a map of named arguments. Each test passes a map to MoveTo
 * or ValueTo, advances the Harness frame by frame, and reads the object's pose or the recorded
 * callbacks. Bad entries must cost a warning and not the whole tween.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/motion/TweenArgs.h"
#include "platform/motion/TweenManager.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

class TweenArgsTest : public ::testing::Test {
protected:
    // Declared first because members initialise in order and the two objects below are created
    // through it.
    Harness h;
    GameObject* parent = h.Create("parent");
    GameObject* go = h.Create("point", parent);
    void SetUp() override {
        // The parent's offset keeps the spaces apart: the point has local z 3 but world z 103, so
        // a tween in the wrong space misses by 100.
        parent->transform()->SetPosition({0, 0, 100});
        go->transform()->SetLocalPosition({1, 2, 3});
    }
};

TEST_F(TweenArgsTest, LocalZOnlyMovesZInItsTime) {
    // The numbers are deliberately mixed float, double and int, which the map has to accept alike.
    // At 60 frames a second 0.2 s is 12 steps, so 6 steps are half way from 3 to 6.
    TweenArgs::MoveTo(go, {{"z", 6.0f}, {"islocal", true}, {"time", 0.2}, {"delay", 0}, {"easetype", "linear"}});
    h.Step(6);
    EXPECT_NEAR(go->transform()->localPosition().z, 4.5f, 0.05f);
    h.Step(7);
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{1, 2, 6}));
    EXPECT_EQ(h.log().Count(LogLevel::Warning, ""), 0);
}

TEST_F(TweenArgsTest, WorldPositionWithAxisOverride) {
    // A single axis wins over the same axis of "position", so y ends at 0 and not 5.
    TweenArgs::MoveTo(go, {{"position", Vector3{5, 5, 5}}, {"y", 0}, {"time", 0.1f}, {"easetype", EaseType::easeOutQuad}});
    h.Step(8);
    EXPECT_EQ(go->transform()->position(), (Vector3{5, 0, 5}));
}

TEST_F(TweenArgsTest, IgnoreTimeScaleRunsThroughAStoppedClock) {
    int done = 0;
    h.engine().clock().SetTimeScale(0);
    TweenArgs::MoveTo(go, {{"position", Vector3{0, 0, 0}}, {"islocal", true}, {"time", 1.0f},
                           {"easetype", "easeInOutSine"}, {"ignoretimescale", true},
                           {"oncomplete", std::function<void()>([&] { ++done; })}});
    // The control case: without the flag the same second of frames must not move it, since game
    // time stands still.
    GameObject* held = h.Create("held");
    TweenArgs::MoveTo(held, {{"x", 1.0f}, {"time", 1.0f}});
    h.Step(62);
    EXPECT_EQ(go->transform()->localPosition(), Vector3::Zero());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(held->transform()->position(), Vector3::Zero());
}

TEST_F(TweenArgsTest, DelayAndDefaultTime) {
    TweenArgs::MoveTo(go, {{"x", 0.0f}, {"islocal", true}, {"delay", 0.5f}});
    h.StepSeconds(0.5);
    EXPECT_NEAR(go->transform()->localPosition().x, 1.0f, 1e-4f);
    h.StepSeconds(0.5);
    EXPECT_GT(go->transform()->localPosition().x, 0.0f);  // a whole second by default
    // 1.55 s in total, just past the 0.5 s delay plus the default second.
    h.StepSeconds(0.55);
    EXPECT_EQ(go->transform()->localPosition().x, 0.0f);
}

TEST_F(TweenArgsTest, ValueToReportsEveryStep) {
    std::vector<float> values;
    int done = 0;
    TweenArgs::ValueTo(go, {{"from", 0}, {"to", 100}, {"time", 0.5f}, {"easetype", "linear"},
                            {"onupdate", std::function<void(float)>([&](float v) { values.push_back(v); })},
                            {"oncomplete", std::function<void()>([&] { ++done; })}});
    h.Step(40);
    ASSERT_GE(values.size(), 30u);
    // 0.5 s is 30 updates, and index 14 is the 15th, half way.
    EXPECT_NEAR(values[14], 50.0f, 0.5f);
    EXPECT_EQ(values.back(), 100.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenArgsTest, BadArgumentsWarnAndAreIgnored) {
    struct Case {
        TweenArgMap args;
        const char* warning;
    } cases[] = {
        {{{"z", 1.0f}, {"speed", 3.0f}}, "unknown argument \"speed\""},
        {{{"z", 1.0f}, {"time", "soon"}}, "\"time\" should be a number"},
        {{{"z", 1.0f}, {"islocal", 1}}, "\"islocal\" should be true or false"},
        {{{"z", 1.0f}, {"easetype", "wobbly"}}, "unknown ease type \"wobbly\""},
        {{{"islocal", true}}, "has no \"position\""},
    };
    for (const auto& c : cases) {
        // Clears the previous case's messages so a warning can only come from this one.
        h.log().Clear();
        TweenArgs::MoveTo(go, c.args);
        EXPECT_TRUE(h.log().Contains(LogLevel::Warning, c.warning)) << c.warning;
    }
    EXPECT_FALSE(TweenArgs::MoveTo(nullptr, {{"z", 1.0f}}).IsAlive());
    h.Step(100);  // the tweens that had a usable target still ran
    // The first four cases each have a z target and drop only the faulty entry, so they run for
    // the default second in world space, which 100 steps cover. The fifth has no target to move
    // to.
    EXPECT_EQ(go->transform()->position().z, 1.0f);
}

TEST_F(TweenArgsTest, StopEndsTheObjectsTweens) {
    int done = 0;
    TweenArgs::MoveTo(go, {{"z", 9.0f}, {"time", 0.5f}, {"oncomplete", std::function<void()>([&] { ++done; })}});
    h.Step(5);
    TweenArgs::Stop(go);
    h.Step(60);
    EXPECT_EQ(done, 0);
    float z = go->transform()->position().z;  // from 103 towards 9, held where it was stopped
    EXPECT_GT(z, 9.0f);
    // Stopped after 5 of 30 frames. A stop that jumped to the end would give 9, and one that
    // rewound would give 103; both bounds are strict to rule these out.
    EXPECT_LT(z, 103.0f);
}

}  // namespace
