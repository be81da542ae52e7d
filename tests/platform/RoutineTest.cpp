/*
 * Tests coroutine routines, delayed calls by name and the game clock. A Runner component holds the
 * routines, which write the points they reach into its trace, so the tests compare text to learn
 * what ran and in which order. StartRoutine runs a routine up to its first wait at once; after
 * that the harness steps frames and the engine resumes it. The harness steps 1/60 s a frame, so
 * frame counts stand for times.
 */
#include <gtest/gtest.h>

#include "platform/core/ComponentType.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

class Runner : public Component {
    LIP_COMPONENT(Runner, Component)
public:
    std::vector<std::string> trace;
    int ticks = 0;
    bool flag = false;

    Routine Timed() {
        trace.push_back("begin");
        co_await WaitForSeconds(1.0);
        trace.push_back("game 1s");
        co_await WaitForRealSeconds(0.5);
        trace.push_back("real 0.5s");
    }
    Routine Forever() {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    }
    Routine Waits() {
        co_await WaitUntil([this] { return flag; });
        trace.push_back("flag");
        co_await EndOfFrame();
        trace.push_back("end of frame");
    }
    Routine Outer() {
        trace.push_back("outer start");
        co_await StartRoutine(Inner());
        trace.push_back("outer after inner");
    }
    Routine Inner() {
        co_await NextFrame();
        co_await NextFrame();
        trace.push_back("inner done");
    }
    Routine Fails() {
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    }
    Routine StopsItself() {
        trace.push_back("before stop");
        // The running routine is stopped as well, but it still runs on to its next co_await;
        // nothing after that is reached.
        StopAllRoutines();
        co_await NextFrame();
        trace.push_back("after stop");
    }

    // Rounds game time to a frame number at 60 frames a second: 0.5 s gives 30 + 0.5, cut to 30.
    // The added half absorbs a float error just below a whole frame.
    void Ping() { trace.push_back("ping@" + std::to_string(static_cast<int>(Time::time() * 60 + 0.5))); }
    // Invoke looks methods up by this registered name; a name that is not listed leads to a
    // warning and no pending call.
    static void Describe(Fields<Runner>& f) { f.Method("Ping", &Runner::Ping); }
};
LIP_REGISTER_COMPONENT(Runner)

TEST(Routines, GameWaitsHoldAtTimeScaleZeroButRealWaitsDoNot) {
    Harness h;
    auto* r = h.Create("R")->AddComponent<Runner>();
    r->StartRoutine(r->Timed());
    EXPECT_EQ(r->trace, std::vector<std::string>{"begin"}) << "runs at once up to its first wait";
    h.engine().clock().SetTimeScale(0);
    h.Step(120);
    EXPECT_EQ(r->trace.size(), 1u) << "game time stands still";
    h.engine().clock().SetTimeScale(1);
    // One second is 60 frames; the extra frame allows for rounding in the summed time. The 31
    // frames below cover 0.5 s in the same way.
    h.Step(61);
    ASSERT_EQ(r->trace.size(), 2u);
    h.engine().clock().SetTimeScale(0);
    h.Step(31);
    EXPECT_EQ(r->trace.back(), "real 0.5s") << "real-time waits ignore the time scale";
}

TEST(Routines, DeactivationStopsAndDestructionNeverResumes) {
    Harness h;
    GameObject* go = h.Create("R");
    auto* r = go->AddComponent<Runner>();
    r->StartRoutine(r->Forever());
    h.Step(3);
    int before = r->ticks;
    // One tick comes from StartRoutine itself and three from the steps, which makes 4.
    EXPECT_EQ(before, 4);
    go->SetActive(false);
    go->SetActive(true);
    h.Step(3);
    EXPECT_EQ(r->ticks, before) << "a deactivated object's routines are over, even if it comes back";
    r->StartRoutine(r->Forever());
    Destroy(go);
    h.Step(2);
    EXPECT_EQ(h.engine().routines().Count(), 0u);
}

TEST(Routines, StartingOnAnInactiveObjectIsRefused) {
    Harness h;
    GameObject* go = h.Create("R");
    auto* r = go->AddComponent<Runner>();
    go->SetActive(false);
    EXPECT_FALSE(r->StartRoutine(r->Forever()));
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "inactive"));
}

TEST(Routines, ConditionsEndOfFrameNestingErrorsAndSelfStop) {
    Harness h;
    auto* r = h.Create("R")->AddComponent<Runner>();
    r->StartRoutine(r->Waits());
    r->StartRoutine(r->Outer());
    r->StartRoutine(r->Fails());
    // The two frames use up the two waits of Inner, and Fails throws in the first of them without
    // stopping the others. Outer goes on in the frame after Inner ends, so its last line is still
    // absent.
    h.Step(2);
    EXPECT_EQ(r->trace, (std::vector<std::string>{"outer start", "inner done"}));
    r->flag = true;
    h.Step();
    // Resume order within a frame is start order; end-of-frame waits come after the frame's other waits.
    EXPECT_EQ(r->trace, (std::vector<std::string>{"outer start", "inner done", "flag", "outer after inner",
                                                  "end of frame"}));
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "routine broke"));

    r->trace.clear();
    r->StartRoutine(r->StopsItself());
    h.Step(3);
    EXPECT_EQ(r->trace, std::vector<std::string>{"before stop"});
}

TEST(Invoke, DelayedCallsCancelAndRepeat) {
    Harness h;
    GameObject* go = h.Create("R");
    auto* r = go->AddComponent<Runner>();
    r->Invoke("Ping", 0.5f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    h.StepSeconds(0.45);
    EXPECT_TRUE(r->trace.empty());
    // 0.45 s is 27 frames; three more reach frame 30, which is 0.5 s.
    h.Step(3);
    ASSERT_EQ(r->trace.size(), 1u);
    EXPECT_EQ(r->trace[0], "ping@30");
    EXPECT_FALSE(r->IsInvoking("Ping"));

    r->trace.clear();
    r->Invoke("Ping", 1.0f);
    r->Invoke("Ping", 2.0f);
    r->CancelInvoke("Ping");
    EXPECT_FALSE(r->IsInvoking());
    h.StepSeconds(3);
    EXPECT_TRUE(r->trace.empty()) << "cancelling removes every pending call of that name";

    r->InvokeEvery("Ping", 0.0f, 0.25f);
    h.StepSeconds(1.0);
    EXPECT_GE(r->trace.size(), 4u);
    Destroy(go);
    h.Step();
    EXPECT_EQ(h.engine().invokes().Count(), 0u) << "destroying the owner removes its calls";
}

TEST(Invoke, UnknownMethodIsAWarning) {
    Harness h;
    auto* r = h.Create("R")->AddComponent<Runner>();
    r->Invoke("NoSuchMethod", 0.1f);
    EXPECT_FALSE(r->IsInvoking());
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "NoSuchMethod"));
}

TEST(GameClock, DeltaIsScaledAndClamped) {
    GameClock c;
    c.Advance(1.0);
    // A step of 1 s is above the limit, so the scaled delta is cut to maximumDeltaTime, while the
    // unscaled delta keeps the full second.
    EXPECT_FLOAT_EQ(c.deltaTime(), c.maximumDeltaTime());
    EXPECT_FLOAT_EQ(c.unscaledDeltaTime(), 1.0f);
    c.SetTimeScale(2);
    c.Advance(0.1);
    EXPECT_FLOAT_EQ(c.deltaTime(), 0.2f);
    // From here the clock ignores the time passed in: 5.0 counts as 0.05.
    c.SetFixedStep(true, 0.05f);
    c.Advance(5.0);
    EXPECT_FLOAT_EQ(c.unscaledDeltaTime(), 0.05f);
    EXPECT_EQ(c.frameCount(), 3);
}

}  // namespace
