/*
 * Checks the easing curves that turn a progress from 0 to 1 into an eased value, and the mapping
 * between curves and their names. A table test pins chosen curves at both ends and the middle,
 * while two loops walk the whole name list, so a curve added there is covered without a change
 * here.
 */
#include <gtest/gtest.h>

#include "platform/motion/Ease.h"

using namespace lip;

namespace {

struct EaseCase {
    EaseType type;
    float mid;  // value at t = 0.5
};

class EaseCurve : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurve, EndsExactlyAndPassesItsMidpoint) {
    const auto c = GetParam();
    EXPECT_EQ(Ease::Evaluate(c.type, 0.0f), 0.0f);
    EXPECT_EQ(Ease::Evaluate(c.type, 1.0f), 1.0f);
    EXPECT_NEAR(Ease::Evaluate(c.type, 0.5f), c.mid, 1e-3f) << Ease::Name(c.type);
    // Out of range input is held at the ends rather than extrapolated.
    EXPECT_EQ(Ease::Evaluate(c.type, -0.5f), 0.0f);
    EXPECT_EQ(Ease::Evaluate(c.type, 2.0f), 1.0f);
}

// Mid values follow from the usual formulas: easeInQuad gives 0.5 squared = 0.25, easeOutQuint
// gives 1 - 0.5^5 = 0.96875. The lambda names each case after its curve; gtest needs such names
// unique, so a curve may stand here only once.
INSTANTIATE_TEST_SUITE_P(
    Table, EaseCurve,
    ::testing::Values(EaseCase{EaseType::linear, 0.5f}, EaseCase{EaseType::easeInQuad, 0.25f},
                      EaseCase{EaseType::easeOutQuad, 0.75f}, EaseCase{EaseType::easeInOutQuad, 0.5f},
                      EaseCase{EaseType::easeInCubic, 0.125f}, EaseCase{EaseType::easeOutCubic, 0.875f},
                      EaseCase{EaseType::easeInQuart, 0.0625f}, EaseCase{EaseType::easeOutQuint, 0.96875f},
                      EaseCase{EaseType::easeInSine, 0.29289f}, EaseCase{EaseType::easeOutSine, 0.70711f},
                      EaseCase{EaseType::easeInOutSine, 0.5f}, EaseCase{EaseType::easeInExpo, 0.03125f},
                      EaseCase{EaseType::easeOutExpo, 0.96875f}, EaseCase{EaseType::easeInCirc, 0.13397f},
                      EaseCase{EaseType::easeOutBounce, 0.765625f}, EaseCase{EaseType::easeInOutBack, 0.5f}),
    [](const auto& info) { return std::string(Ease::Name(info.param.type)); });

TEST(Ease, EveryCurveIsContinuousNearItsEnds) {
    // A curve that jumps at the ends would make tweens snap on their first or last frame.
    for (size_t i = 0; i < std::size(EnumNames<EaseType>::names); ++i) {
        // The index serves as the enum value, so the names must be listed in enum order from 0.
        auto type = static_cast<EaseType>(i);
        // The allowance leaves room for steep curves: by its usual formula easeInExpo starts near
        // 2^-10, about 0.001.
        EXPECT_NEAR(Ease::Evaluate(type, 1e-6f), 0.0f, 0.01f) << Ease::Name(type);
        EXPECT_NEAR(Ease::Evaluate(type, 1.0f - 1e-6f), 1.0f, 0.01f) << Ease::Name(type);
    }
}

TEST(Ease, OvershootingCurvesLeaveTheRange) {
    // Input is clamped but output is not, so code using these curves must accept values outside 0
    // to 1.
    EXPECT_LT(Ease::Evaluate(EaseType::easeInBack, 0.2f), 0.0f);
    EXPECT_GT(Ease::Evaluate(EaseType::easeOutBack, 0.8f), 1.0f);
}

TEST(Ease, EveryNameParsesBackIgnoringCase) {
    for (size_t i = 0; i < std::size(EnumNames<EaseType>::names); ++i) {
        auto type = static_cast<EaseType>(i);
        std::string name(Ease::Name(type));
        EXPECT_EQ(Ease::Parse(name), type);
        // tolower needs a value in the unsigned char range, hence the inner cast.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Ease::Parse(name), type);
    }
    EXPECT_FALSE(Ease::Parse("easeOutWobble"));
    EXPECT_FALSE(Ease::Parse(""));
}

}  // namespace
