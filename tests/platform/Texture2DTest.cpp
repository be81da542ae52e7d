/*
 * Pins down the CPU side of a texture: the stored byte layout per format, pixel reads and writes,
 * bilinear sampling, and the bookkeeping for uploads. Writes go in as float or 8-bit colours and
 * are checked both as raw bytes and through the read calls, so a matching pair of mistakes in
 * writing and reading can't cancel out. Refused calls must log an error and leave the stored
 * pixels as they were.
 */
#include "platform/assets/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Log.h"

namespace lip {
namespace {

Color FromBytes(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// One colour written through SetPixel must land in the format's own byte order and read back per its channels.
struct FormatCase {
    TextureFormat format;
    std::vector<uint8_t> bytes;  // stored layout of (10, 20, 30, 40)
    // Differs from the written colour where the format drops channels: RGB24 reads alpha as 255,
    // and Alpha8 reads its colour as white.
    Color readBack;
};

class TextureFormatRoundTrip : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextureFormatRoundTrip, StoresRealLayoutAndReadsBack) {
    const FormatCase& c = GetParam();
    Texture2D tex(3, 2, c.format);
    ASSERT_TRUE(tex.IsWritable());
    // Four different channel values, so a swapped pair shows up in the stored bytes.
    const Color written = FromBytes(10, 20, 30, 40);
    tex.SetPixel(2, 1, written);

    const size_t bpp = c.bytes.size();
    ASSERT_EQ(tex.GetRawTextureData().size(), 3 * 2 * bpp);
    // With RGB24 this is 5 * 3 = 15, so the pixel occupies the last 3 of 18 bytes; rows are packed
    // with no padding.
    const size_t offset = (1 * 3 + 2) * bpp;  // last pixel of the second row
    std::vector<uint8_t> stored(tex.GetRawTextureData().begin() + offset,
                                tex.GetRawTextureData().begin() + offset + bpp);
    EXPECT_EQ(stored, c.bytes);
    // Every other pixel is untouched.
    for (size_t i = 0; i < offset; ++i) EXPECT_EQ(tex.GetRawTextureData()[i], 0) << i;

    EXPECT_EQ(tex.GetPixel(2, 1), c.readBack);
    EXPECT_EQ(tex.GetPixel32(2, 1), Color32::From(c.readBack));
    // Whole-picture reads agree with single-pixel reads, row after row.
    EXPECT_EQ(tex.GetPixels()[5], c.readBack);
    EXPECT_EQ(tex.GetPixels32()[5], Color32::From(c.readBack));

    // The 8-bit path writes the same bytes as the float path.
    Texture2D tex32(3, 2, c.format);
    // Starts from a fresh texture, so the comparison of the full buffers also covers the bytes
    // around the pixel.
    tex32.SetPixel32(2, 1, Color32{10, 20, 30, 40});
    EXPECT_EQ(tex32.GetRawTextureData(), tex.GetRawTextureData());
}

INSTANTIATE_TEST_SUITE_P(
    WritableFormats, TextureFormatRoundTrip,
    ::testing::Values(FormatCase{TextureFormat::RGBA32, {10, 20, 30, 40}, FromBytes(10, 20, 30, 40)},
                      FormatCase{TextureFormat::ARGB32, {40, 10, 20, 30}, FromBytes(10, 20, 30, 40)},
                      FormatCase{TextureFormat::BGRA32, {30, 20, 10, 40}, FromBytes(10, 20, 30, 40)},
                      FormatCase{TextureFormat::RGB24, {10, 20, 30}, FromBytes(10, 20, 30, 255)},
                      FormatCase{TextureFormat::Alpha8, {40}, FromBytes(255, 255, 255, 40)}),
    [](const auto& info) { return std::string(TextureFormatName(info.param.format)); });

// Out-of-range values clamp before the byte conversion, and the result rounds instead of
// truncating: 100.6 becomes 101. NaN has no nearest byte and must become 0, while 0.5 * 255 =
// 127.5 goes up to 128.
TEST(Texture2D, WrittenChannelsClampAndRoundToNearestByte) {
    Texture2D tex(1, 1, TextureFormat::RGBA32);
    tex.SetPixel(0, 0, {-0.5f, 1.7f, 100.4f / 255.0f, 100.6f / 255.0f});
    EXPECT_EQ(tex.GetPixel32(0, 0), (Color32{0, 255, 100, 101}));
    tex.SetPixel(0, 0, {NAN, INFINITY, -INFINITY, 0.5f});
    EXPECT_EQ(tex.GetPixel32(0, 0), (Color32{0, 255, 0, 128}));
}

TEST(Texture2D, ReadsClampToEdgeAndWritesOutsideAreIgnored) {
    Texture2D tex(2, 2, TextureFormat::RGBA32);
    // Red holds 1 to 4 in storage order, so each read below tells which texel it was clamped to.
    // For example (9, -1) clamps to (1, 0), the second texel, and (-1, 9) to (0, 1), the third.
    tex.SetPixels32({{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}, {4, 0, 0, 255}});
    EXPECT_EQ(tex.GetPixel32(-5, -5).r, 1);
    EXPECT_EQ(tex.GetPixel32(9, -1).r, 2);
    EXPECT_EQ(tex.GetPixel32(-1, 9).r, 3);
    EXPECT_EQ(tex.GetPixel32(2, 2).r, 4);

    const auto before = tex.GetRawTextureData();
    // The last pair guards the order of the bounds check: y * width + x would be 3 * 2^30, too
    // large for a 32-bit int, so the coordinates have to be tested before an index is formed.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {1 << 30, 1 << 30}}) {
        tex.SetPixel(x, y, Color::White());
        tex.SetPixel32(x, y, Color32{9, 9, 9, 9});
    }
    EXPECT_EQ(tex.GetRawTextureData(), before);
}

// Index i of a pixel array is y * width + x, so with width 3 entry 3 is pixel (0, 1).
TEST(Texture2D, PixelArraysAreRowMajorFromFirstPixel) {
    Texture2D tex(3, 2, TextureFormat::RGB24);
    std::vector<Color32> px;
    for (int i = 0; i < 6; ++i) px.push_back({static_cast<uint8_t>(i * 10), 0, 0, 255});
    ASSERT_TRUE(tex.SetPixels32(px));
    EXPECT_EQ(tex.GetPixel32(0, 0).r, 0);
    EXPECT_EQ(tex.GetPixel32(2, 0).r, 20);
    EXPECT_EQ(tex.GetPixel32(0, 1).r, 30);
    EXPECT_EQ(tex.GetRawTextureData()[3 * 3], 30);  // pixel (0, 1) starts the second stored row

    LogCapture log;
    // An array that is too short or too long is refused as a whole, not copied in part, so the
    // earlier pixels survive.
    EXPECT_FALSE(tex.SetPixels32(std::vector<Color32>(5)));
    EXPECT_FALSE(tex.SetPixels(std::vector<Color>(7)));
    EXPECT_EQ(log.Count(LogLevel::Error, "needs 6"), 2);
    EXPECT_EQ(tex.GetPixel32(2, 0).r, 20);
}

// A 2x2 texture whose red channel encodes the texel: (0,0)=0, (1,0)=0.2, (0,1)=0.4, (1,1)=0.6 (exact bytes).
class Bilinear : public ::testing::Test {
protected:
    void SetUp() override {
        tex.SetPixel32(0, 0, {0, 0, 0, 255});
        // 51 / 255 is exactly a fifth, so each step of 51 adds 0.2 to red.
        tex.SetPixel32(1, 0, {51, 0, 0, 255});
        tex.SetPixel32(0, 1, {102, 0, 0, 255});
        tex.SetPixel32(1, 1, {153, 0, 0, 255});
    }
    float R(float u, float v) const { return tex.GetPixelBilinear(u, v).r; }
    Texture2D tex{2, 2, TextureFormat::RGBA32};
};

// A texel centre lies at (i + 0.5) / size, which for size 2 is 0.25 and 0.75. There the blend
// weight of the neighbours is zero.
TEST_F(Bilinear, TexelCentresGiveTheTexelExactly) {
    EXPECT_FLOAT_EQ(R(0.25f, 0.25f), 0.0f);
    EXPECT_FLOAT_EQ(R(0.75f, 0.25f), 0.2f);
    EXPECT_FLOAT_EQ(R(0.25f, 0.75f), 0.4f);
    EXPECT_FLOAT_EQ(R(0.75f, 0.75f), 0.6f);
}

TEST_F(Bilinear, BetweenCentresBlendsLinearly) {
    EXPECT_NEAR(R(0.5f, 0.25f), 0.1f, 1e-6f);
    EXPECT_NEAR(R(0.25f, 0.5f), 0.2f, 1e-6f);
    EXPECT_NEAR(R(0.5f, 0.5f), 0.3f, 1e-6f);
    // 0.375 * 2 - 0.5 = 0.25, a quarter of the way from column 0 to column 1, so 0.25 * 0.2 =
    // 0.05.
    EXPECT_NEAR(R(0.375f, 0.25f), 0.05f, 1e-6f);
}

TEST_F(Bilinear, RepeatWrapsAcrossTheEdgeAndClampHoldsIt) {
    ASSERT_EQ(tex.wrapMode, TextureWrapMode::Repeat);
    // At u = 0 the sample sits halfway between the last and the first column.
    EXPECT_NEAR(R(0.0f, 0.25f), 0.1f, 1e-6f);
    // Whole turns drop out, negative ones too: -0.25 lands on 0.75, the centre of the second
    // column, and (-3.5, 2.5) on (0.5, 0.5).
    EXPECT_NEAR(R(1.25f, 0.75f), R(0.25f, 0.75f), 1e-6f);
    EXPECT_NEAR(R(-0.25f, 0.25f), 0.2f, 1e-6f);
    EXPECT_NEAR(R(-3.5f, 2.5f), R(0.5f, 0.5f), 1e-6f);

    // Under Clamp both neighbours at an edge are the edge texel, so the blend returns it unchanged
    // however far out the coordinate is.
    tex.wrapMode = TextureWrapMode::Clamp;
    EXPECT_FLOAT_EQ(R(0.0f, 0.25f), 0.0f);
    EXPECT_FLOAT_EQ(R(-7.0f, 0.25f), 0.0f);
    EXPECT_FLOAT_EQ(R(1.0f, 1.0f), 0.6f);
    EXPECT_FLOAT_EQ(R(5.0f, 0.25f), 0.2f);
}

TEST_F(Bilinear, NonFiniteAndHugeCoordinatesStayInside) {
    for (float u : {NAN, INFINITY, -INFINITY, 3e30f, -3e30f}) {
        Color c = tex.GetPixelBilinear(u, u);
        // Both bounds also fail for a NaN result, since comparisons with NaN are false. 0.6 is the
        // brightest texel, so a blend of real texels can't exceed it.
        EXPECT_GE(c.r, 0.0f);
        EXPECT_LE(c.r, 0.6f);
    }
}

// Block-compressed data can't be addressed per pixel, so reads give clear, writes do nothing and
// SetPixels returns false. The texture can still carry raw blocks, provided their byte count
// matches its size exactly.
TEST(Texture2D, CompressedFormatIsRefusedForPixelAccess) {
    Texture2D tex(5, 5, TextureFormat::DXT5, false, "atlas");
    EXPECT_FALSE(tex.IsWritable());
    EXPECT_EQ(tex.GetRawTextureData().size(), 2u * 2u * 16u);  // 5x5 rounds up to 2x2 blocks
    const auto before = tex.GetRawTextureData();

    // Capturing starts after construction, so the single error counted below comes from the pixel
    // calls. The texture's name has to be in the message, as it is the only clue to which one was
    // misused.
    LogCapture log;
    EXPECT_EQ(tex.GetPixel(1, 1), Color::Clear());
    tex.SetPixel(1, 1, Color::White());
    tex.SetPixel(-1, 1, Color::White());
    EXPECT_EQ(tex.GetPixelBilinear(0.5f, 0.5f), Color::Clear());
    EXPECT_FALSE(tex.SetPixels(std::vector<Color>(25)));
    EXPECT_EQ(tex.GetPixels(), std::vector<Color>(25, Color::Clear()));
    tex.Fill(Color::Red());
    EXPECT_EQ(tex.GetRawTextureData(), before);
    // Reported, but only once per texture so a paint loop can't flood the log.
    EXPECT_EQ(log.Count(LogLevel::Error, "non-writable format DXT5"), 1);
    EXPECT_TRUE(log.Contains("atlas"));

    // Raw blocks still go in for upload.
    std::vector<uint8_t> blocks(64, 7);
    EXPECT_TRUE(tex.LoadRawTextureData(blocks));
    EXPECT_FALSE(tex.LoadRawTextureData(std::vector<uint8_t>(63)));
    EXPECT_EQ(tex.GetRawTextureData(), blocks);
}

TEST(Texture2D, WritableSetIsTheUncompressedEightBitFormats) {
    for (auto f : {TextureFormat::Alpha8, TextureFormat::RGB24, TextureFormat::RGBA32, TextureFormat::ARGB32,
                   TextureFormat::BGRA32})
        EXPECT_TRUE(IsWritableFormat(f)) << TextureFormatName(f);
    for (auto f : {TextureFormat::DXT1, TextureFormat::DXT5, TextureFormat::ETC2_RGBA8})
        EXPECT_FALSE(IsWritableFormat(f)) << TextureFormatName(f);
    // A zero-initialised format field therefore means RGBA32; reordering the enum would change
    // that without a compile error.
    EXPECT_EQ(static_cast<TextureFormat>(0), TextureFormat::RGBA32);
    // DXT1 stores a 4x4 block in 8 bytes, and 4x8 pixels make two blocks.
    EXPECT_EQ(TextureDataSize(4, 8, TextureFormat::DXT1), 2u * 8u);
}

// Apply only sets flags and counts; MarkUploaded clears the flags. The count follows the Apply
// calls, so two calls before one upload still add 2, and MarkUploaded leaves it alone.
TEST(Texture2D, ApplyMarksForUploadAndCounts) {
    Texture2D tex(4, 4, TextureFormat::RGBA32, /*mipChain=*/true);
    EXPECT_FALSE(tex.uploadPending());
    EXPECT_EQ(tex.uploadCount(), 0);

    tex.Apply();
    // Apply(false) asks for no mipmap rebuild but must not cancel the one requested just before
    // it, which is still waiting for the upload.
    tex.Apply(false);
    EXPECT_TRUE(tex.uploadPending());
    EXPECT_TRUE(tex.mipmapsPending());
    EXPECT_EQ(tex.uploadCount(), 2);

    tex.MarkUploaded();
    EXPECT_FALSE(tex.uploadPending());
    EXPECT_FALSE(tex.mipmapsPending());
    tex.Apply(false);
    EXPECT_TRUE(tex.uploadPending());
    EXPECT_FALSE(tex.mipmapsPending());
    EXPECT_EQ(tex.uploadCount(), 3);

    Texture2D flat(4, 4);
    flat.Apply(true);
    EXPECT_FALSE(flat.mipmapsPending());  // nothing to rebuild without a chain
}

TEST(Texture2D, ReinitializeResetsAndRejectsBadSizes) {
    Texture2D tex(256, 64, TextureFormat::RGBA32, true);
    // The longer side sets the chain length: 256 halves down to 1 in 8 steps, which makes 9
    // levels.
    EXPECT_EQ(tex.mipmapCount(), 9);
    tex.Fill(Color::White());

    ASSERT_TRUE(tex.Reinitialize(3, 5, TextureFormat::RGB24, false));
    EXPECT_EQ(tex.width(), 3);
    EXPECT_EQ(tex.height(), 5);
    EXPECT_EQ(tex.format(), TextureFormat::RGB24);
    EXPECT_EQ(tex.mipmapCount(), 1);
    // The earlier white fill must not show through: a reinitialised buffer has the new size, 45
    // bytes, and is zeroed.
    EXPECT_EQ(tex.GetRawTextureData(), std::vector<uint8_t>(3 * 5 * 3, 0));

    LogCapture log;
    EXPECT_FALSE(tex.Reinitialize(0, 5));
    EXPECT_FALSE(tex.Reinitialize(5, Texture2D::MaxSize + 1));
    EXPECT_FALSE(tex.Resize(-1, -1));
    EXPECT_EQ(log.Count(LogLevel::Error, "bad size"), 3);
    EXPECT_EQ(tex.width(), 3);
    EXPECT_EQ(tex.GetRawTextureData().size(), 45u);

    // A constructor can't report failure by return value, so a bad size falls back to 1x1 and logs
    // an error. It comes after the count of 3 above, which it would otherwise raise.
    Texture2D bad(-4, 100000);
    EXPECT_EQ(bad.width(), 1);
    EXPECT_EQ(bad.height(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad size -4x100000"));
}

TEST(Texture2D, CreateSolidFillsEveryPixel) {
    auto tex = Texture2D::CreateSolid(3, 2, {0.2f, 0.4f, 0.6f, 0.8f}, TextureFormat::BGRA32, "swatch");
    EXPECT_EQ(tex->name, "swatch");
    EXPECT_EQ(tex->GetPixels32(), std::vector<Color32>(6, Color32::From({0.2f, 0.4f, 0.6f, 0.8f})));
    EXPECT_TRUE(tex->uploadPending());
    // Reads clamp to the edge, so (3, 3) gives white whatever size the shared texture has.
    EXPECT_EQ(Texture2D::White()->GetPixel(3, 3), Color::White());
}

// The revision tells a holder of derived data whether the pixels may have changed, so a write that
// is ignored must not move it.
TEST(Texture2D, RevisionChangesWithPixels) {
    Texture2D tex(2, 2);
    auto r0 = tex.revision();
    tex.SetPixel(0, 0, Color::Red());
    EXPECT_NE(tex.revision(), r0);
    auto r1 = tex.revision();
    tex.SetPixel(5, 5, Color::Red());  // ignored write
    EXPECT_EQ(tex.revision(), r1);
}

}  // namespace
}  // namespace lip
