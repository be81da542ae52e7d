/*
 * Checks the curves a Spline computes from its points, for both spline types, and how a
 * SplineWalker moves along one over time. The spline tests set the points of a component created
 * through Harness and compare positions, directions and length with values worked out by hand. The
 * walker tests use a straight line on which progress can be read directly from z, and advance time
 * by stepping the harness.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/motion/SplineWalker.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// The tolerance applies to each axis on its own, not to the distance between the points.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Spline, CatmullRomPassesThroughEveryPointInWorldSpace) {
    Harness h;
    GameObject* go = h.Create("path");
    // Moving the object away from the origin makes a mix-up of local and world coordinates
    // visible.
    go->transform()->SetPosition({0, 0, 10});
    auto* s = go->AddComponent<Spline>();
    s->points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {3, 0, 1}};
    ASSERT_EQ(s->segmentCount(), 3);
    // The three segments share the range 0 to 1 evenly, so point i lies at i / 3; at 1/3 the local
    // point (1, 0, 0) is expected at (1, 0, 10).
    for (int i = 0; i < 4; ++i) ExpectNear(s->GetPoint(i / 3.0f), s->points[i] + Vector3{0, 0, 10});
    ExpectNear(s->GetPoint(-1), {0, 0, 10});  // clamped
    EXPECT_GT(s->GetDirection(0.5f).z, 0.9f);  // the middle segment runs along +z

    s->loop = true;
    ASSERT_EQ(s->segmentCount(), 4);
    ExpectNear(s->GetPoint(1), {0, 0, 10});  // a loop closes on its first point
}

TEST(Spline, BezierPassesThroughAnchorsOnly) {
    Harness h;
    auto* s = h.Create("path")->AddComponent<Spline>();
    s->type = SplineType::Bezier;
    // Neighbouring cubic segments share an anchor, so seven points make two segments with anchors
    // at indices 0, 3 and 6.
    s->points = {{0, 0, 0}, {0, 0, 1}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}, {4, 0, 1}, {4, 0, 0}};
    ASSERT_EQ(s->segmentCount(), 2);
    ExpectNear(s->GetPoint(0), {0, 0, 0});
    ExpectNear(s->GetPoint(0.5f), {2, 0, 2});
    ExpectNear(s->GetPoint(1), {4, 0, 0});
    ExpectNear(s->GetPoint(0.25f), {0.625f, 0, 1.375f});  // the first segment's midpoint: (p0 + 3 p1 + 3 p2 + p3) / 8
    ExpectNear(s->GetDirection(0), {0, 0, 1});
    // The straight lines between the anchors add up to about 5.66 and the control polygon to about
    // 6.83; the length of the curve has to lie between these.
    EXPECT_GT(s->Length(), 6.0f);
    EXPECT_LT(s->Length(), 8.0f);
}

TEST(Spline, FewPointsAreHarmless) {
    Harness h;
    auto* s = h.Create("path")->AddComponent<Spline>();
    ExpectNear(s->GetPoint(0.5f), {0, 0, 0});
    s->points = {{1, 2, 3}};
    ExpectNear(s->GetPoint(0.7f), {1, 2, 3});
    s->type = SplineType::Bezier;
    s->points = {{0, 0, 0}, {1, 0, 0}};  // not a whole segment
    EXPECT_EQ(s->segmentCount(), 0);
    // Two points are too few for a segment of four, so even the end of the range gives the first
    // point.
    ExpectNear(s->GetPoint(1), {0, 0, 0});
}

class WalkerTest : public ::testing::Test {
protected:
    Harness h;
    Spline* line = nullptr;
    SplineWalker* walker = nullptr;
    void SetUp() override {
        line = h.Create("line")->AddComponent<Spline>();
        // Straight, with evenly spaced controls: progress maps to z linearly.
        line->type = SplineType::Bezier;
        // The controls sit at thirds of the way, so z is 10 times the progress: at 0.5 it is (0 +
        // 3 * 10/3 + 3 * 20/3 + 10) / 8 = 5.
        line->points = {{0, 0, 0}, {0, 0, 10 / 3.0f}, {0, 0, 20 / 3.0f}, {0, 0, 10}};
        walker = h.Create("tip")->AddComponent<SplineWalker>();
        walker->spline = line;
        walker->duration = 2;
    }
    float Z() const { return walker->transform()->position().z; }
};

TEST_F(WalkerTest, ProgressOverTimeInEachMode) {
    struct Step {
        double seconds;
        float progress;
    };
    // Steps add up within a case. With a duration of 2, Loop goes from 0.5 by 0.75 to 1.25 and
    // wraps to 0.25, while PingPong goes from 0.75 by 0.5 to 1.25 and is reflected to 0.75.
    struct Case {
        SplineWalkerMode mode;
        std::vector<Step> steps;
    } cases[] = {
        {SplineWalkerMode::Once, {{1.0, 0.5f}, {1.0, 1.0f}, {1.0, 1.0f}}},
        {SplineWalkerMode::Loop, {{1.0, 0.5f}, {1.5, 0.25f}, {1.0, 0.75f}}},
        {SplineWalkerMode::PingPong, {{1.5, 0.75f}, {1.0, 0.75f}, {1.5, 0.0f}, {0.5, 0.25f}}},
    };
    for (const auto& c : cases) {
        // All cases use the same walker, so progress and direction from the previous one must be
        // reset.
        walker->mode = c.mode;
        walker->progress = 0;
        walker->goingForward = true;
        for (const auto& s : c.steps) {
            h.StepSeconds(s.seconds);
            EXPECT_NEAR(walker->progress, s.progress, 0.02f) << EnumNames<SplineWalkerMode>::names[int(c.mode)];
            EXPECT_NEAR(Z(), s.progress * 10, 0.2f);
        }
    }
}

TEST_F(WalkerTest, DisabledWalkerHoldsAndLookForwardFacesTheWay) {
    walker->SetEnabled(false);
    h.StepSeconds(1);
    EXPECT_EQ(walker->progress, 0.0f);
    EXPECT_EQ(Z(), 0.0f);

    walker->SetEnabled(true);
    walker->lookForward = true;
    walker->mode = SplineWalkerMode::PingPong;
    h.StepSeconds(1);
    ExpectNear(walker->transform()->forward(), {0, 0, 1});
    h.StepSeconds(1.5);
    // After 2.5 seconds in all the raw progress of 1.25 has turned back to 0.75, so the walker is
    // on its way back and faces -z.
    EXPECT_FALSE(walker->goingForward);
    ExpectNear(walker->transform()->forward(), {0, 0, -1});

    line->gameObject()->SetActive(false);
    Destroy(line->gameObject());
    h.Step(2);  // the spline is gone: the walker stays where it is
    EXPECT_FALSE(walker->spline);
}

}  // namespace
