// Kroma_Rect, Kroma_Matrix and the Kroma_Helper arithmetic the stamp placement rests on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "painting/Kroma_Format.h"
#include "painting/Kroma_Helper.h"
#include "painting/Kroma_Matrix.h"
#include "painting/Kroma_Rect.h"

using namespace lip;

TEST(Kroma_Rect, MembersFollowHalfOpenRules) {
    // Arguments run x-min, x-max, y-min, y-max with the max side left out, so columns 2, 3 and 4
    // give a width of 5 - 2 = 3. One empty axis is enough to make IsSet false.
    Kroma_Rect r(2, 5, 1, 4);
    EXPECT_TRUE(r.IsSet());
    EXPECT_EQ(r.Width(), 3);
    EXPECT_EQ(r.Height(), 3);
    EXPECT_FALSE(Kroma_Rect(2, 2, 1, 4).IsSet());
    EXPECT_FALSE(Kroma_Rect(2, 5, 4, 4).IsSet());
    r.Clear();
    EXPECT_EQ(r, Kroma_Rect(0, 0, 0, 0));
    r.Set(-1, 7, 3, 9);
    EXPECT_EQ(r, Kroma_Rect(-1, 7, 3, 9));
}

// The axes are handled apart, so one may be replaced while the other widens. Only the rect being
// added to is tested for emptiness: {9, 9} has no width, yet max(3, 9) = 9 still stretches 1..3 to
// 1..9.
TEST(Kroma_Rect, AddTakesTheNewPairOnAnEmptyAxisAndWidensOtherwise) {
    struct Case {
        Kroma_Rect start;
        Kroma_Rect add;
        Kroma_Rect expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {5, 8, 2, 3}, {5, 8, 2, 3}},      // empty takes the pair, even far from the origin
        {{1, 3, 1, 3}, {5, 8, 0, 2}, {1, 8, 0, 3}},      // union per axis
        {{1, 3, 4, 4}, {5, 8, 7, 9}, {1, 8, 7, 9}},      // x widens, empty y takes the new pair
        {{1, 3, 1, 3}, {2, 2, 2, 2}, {1, 3, 1, 3}},      // an empty addition inside changes nothing
        {{1, 3, 1, 3}, {9, 9, 1, 3}, {1, 9, 1, 3}},      // an empty addition outside still widens
    };
    for (const Case& c : cases) {
        Kroma_Rect r = c.start;
        r.Add(c.add);
        EXPECT_EQ(r, c.expected) << c.start.XMin << "," << c.start.XMax << " + " << c.add.XMin << "," << c.add.XMax;
    }
    Kroma_Rect p;
    // A point counts as a one-pixel cell, so (4, 6) covers 4..5 by 6..7. Adding (1, 9), the cell
    // 1..2 by 9..10, then gives 1..5 on x and 6..10 on y.
    p.Add(4, 6);
    EXPECT_EQ(p, Kroma_Rect(4, 5, 6, 7));
    p.Add(1, 9);
    EXPECT_EQ(p, Kroma_Rect(1, 5, 6, 10));
}

TEST(Kroma_Rect, OverlapsIsStrictAndFalseForEmptyRects) {
    const Kroma_Rect a(0, 4, 0, 4);
    EXPECT_TRUE(a.Overlaps({3, 6, 3, 6}));
    EXPECT_FALSE(a.Overlaps({4, 6, 0, 4}));  // touching edges share no pixel
    EXPECT_FALSE(a.Overlaps({0, 4, 4, 8}));
    // The span 1..1 lies strictly inside 0..4, so comparing edges alone (1 < 4 and 0 < 1) would
    // report an overlap. Emptiness needs its own test, for either operand.
    EXPECT_FALSE(a.Overlaps({1, 1, 0, 4}));  // empty on x
    EXPECT_FALSE(Kroma_Rect(1, 3, 2, 2).Overlaps(a));
    EXPECT_TRUE(a.Overlaps({-5, 10, -5, 10}));
}

TEST(Kroma_Matrix, ConstructorsAsTabled) {
    const Kroma_Matrix id = Kroma_Matrix::Identity();
    EXPECT_EQ(id.m00, 1.0f);
    EXPECT_EQ(id.m11, 1.0f);
    EXPECT_EQ(id.m22, 1.0f);
    EXPECT_EQ(id.m01 + id.m02 + id.m10 + id.m12 + id.m20 + id.m21, 0.0f);

    const Kroma_Matrix t = Kroma_Matrix::Translation(3, -4);
    EXPECT_EQ(t.MultiplyPoint(1, 1), Vector2(4, -3));
    const Kroma_Matrix s = Kroma_Matrix::Scaling(2, 5);
    EXPECT_EQ(s.MultiplyPoint(3, 1), Vector2(6, 5));

    const float a = 0.3f;
    const Kroma_Matrix r = Kroma_Matrix::Rotation(a);
    EXPECT_EQ(r.m00, std::cos(a));
    // With the positive sine in m01, a positive angle takes (1, 0) to (cos a, -sin a). Swapping
    // the signs would reverse the turn.
    EXPECT_EQ(r.m01, std::sin(a));
    EXPECT_EQ(r.m10, -std::sin(a));
    EXPECT_EQ(r.m11, std::cos(a));
    EXPECT_EQ(r.m22, 1.0f);
    EXPECT_EQ(r.m02 + r.m12 + r.m20 + r.m21, 0.0f);
    // The third row never reaches a point.
    Kroma_Matrix odd = Kroma_Matrix::Identity();
    // A projective transform would divide by 7*2 + 8*3 + 9 = 47; getting (2, 3) back shows that
    // MultiplyPoint does not.
    odd.m20 = 7;
    odd.m21 = 8;
    odd.m22 = 9;
    EXPECT_EQ(odd.MultiplyPoint(2, 3), Vector2(2, 3));
}

TEST(Kroma_Matrix, ProductInverseAndEngineMatrix) {
    // The right-hand factor acts first: (1, 1) scales to (2, 4), then moves to (12, 24). The other
    // order would give (22, 84).
    const Kroma_Matrix m = Kroma_Matrix::Translation(10, 20) * Kroma_Matrix::Scaling(2, 4);
    EXPECT_EQ(m.MultiplyPoint(1, 1), Vector2(12, 24));  // scale first, then move
    const Kroma_Matrix inv = m.Inverse();
    EXPECT_EQ(inv.MultiplyPoint(12, 24), Vector2(1, 1));
    const Kroma_Matrix back = m * inv;
    EXPECT_NEAR(back.m00, 1, 1e-6);
    EXPECT_NEAR(back.m11, 1, 1e-6);
    EXPECT_NEAR(back.m02, 0, 1e-5);
    EXPECT_NEAR(back.m12, 0, 1e-5);

    // A zero scale on x has no inverse, so the identity comes back in its place, and the result
    // alone does not tell a caller that the inversion failed.
    EXPECT_EQ(Kroma_Matrix::Scaling(0, 3).Inverse(), Kroma_Matrix::Identity());  // singular
    EXPECT_EQ(Kroma_Matrix{}.Inverse(), Kroma_Matrix::Identity());

    const Matrix4x4 e = (Kroma_Matrix::Translation(5, 6) * Kroma_Matrix::Rotation(0.5f)).Matrix4x4();
    const Kroma_Matrix k = Kroma_Matrix::Translation(5, 6) * Kroma_Matrix::Rotation(0.5f);
    const Vector3 p = e.MultiplyPoint3x4({2, 3, 7});
    const Vector2 q = k.MultiplyPoint(2, 3);
    EXPECT_NEAR(p.x, q.x, 1e-5);
    EXPECT_NEAR(p.y, q.y, 1e-5);
    EXPECT_EQ(p.z, 7.0f);
}

// Per axis: uv * tiling + offset, keep the fraction, multiply by the size, round, clamp to size -
// 1. The fraction counts up from the floor, so -1.75 becomes 0.25 and 0.25 * 8 = 2. The clamp
// matters because rounding can reach the size itself, one past the last pixel.
TEST(Kroma_Helper, PixelFromCoordWrapsRoundsHalfToEvenAndClamps) {
    struct Case {
        Vector2 uv, tiling, offset;
        int w, h;
        Vector2 expected;
    };
    const Case cases[] = {
        {{1, 1}, {1, 1}, {0, 0}, 100, 100, {0, 0}},          // exactly 1 wraps to 0
        {{0.999f, 0.5f}, {1, 1}, {0, 0}, 100, 100, {99, 50}},  // 99.9 rounds to 100, clamped to 99
        {{0.125f, 0.375f}, {1, 1}, {0, 0}, 4, 4, {0, 2}},      // 0.5 -> 0, 1.5 -> 2
        {{0.625f, 0.875f}, {1, 1}, {0, 0}, 4, 4, {2, 3}},      // 2.5 -> 2, 3.5 -> 4 -> clamped 3
        {{0.25f, 0.25f}, {2, 1}, {0.5f, 0}, 8, 8, {0, 2}},     // 0.25*2 + 0.5 = 1 wraps to 0
        {{-0.25f, -1.75f}, {1, 1}, {0, 0}, 8, 8, {6, 2}},      // negative UVs wrap forward
        {{3.5f, 0.1f}, {1, 1}, {0, 0}, 10, 10, {5, 1}},
    };
    for (const Case& c : cases) {
        Vector2 p = Kroma_Helper::CalculatePixelFromCoord(c.uv, c.tiling, c.offset, c.w, c.h);
        EXPECT_EQ(p, c.expected) << c.uv.x << "," << c.uv.y;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity has no fraction, so wrapping it gives NaN just as a NaN input does. A caller must
    // test for this before converting to an integer index, which C++ leaves undefined for NaN.
    const Vector2 bad = Kroma_Helper::CalculatePixelFromCoord({nan, inf}, {1, 1}, {0, 0}, 16, 16);
    EXPECT_TRUE(std::isnan(bad.x));
    EXPECT_TRUE(std::isnan(bad.y));
    EXPECT_EQ(Kroma_Helper::CalculatePixelFromCoord({0.5f, inf}, {1, 1}, {0, 0}, 16, 16).x, 8.0f);
}

TEST(Kroma_Helper, CreateMatrixCentresTheUnitSquareOnThePosition) {
    const Kroma_Matrix m = Kroma_Helper::CreateMatrix({5, 5}, {10, 10}, 0);
    EXPECT_EQ(m.MultiplyPoint(0, 0), Vector2(0, 0));
    EXPECT_EQ(m.MultiplyPoint(1, 1), Vector2(10, 10));
    const Kroma_Matrix q = Kroma_Helper::CreateMatrix({20, 30}, {4, 8}, MathUtil::PI / 2);
    const Vector2 c = q.MultiplyPoint(0.5f, 0.5f);
    EXPECT_NEAR(c.x, 20, 1e-5);
    EXPECT_NEAR(c.y, 30, 1e-5);
    // A quarter turn swaps the footprint's width and height.
    const Vector2 corner = q.MultiplyPoint(1, 1);
    // Before the turn the corner sits (2, 4) from the centre, afterwards 4 across and 2 up or
    // down. The absolute value keeps the check independent of the turn's direction.
    EXPECT_NEAR(std::fabs(corner.x - 20), 4, 1e-5);
    EXPECT_NEAR(std::fabs(corner.y - 30), 2, 1e-5);
}

TEST(Kroma_Helper, GuardedDivisionAndFormats) {
    EXPECT_EQ(Kroma_Helper::Divide(3, 0), 0.0f);
    EXPECT_EQ(Kroma_Helper::Divide(3, 2), 1.5f);
    EXPECT_EQ(Kroma_Helper::Reciprocal(0), 0.0f);
    EXPECT_EQ(Kroma_Helper::Reciprocal(4), 0.25f);
    EXPECT_TRUE(Kroma_Helper::Zero(0.0f));
    // The comparison is exact, without a tolerance, so tiny divisors still divide.
    EXPECT_FALSE(Kroma_Helper::Zero(1e-30f));

    EXPECT_EQ(Kroma_Helper::GetTextureFormat(Kroma_Format::TruecolorRGBA), TextureFormat::RGBA32);
    EXPECT_EQ(Kroma_Helper::GetTextureFormat(Kroma_Format::TruecolorRGB), TextureFormat::RGB24);
    EXPECT_EQ(Kroma_Helper::GetTextureFormat(Kroma_Format::TruecolorA), TextureFormat::Alpha8);
    EXPECT_EQ(Kroma_Helper::GetTextureFormat(static_cast<Kroma_Format>(17)), TextureFormat{});

    for (TextureFormat f : {TextureFormat::Alpha8, TextureFormat::RGB24, TextureFormat::RGBA32, TextureFormat::ARGB32,
                            TextureFormat::BGRA32})
        EXPECT_TRUE(Kroma_Helper::IsWritableFormat(f));
    // These formats pack pixels into compressed blocks, so a single pixel cannot be stored on its
    // own.
    for (TextureFormat f : {TextureFormat::DXT1, TextureFormat::DXT5, TextureFormat::ETC2_RGBA8})
        EXPECT_FALSE(Kroma_Helper::IsWritableFormat(f));
}
