// The painter: which canvases it takes, what each Paint form returns, and one upload per Apply.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "painting/Kroma_Exception.h"
#include "painting/Kroma_Painter.h"
#include "painting/Kroma_Result.h"
#include "painting/Kroma_Triangle.h"

using namespace lip;

namespace {

std::shared_ptr<Texture2D> Blank(int w, int h, TextureFormat f = TextureFormat::RGBA32) {
    return std::make_shared<Texture2D>(w, h, f);  // zero bytes: clear black
}

int Painted(const Texture2D& t) {
    int n = 0;
    for (const Color32& c : t.GetPixels32()) n += c.a != 0;
    return n;
}

}  // namespace

TEST(Kroma_Painter, SetCanvasTakesWritableTexturesOnly) {
    Kroma_Painter p;
    auto good = Blank(8, 8);
    p.SetCanvas(good, {2, 3}, {0.5f, 0.25f});
    EXPECT_EQ(p.Canvas, good);
    EXPECT_EQ(p.Tiling, Vector2(2, 3));
    EXPECT_EQ(p.Offset, Vector2(0.5f, 0.25f));
    EXPECT_TRUE(p.IsReady());

    auto blocks = Blank(8, 8, TextureFormat::DXT1);
    try {
        p.SetCanvas(blocks, {1, 1}, {0, 0});
        FAIL() << "expected Kroma_Exception";
    } catch (const Kroma_Exception& e) {
        EXPECT_STREQ(e.what(), "Trying to paint a non-writable texture");
    }
    EXPECT_EQ(p.Canvas, good);  // kept
    EXPECT_EQ(p.Tiling, Vector2(2, 3));

    // No texture, or a zero tiling, leaves no canvas; tiling and offset stay as they were.
    p.SetCanvas(good, {0, 1}, {9, 9});
    EXPECT_EQ(p.Canvas, nullptr);
    EXPECT_EQ(p.Tiling, Vector2(2, 3));
    EXPECT_EQ(p.Offset, Vector2(0.5f, 0.25f));
    p.SetCanvas(good, {1, 1}, {0, 0});
    p.SetCanvas(nullptr, {1, 1}, {0, 0});
    EXPECT_EQ(p.Canvas, nullptr);
    EXPECT_FALSE(p.IsReady());
    // A zero tiling with a non-writable texture is not an error: it simply leaves no canvas.
    EXPECT_NO_THROW(p.SetCanvas(blocks, {0, 0}, {0, 0}));
}

TEST(Kroma_Painter, PaintFormsAnswerWhetherTheyStamped) {
    Kroma_Painter p;
    Kroma_Brush brush;
    EXPECT_FALSE(p.Paint(&brush, Vector2{0.5f, 0.5f}));  // no canvas
    EXPECT_FALSE(p.Paint(&brush, 3.0f, 3.0f));
    EXPECT_FALSE(p.Dirty);

    auto canvas = Blank(32, 32);
    p.SetCanvas(canvas, {1, 1}, {0, 0});
    EXPECT_FALSE(p.Paint(nullptr, Vector2{0.5f, 0.5f}));
    EXPECT_FALSE(p.Paint(&brush, static_cast<const Kroma_Result*>(nullptr), Kroma_CoordType::UV1));
    EXPECT_FALSE(p.Paint(&brush, static_cast<const std::vector<Kroma_Result*>*>(nullptr), Kroma_CoordType::UV1));
    std::vector<Kroma_Result*> none;
    EXPECT_FALSE(p.Paint(&brush, &none, Kroma_CoordType::UV1));
    EXPECT_FALSE(p.Dirty);

    EXPECT_TRUE(p.Paint(&brush, Vector2{0.5f, 0.5f}));
    EXPECT_TRUE(p.Dirty);
    EXPECT_EQ(Painted(*canvas), 100);  // a 10 x 10 stamp centred on pixel (16, 16)
    EXPECT_NE(canvas->GetPixel32(11, 11).a, 0);
    EXPECT_EQ(canvas->GetPixel32(21, 21).a, 0);

    // A UV that is not a number paints nothing, not a stray dot in the corner (the call still counts).
    auto before = canvas->GetRawTextureData();
    EXPECT_TRUE(p.Paint(&brush, Vector2{std::numeric_limits<float>::quiet_NaN(), 0.5f}));
    EXPECT_EQ(canvas->GetRawTextureData(), before);

    // A stamp entirely off the canvas still counts as painted and marks the painter dirty.
    Kroma_Painter q;
    q.SetCanvas(Blank(8, 8), {1, 1}, {0, 0});
    EXPECT_TRUE(q.Paint(&brush, 500.0f, 500.0f));
    EXPECT_TRUE(q.Dirty);
}

TEST(Kroma_Painter, BrushOffsetAndTilingMoveTheStamp) {
    Kroma_Painter p;
    auto canvas = Blank(40, 40);
    p.SetCanvas(canvas, {2, 2}, {0.25f, 0});
    Kroma_Brush brush;
    brush.Size = {2, 2};
    brush.Offset = {3, -1};
    // u: 0.1 * 2 + 0.25 = 0.45 -> 18; v: 0.6 * 2 = 1.2 -> 0.2 -> 8; plus the offset: centre (21, 7).
    EXPECT_TRUE(p.Paint(&brush, Vector2{0.1f, 0.6f}));
    EXPECT_EQ(Painted(*canvas), 4);
    EXPECT_NE(canvas->GetPixel32(20, 6).a, 0);
    EXPECT_NE(canvas->GetPixel32(21, 7).a, 0);
    EXPECT_EQ(canvas->GetPixel32(22, 7).a, 0);
}

TEST(Kroma_Painter, PaintCustomAndPaintXyPaintButAnswerFalse) {
    Kroma_Painter p;
    auto canvas = Blank(16, 16);
    p.SetCanvas(canvas, {1, 1}, {0, 0});
    Kroma_Brush brush;
    brush.Size = {4, 4};
    auto fill = std::make_shared<std::vector<int32_t>>();
    EXPECT_FALSE(p.PaintCustom(&brush, {0.5f, 0.5f}, fill));
    EXPECT_EQ(Painted(*canvas), 16);
    EXPECT_TRUE(p.Dirty);
    EXPECT_FALSE(p.PaintXy(&brush, 2, 2, fill));
    EXPECT_EQ(Painted(*canvas), 32);
    EXPECT_TRUE(fill->empty());

    Kroma_Painter none;
    EXPECT_FALSE(none.PaintCustom(&brush, {0.5f, 0.5f}, fill));
}

TEST(Kroma_Painter, ResultsPaintAtTheirUV) {
    Kroma_Painter p;
    auto canvas = Blank(20, 20);
    p.SetCanvas(canvas, {1, 1}, {0, 0});
    Kroma_Brush brush;
    brush.Size = {1, 1};
    Kroma_Triangle tri;
    tri.Coord1A = {0, 0};
    tri.Coord1B = {1, 0};
    tri.Coord1C = {0, 1};
    tri.Coord2A = tri.Coord2B = tri.Coord2C = {0.9f, 0.9f};
    Kroma_Result a, b;
    a.Triangle = &tri;
    a.Weights = {0.5f, 0.25f, 0.25f};  // UV1 (0.25, 0.25) -> pixel (5, 5)
    b.Triangle = &tri;
    b.Weights = {0, 0.5f, 0.5f};  // UV1 (0.5, 0.5) -> pixel (10, 10)
    std::vector<Kroma_Result*> both{&a, &b};
    EXPECT_TRUE(p.Paint(&brush, &both, Kroma_CoordType::UV1));
    EXPECT_NE(canvas->GetPixel32(5, 5).a, 0);
    EXPECT_NE(canvas->GetPixel32(10, 10).a, 0);
    EXPECT_EQ(Painted(*canvas), 2);
    EXPECT_TRUE(p.Paint(&brush, &a, Kroma_CoordType::UV2));  // (0.9, 0.9) -> pixel (18, 18)
    EXPECT_NE(canvas->GetPixel32(18, 18).a, 0);
    EXPECT_EQ(a.GetUV(static_cast<Kroma_CoordType>(5)), Vector2(0, 0));
}

TEST(Kroma_Painter, ApplyUploadsOnceForManyStamps) {
    Kroma_Painter p;
    auto canvas = Blank(16, 16);
    p.SetCanvas(canvas, {1, 1}, {0, 0});
    Kroma_Brush brush;
    const int before = canvas->uploadCount();
    p.Apply();
    EXPECT_EQ(canvas->uploadCount(), before);  // nothing stamped yet
    for (int i = 0; i < 5; ++i) p.Paint(&brush, float(i), float(i));
    p.Apply();
    EXPECT_EQ(canvas->uploadCount(), before + 1);
    EXPECT_FALSE(p.Dirty);
    EXPECT_TRUE(canvas->uploadPending());
    p.Apply();
    EXPECT_EQ(canvas->uploadCount(), before + 1);
    EXPECT_NE(Kroma_Painter::TempInstance(), nullptr);
    EXPECT_EQ(Kroma_Painter::TempInstance(), Kroma_Painter::TempInstance());
}

// Stamps leave the rectangle they covered for the upload, merged over a frame; anything that changed the whole
// texture keeps the upload whole.
TEST(Kroma_Painter, ApplySendsOnlyTheRectangleTheStampsCovered) {
    auto canvas = std::make_shared<Texture2D>(64, 32);
    Kroma_Painter painter;
    painter.SetCanvas(canvas, {1, 1}, {0, 0});
    canvas->MarkUploaded();
    Kroma_Brush brush;
    brush.Size = {4, 4};
    painter.Paint(&brush, 10.0f, 10.0f);
    painter.Paint(&brush, 30.0f, 20.0f);
    painter.Apply();
    int x0, y0, x1, y1;
    ASSERT_TRUE(canvas->pendingRegion(x0, y0, x1, y1));
    EXPECT_EQ(x0, 8);
    EXPECT_EQ(y0, 8);
    EXPECT_EQ(x1, 32);
    EXPECT_EQ(y1, 22);
    canvas->MarkUploaded();
    EXPECT_FALSE(canvas->pendingRegion(x0, y0, x1, y1));

    // A whole Apply before or after a region keeps the upload whole; regions outside the texture are dropped.
    canvas->Apply();
    canvas->ApplyRegion(0, 0, 2, 2);
    EXPECT_FALSE(canvas->pendingRegion(x0, y0, x1, y1));
    canvas->MarkUploaded();
    canvas->ApplyRegion(60, 30, 90, 90);
    ASSERT_TRUE(canvas->pendingRegion(x0, y0, x1, y1));
    EXPECT_EQ(x1, 64);
    EXPECT_EQ(y1, 32);
    canvas->Apply();
    EXPECT_FALSE(canvas->pendingRegion(x0, y0, x1, y1));
    EXPECT_TRUE(canvas->uploadPending());
}
