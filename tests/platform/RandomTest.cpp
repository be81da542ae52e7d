/*
 * Checks the random number functions in two ways: exact results for known seeds, and statistics
 * over many draws for range and uniformity. The generator is shared static state, so each test
 * seeds it before drawing and does not depend on which tests ran earlier. With fixed seeds the
 * statistical checks are repeatable too: they give the same result on each run and do not fail by
 * chance.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <vector>

namespace lip {
namespace {

// Sample size that the statistical limits are tuned to; a much smaller value would make the
// tolerances too tight for ordinary scatter.
constexpr int kDraws = 40000;

// Mixes the different kinds of draw in one run. Since they share one generator, a call that used
// up a different number of outputs would shift everything after it. Each round adds 10 floats, 80
// in all; the integers stay below 1000 and so convert exactly.
std::vector<float> Sequence(uint32_t seed) {
    Random::InitState(seed);
    std::vector<float> out;
    for (int i = 0; i < 8; ++i) {
        out.push_back(Random::value());
        out.push_back(Random::Range(-3.0f, 7.0f));
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
        Vector2 c = Random::insideUnitCircle();
        Vector3 s = Random::onUnitSphere();
        Quaternion q = Random::rotation();
        out.insert(out.end(), {c.x, c.y, s.x, s.y, s.z, q.x, q.w});
    }
    return out;
}

TEST(Random, SeedFixesTheSequence) {
    EXPECT_EQ(Sequence(42), Sequence(42));
    EXPECT_NE(Sequence(42), Sequence(43));
    Random::InitState(7);
    EXPECT_EQ(Random::seed(), 7u);
}

// Replays and recorded test runs rely on a seed meaning the same numbers everywhere. The generator's output is
// fixed by the C++ standard; these pin our mapping on top of it.
TEST(Random, SeededValuesDoNotDriftBetweenBuilds) {
    Random::InitState(5489);  // mt19937's default seed: first output 3499211612
    EXPECT_EQ(Random::NextUInt(), 3499211612u);
    // Seeded again before each check, so that each one sees the same first output.
    Random::InitState(5489);
    // Dividing by 2^32 - 1 and not 2^32 means the largest output maps to exactly 1. Here the
    // result is about 0.8147.
    EXPECT_FLOAT_EQ(Random::value(), static_cast<float>(3499211612.0 / 4294967295.0));
    Random::InitState(5489);
    // The last digit of 3499211612 gives 2.
    EXPECT_EQ(Random::Range(0, 10), static_cast<int>(3499211612u % 10));
}

TEST(Random, IntRangeExcludesTheUpperBound) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 1}, {-3, 3}, {10, 13}, {-100, -98}, {INT_MAX - 2, INT_MAX}};
    Random::InitState(1);
    for (const Case& c : cases) {
        std::map<int, int> seen;
        // The map is sorted by key, so its first and last entries are the smallest and largest
        // values drawn. With at most 6 possible values, 2000 draws reach them all.
        for (int i = 0; i < 2000; ++i) ++seen[Random::Range(c.min, c.max)];
        EXPECT_EQ(seen.begin()->first, c.min) << c.min << ".." << c.max;
        EXPECT_EQ(seen.rbegin()->first, c.max - 1) << c.min << ".." << c.max;
        EXPECT_EQ(static_cast<long>(seen.size()), static_cast<long>(c.max) - c.min) << "every value reachable";
    }
}

TEST(Random, IntRangeDegenerateAndExtremeBounds) {
    Random::InitState(2);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Random::Range(5, 5), 5);
        EXPECT_EQ(Random::Range(9, 2), 9) << "min >= max gives min";
        // The span is 2^32 - 1, too large for an int, so the subtraction has to be done in a wider
        // or unsigned type.
        int v = Random::Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
}

TEST(Random, IntRangeIsUniform) {
    Random::InitState(3);
    int counts[6] = {};
    for (int i = 0; i < kDraws * 3; ++i) ++counts[Random::Range(0, 6)];
    // 120000 draws over 6 values give 20000 each, which is kDraws / 2; the tolerance is 5%, or
    // 1000.
    for (int c : counts) EXPECT_NEAR(c, kDraws / 2, kDraws / 2 * 0.05);

    // With a span of 3 * 2^29, plain modulo would put 56% of draws in the lower half instead of 50%.
    const int big = 3 * (1 << 29);
    int low = 0;
    for (int i = 0; i < kDraws; ++i) low += Random::Range(0, big) < big / 2;
    // Allows 20000 plus or minus 800. The 56% of plain modulo would be about 22500 and fail
    // clearly.
    EXPECT_NEAR(low, kDraws / 2, kDraws * 0.02);
}

TEST(Random, FloatRangeIncludesBothEndsAndStaysInside) {
    Random::InitState(4);
    // Started at the opposite ends so that the draws replace them.
    float lo = 1, hi = 0;
    for (int i = 0; i < kDraws; ++i) {
        float v = Random::value();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float r = Random::Range(-1.5f, 1.5f);
        ASSERT_GE(r, -1.5f);
        ASSERT_LE(r, 1.5f);
        // The float version accepts bounds in either order, whereas the integer version returns
        // min for them.
        float s = Random::Range(0.02f, 0.005f);  // swapped bounds
        ASSERT_GE(s, 0.005f);
        ASSERT_LE(s, 0.02f);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

// Compares the share of points in a known part of each shape with that part's share of area or
// volume, then checks that the average point lies near the centre.
TEST(Random, PointsAndDirectionsAreUniform) {
    Random::InitState(6);
    int innerDisc = 0, capSphere = 0, innerBall = 0;
    Vector3 sphereSum, rotatedSum;
    Vector2 discSum;
    for (int i = 0; i < kDraws; ++i) {
        Vector2 c = Random::insideUnitCircle();
        ASSERT_LE(c.SqrMagnitude(), 1.0f);
        discSum += c;
        innerDisc += c.Magnitude() < 0.5f;

        Vector3 s = Random::onUnitSphere();
        ASSERT_NEAR(s.Magnitude(), 1.0f, 1e-5f);
        sphereSum += s;
        capSphere += s.z > 0.5f;  // a cap of height 0.5 is a quarter of the sphere

        Vector3 b = Random::insideUnitSphere();
        ASSERT_LE(b.SqrMagnitude(), 1.0f);
        innerBall += b.Magnitude() < 0.5f;

        Quaternion q = Random::rotation();
        ASSERT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
        rotatedSum += q * Vector3::Forward();
    }
    // Half the radius holds 0.5^2 = 0.25 of the disc and, below, 0.5^3 = 0.125 of the ball.
    // Picking the radius evenly would put half the points there and crowd the middle.
    EXPECT_NEAR(innerDisc / double(kDraws), 0.25, 0.015);
    EXPECT_NEAR(capSphere / double(kDraws), 0.25, 0.015);
    EXPECT_NEAR(innerBall / double(kDraws), 0.125, 0.01);
    // The mean of 40000 independent unit vectors is typically about 1 / sqrt(40000) = 0.005 long,
    // so 0.02 leaves room for scatter but not for a real bias.
    EXPECT_LT((discSum / float(kDraws)).Magnitude(), 0.02f);
    EXPECT_LT((sphereSum / float(kDraws)).Magnitude(), 0.02f);
    EXPECT_LT((rotatedSum / float(kDraws)).Magnitude(), 0.02f) << "rotations favour no direction";
}

}  // namespace
}  // namespace lip
