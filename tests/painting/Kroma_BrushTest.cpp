// Stamping: the footprint, each blend mode's arithmetic down to the stored byte, the notifications, and the fast
// row walk against a plain per-pixel walk over random brushes, matrices and canvas formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Exception.h"
#include "painting/Kroma_Helper.h"
#include "painting/Kroma_SolidRun.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/Log.h"

using namespace lip;

namespace {

std::shared_ptr<Texture2D> Canvas(int w, int h, Color32 fill, TextureFormat f = TextureFormat::RGBA32) {
    auto t = std::make_shared<Texture2D>(w, h, f);
    t->SetPixels32(std::vector<Color32>(static_cast<size_t>(w) * h, fill));
    return t;
}

// Listens to both notifications for the life of a test.
struct PaintLog {
    std::vector<Kroma_Rect> pre, post;
    int preId, postId;
    PaintLog() {
        preId = Kroma_Brush::OnPrePaint.Add([this](Texture2D*, const Kroma_Rect& r) { pre.push_back(r); });
        postId = Kroma_Brush::OnPostPaint.Add([this](Texture2D*, const Kroma_Rect& r) { post.push_back(r); });
    }
    ~PaintLog() {
        Kroma_Brush::OnPrePaint.Remove(preId);
        Kroma_Brush::OnPostPaint.Remove(postId);
    }
};

}  // namespace

TEST(Kroma_Brush, DefaultsCopyAndTempClone) {
    Kroma_Brush b;
    EXPECT_EQ(b.Name, "Default");
    EXPECT_EQ(b.Opacity, 1.0f);
    EXPECT_EQ(b.Size, Vector2(10, 10));
    EXPECT_EQ(b.Blend, Kroma_BlendMode::AlphaBlend);
    EXPECT_EQ(b.Color, Color(1, 1, 1, 1));
    EXPECT_EQ(b.DetailScale, Vector2(0.5f, 0.5f));
    EXPECT_EQ(b.Shape, nullptr);

    b.Name = "Lip";
    b.Opacity = 0.25f;
    b.Angle = 1;
    b.Offset = {1, 2};
    b.Size = {3, 4};
    b.Blend = Kroma_BlendMode::Replace;
    b.Shape = Texture2D::White();
    b.Color = {0.1f, 0.2f, 0.3f, 0.4f};
    b.Direction = {5, 6};
    b.Detail = Texture2D::Black();
    b.DetailScale = {7, 8};
    Kroma_Brush* clone = b.GetTempClone();
    ASSERT_EQ(clone, Kroma_Brush::TempInstance());
    EXPECT_EQ(clone->Name, "Lip");
    EXPECT_EQ(clone->Opacity, 0.25f);
    EXPECT_EQ(clone->Angle, 1.0f);
    EXPECT_EQ(clone->Offset, Vector2(1, 2));
    EXPECT_EQ(clone->Size, Vector2(3, 4));
    EXPECT_EQ(clone->Blend, Kroma_BlendMode::Replace);
    EXPECT_EQ(clone->Shape, b.Shape);
    EXPECT_EQ(clone->Color, b.Color);
    EXPECT_EQ(clone->Direction, Vector2(5, 6));
    EXPECT_EQ(clone->Detail, b.Detail);
    EXPECT_EQ(clone->DetailScale, Vector2(7, 8));
    b.CopyTo(nullptr);  // nothing happens
    *clone = Kroma_Brush{};
}

TEST(Kroma_Brush, TenByTenStampAtFiveFiveWritesExactlyTheFirstTenByTen) {
    auto canvas = Canvas(20, 20, {0, 0, 0, 0});
    Kroma_Brush brush;
    PaintLog log;
    brush.Paint(canvas.get(), Kroma_Helper::CreateMatrix({5, 5}, brush.Size, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inside = x < 10 && y < 10;
            EXPECT_EQ(canvas->GetPixel32(x, y), inside ? Color32(255, 255, 255, 255) : Color32(0, 0, 0, 0))
                << x << "," << y;
        }
    ASSERT_EQ(log.pre.size(), 1u);
    EXPECT_EQ(log.pre[0], Kroma_Rect(0, 10, 0, 10));
    EXPECT_EQ(log.post, log.pre);
}

TEST(Kroma_Brush, StampWithoutAreaDrawsAndReportsNothing) {
    auto canvas = Canvas(16, 16, {10, 20, 30, 40});
    const auto before = canvas->GetRawTextureData();
    Kroma_Brush brush;
    brush.Size = {0, 10};
    PaintLog log;
    for (float angle : {0.0f, 0.3f}) {
        brush.Paint(canvas.get(), Kroma_Helper::CreateMatrix({8, 8}, brush.Size, angle));
        // Turned, the line's box reaches pixel (0, 0), which a singular inverse would otherwise paint.
        brush.Paint(canvas.get(), Kroma_Helper::CreateMatrix({1, 1}, brush.Size, angle));
    }
    EXPECT_EQ(canvas->GetRawTextureData(), before);
    EXPECT_TRUE(log.pre.empty());
    EXPECT_TRUE(log.post.empty());
}

TEST(Kroma_Brush, StampOffTheCanvasReportsAnEmptyClampedRect) {
    auto canvas = Canvas(16, 16, {10, 20, 30, 40});
    const auto before = canvas->GetRawTextureData();
    Kroma_Brush brush;
    PaintLog log;
    brush.Paint(canvas.get(), Kroma_Helper::CreateMatrix({100, -50}, brush.Size, 0));
    EXPECT_EQ(canvas->GetRawTextureData(), before);
    ASSERT_EQ(log.pre.size(), 1u);
    EXPECT_EQ(log.pre[0], Kroma_Rect(16, 16, 0, 0));
    EXPECT_FALSE(log.pre[0].IsSet());
    EXPECT_EQ(log.post.size(), 1u);
}

TEST(Kroma_Brush, NonWritableCanvasIsRefused) {
    Texture2D blocks(8, 8, TextureFormat::DXT5);
    Kroma_Brush brush;
    try {
        brush.Paint(&blocks, Kroma_Matrix::Scaling(8, 8));
        FAIL() << "expected Kroma_Exception";
    } catch (const Kroma_Exception& e) {
        EXPECT_STREQ(e.what(), "Trying to paint a non-writable texture");
    }
}

TEST(Kroma_Brush, StampFromInsideANotificationIsSkipped) {
    auto canvas = Canvas(8, 8, {0, 0, 0, 0});
    Kroma_Brush brush;
    Kroma_Brush inner;
    inner.Color = {1, 0, 0, 1};
    int id = Kroma_Brush::OnPrePaint.Add(
        [&](Texture2D* c, const Kroma_Rect&) { inner.Paint(c, Kroma_Matrix::Scaling(8, 8)); });
    LogCapture logs;
    brush.Paint(canvas.get(), Kroma_Matrix::Scaling(8, 8));
    Kroma_Brush::OnPrePaint.Remove(id);
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "inside another stamp"));
    EXPECT_EQ(canvas->GetPixel32(3, 3), Color32(255, 255, 255, 255));  // the outer stamp ran undisturbed
}

TEST(Kroma_Brush, EventHandlersMayRemoveThemselvesWhileRaised) {
    Kroma_Event<int> ev;
    std::vector<int> calls;
    int a = 0;
    a = ev.Add([&](int v) {
        calls.push_back(v);
        ev.Remove(a);
    });
    ev.Add([&](int v) { calls.push_back(v * 10); });
    ev.Invoke(1);
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 20}));
    EXPECT_EQ(ev.ListenerCount(), 1u);
}

// Each mode onto the pixel (51, 102, 153, 204) = (0.2, 0.4, 0.6, 0.8), covering a whole 4 x 4 canvas. Expected
// bytes were worked out in single precision, step by step as the formulas read, then stored the way the texture
// stores a channel (v * 255 + 0.5, truncated).
TEST(Kroma_Brush, BlendModesGiveTheseExactBytes) {
    struct Case {
        const char* name;
        Kroma_BlendMode mode;
        Color color;
        float opacity;
        Vector2 direction;
        Color32 old;
        Color32 expected;
    };
    const Color32 o{51, 102, 153, 204};
    const Color32 flat{128, 128, 255, 128};
    const Case cases[] = {
        {"alpha", Kroma_BlendMode::AlphaBlend, {1, 0, 0.5f, 0.5f}, 1, {}, o, {164, 45, 139, 230}},
        {"alpha half", Kroma_BlendMode::AlphaBlend, {1, 0, 0.5f, 0.5f}, 0.5f, {}, o, {111, 72, 146, 217}},
        {"alpha opaque", Kroma_BlendMode::AlphaBlend, {0.25f, 0.5f, 0.75f, 1}, 1, {}, o, {64, 128, 191, 255}},
        {"alpha clear paint", Kroma_BlendMode::AlphaBlend, {1, 0, 0, 0}, 1, {}, o, o},
        {"alpha no opacity", Kroma_BlendMode::AlphaBlend, {1, 0, 0, 1}, 0, {}, o, o},
        {"rgb", Kroma_BlendMode::AlphaBlendRgb, {1, 0, 0.5f, 0.5f}, 1, {}, o, {164, 45, 139, 204}},
        {"rgb half", Kroma_BlendMode::AlphaBlendRgb, {1, 0, 0.5f, 0.5f}, 0.5f, {}, o, {111, 72, 146, 204}},
        {"rgb on clear", Kroma_BlendMode::AlphaBlendRgb, {1, 0, 0, 1}, 1, {}, {51, 102, 153, 0}, {51, 102, 153, 0}},
        {"erase", Kroma_BlendMode::AlphaErase, {1, 1, 1, 1}, 1, {}, o, {51, 102, 153, 0}},
        {"erase quarter", Kroma_BlendMode::AlphaErase, {0, 0, 0, 0}, 0.25f, {}, o, {51, 102, 153, 140}},
        {"add", Kroma_BlendMode::AdditiveBlend, {0.1f, 0.2f, 0.3f, 0.4f}, 0.5f, {}, o, {77, 153, 230, 255}},
        {"subtract", Kroma_BlendMode::SubtractiveBlend, {0.1f, 0.2f, 0.3f, 0.4f}, 0.5f, {}, o, {26, 51, 77, 153}},
        {"subtract floors at 0", Kroma_BlendMode::SubtractiveBlend, {1, 1, 1, 1}, 1, {}, o, {0, 0, 0, 0}},
        {"replace half", Kroma_BlendMode::Replace, {1, 0, 0.5f, 1}, 0.5f, {}, o, {153, 51, 140, 166}},
        {"replace full", Kroma_BlendMode::Replace, {0.2f, 0.4f, 0.6f, 0.8f}, 1, {}, {0, 0, 0, 0}, o},
        {"normal", Kroma_BlendMode::NormalBlend, {}, 1, {0.5f, 0}, flat, {192, 128, 238, 192}},
        {"normal half", Kroma_BlendMode::NormalBlend, {}, 0.5f, {-0.6f, 1.2f}, flat, {90, 205, 222, 90}},
        {"normal off the disc", Kroma_BlendMode::NormalBlend, {}, 1, {2, 0}, flat, {255, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        auto canvas = Canvas(4, 4, c.old);
        Kroma_Brush brush;
        brush.Blend = c.mode;
        brush.Color = c.color;
        brush.Opacity = c.opacity;
        brush.Direction = c.direction;
        brush.Paint(canvas.get(), Kroma_Matrix::Scaling(4, 4));
        for (int i = 0; i < 16; ++i) {
            Color32 got = canvas->GetPixel32(i % 4, i / 4);
            EXPECT_EQ(got, c.expected) << c.name << " pixel " << i << ": " << int(got.r) << "," << int(got.g) << ","
                                       << int(got.b) << "," << int(got.a);
        }
    }
}

TEST(Kroma_Brush, ShapeAndDetailScaleThePaint) {
    // An alpha-only shape of 0.5 halves AlphaBlend's coverage; a detail tints by its colour, laid over the canvas.
    auto canvas = Canvas(4, 4, {0, 0, 0, 255});
    Kroma_Brush brush;
    brush.Color = {1, 1, 1, 1};
    brush.Shape = Texture2D::CreateSolid(2, 2, {1, 1, 1, 0.5f}, TextureFormat::Alpha8);
    brush.Detail = Texture2D::CreateSolid(2, 2, {1, 0, 1, 1});
    brush.Paint(canvas.get(), Kroma_Matrix::Scaling(4, 4));
    // shape alpha 128/255: k = (1, 0, 1, 0.50196); a = 1; r = k.a -> 128
    EXPECT_EQ(canvas->GetPixel32(1, 2), Color32(128, 0, 128, 255));

    // NormalBlend with a normal-map shape pushes by the shape's xy, ignoring the direction.
    auto normals = Canvas(4, 4, {128, 128, 255, 128});
    Kroma_Brush push;
    push.Blend = Kroma_BlendMode::NormalBlend;
    push.Direction = {-5, -5};
    push.Shape = Texture2D::CreateSolid(2, 2, {0.75f, 0.5f, 1, 1});
    push.Paint(normals.get(), Kroma_Matrix::Scaling(4, 4));
    EXPECT_GT(normals->GetPixel32(2, 2).r, 128);
    EXPECT_EQ(normals->GetPixel32(2, 2).r, normals->GetPixel32(2, 2).a);
}

TEST(Kroma_Brush, SampleRepeatWrapsKeepingTheDividendsSign) {
    auto t = std::make_shared<Texture2D>(4, 1);
    t->filterMode = FilterMode::Bilinear;
    for (int x = 0; x < 4; ++x) t->SetPixel32(x, 0, {uint8_t(x * 60), 0, 0, 255});
    EXPECT_EQ(Kroma_Brush::SampleRepeat(t.get(), 2.375f, 0.5f), t->GetPixelBilinear(0.375f, 0.5f));
    EXPECT_EQ(Kroma_Brush::SampleRepeat(t.get(), -0.625f, 0.5f), t->GetPixelBilinear(-0.625f, 0.5f));
    EXPECT_EQ(Kroma_Brush::SampleRepeat(t.get(), -1.625f, 0.5f), t->GetPixelBilinear(-0.625f, 0.5f));
    EXPECT_EQ(Kroma_Brush::SampleRepeat(nullptr, 0.3f, 0.3f), Color::White());
}

TEST(Kroma_Brush, FillListsAreCarriedNotFilled) {
    EXPECT_EQ(Kroma_Brush::curentxval, nullptr);
    ASSERT_NE(Kroma_Brush::valx, nullptr);
    ASSERT_NE(Kroma_Brush::valy, nullptr);
    ASSERT_NE(Kroma_Brush::yval, nullptr);
    auto mine = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 2});
    Kroma_Brush::CountFill(mine);
    EXPECT_EQ(Kroma_Brush::currentlist, mine);
    EXPECT_EQ(mine->size(), 2u);  // nothing counts into it
    Kroma_Brush::valx->push_back(3);
    Kroma_Brush::valy->push_back(4);
    Kroma_Brush::onreset();
    EXPECT_TRUE(Kroma_Brush::valx->empty());
    EXPECT_TRUE(Kroma_Brush::valy->empty());
}

// ---- the row walk against the plain walk ----

namespace {

// The stamp exactly as written out: column by column, the inverse applied to each pixel, the texture's own
// accessors, the same blend arithmetic.
void PlainStamp(Texture2D& canvas, const Kroma_Brush& b, const Kroma_Matrix& m) {
    const int W = canvas.width(), H = canvas.height();
    Vector2 c0 = m.MultiplyPoint(0, 0), c1 = m.MultiplyPoint(1, 0), c2 = m.MultiplyPoint(1, 1), c3 = m.MultiplyPoint(0, 1);
    float minX = std::min(std::min(c0.x, c1.x), std::min(c2.x, c3.x)), maxX = std::max(std::max(c0.x, c1.x), std::max(c2.x, c3.x));
    float minY = std::min(std::min(c0.y, c1.y), std::min(c2.y, c3.y)), maxY = std::max(std::max(c0.y, c1.y), std::max(c2.y, c3.y));
    if (!(maxX > minX) || !(maxY > minY) || m.Determinant() == 0) return;
    auto clampi = [](float v, int hi) { return v <= 0 ? 0 : (v >= hi ? hi : int(v)); };
    int x0 = clampi(std::floor(minX), W), x1 = clampi(std::ceil(maxX), W);
    int y0 = clampi(std::floor(minY), H), y1 = clampi(std::ceil(maxY), H);
    Kroma_Matrix inv = m.Inverse();
    Color c = b.Color;
    c.a = c.a * b.Opacity;
    float kx = Kroma_Helper::Reciprocal(b.DetailScale.x * W), ky = Kroma_Helper::Reciprocal(b.DetailScale.y * H);
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y) {
            Vector2 uv = inv.MultiplyPoint(float(x), float(y));
            if (!(uv.x >= 0 && uv.x < 1 && uv.y >= 0 && uv.y < 1)) continue;
            Color o = canvas.GetPixel(x, y);
            bool hs = b.Shape != nullptr, hd = b.Detail != nullptr;
            Color S = hs ? b.Shape->GetPixelBilinear(uv.x, uv.y) : Color::White();
            Color D = hd ? Kroma_Brush::SampleRepeat(b.Detail.get(), kx * x, ky * y) : Color::White();
            Color k = c;
            if (hs) k = k * S;
            if (hd) k = k * D;
            Color n = o;
            switch (b.Blend) {
                case Kroma_BlendMode::AlphaBlend: n = Kroma_Blend::AlphaBlend::Blend(o, k); break;
                case Kroma_BlendMode::AlphaBlendRgb: n = Kroma_Blend::AlphaBlendRGB::Blend(o, k); break;
                case Kroma_BlendMode::AlphaErase: {
                    float e = b.Opacity;
                    if (hs) e = e * S.a;
                    if (hd) e = e * D.a;
                    n = {o.r, o.g, o.b, o.a - e};
                    break;
                }
                case Kroma_BlendMode::AdditiveBlend: n = o + k; break;
                case Kroma_BlendMode::SubtractiveBlend: n = o - k; break;
                case Kroma_BlendMode::Replace: {
                    float t = b.Opacity;
                    if (hs) t = t * S.a;
                    t = MathUtil::Clamp01(t);
                    Color target = hd ? c * D : c;
                    n = o + (target - o) * t;
                    break;
                }
                case Kroma_BlendMode::NormalBlend: {
                    using NB = Kroma_Blend::NormalBlend;
                    Vector3 xy = NB::ColorToNormalXY(o);
                    if (!hs || b.Shape->format() == TextureFormat::Alpha8) {
                        float w = hs ? b.Opacity * S.a : b.Opacity;
                        Vector3 d(b.Direction);
                        if (hd) d = NB::CombineNormalsXY(d, NB::ColorToNormalXY(D));
                        xy = NB::CombineNormalsXY(xy, d, w);
                    } else {
                        Vector3 d = NB::ColorToNormalXY(S);
                        if (hd) d = NB::CombineNormalsXY(d, NB::ColorToNormalXY(D));
                        xy = NB::CombineNormalsXY(xy, d, b.Opacity);
                    }
                    n = NB::NormalToColor(NB::ComputeZ(xy).Normalized());
                    break;
                }
            }
            canvas.SetPixel(x, y, n);
        }
}

std::shared_ptr<Texture2D> RandomTexture(std::mt19937& rng, int w, int h, TextureFormat f) {
    auto t = std::make_shared<Texture2D>(w, h, f);
    std::vector<uint8_t> bytes(TextureDataSize(w, h, f));
    std::uniform_int_distribution<int> byte(0, 255), coin(0, 3);
    // Runs of repeated pixels, as on a real canvas, next to noise.
    const size_t bpp = static_cast<size_t>(BytesPerPixel(f));
    for (size_t i = 0; i < bytes.size(); i += bpp) {
        bool repeat = i >= bpp && coin(rng) != 0;
        for (size_t k = 0; k < bpp; ++k) bytes[i + k] = repeat ? bytes[i + k - bpp] : uint8_t(byte(rng));
    }
    t->LoadRawTextureData(bytes);
    return t;
}

}  // namespace

TEST(Kroma_Brush, RowWalkMatchesThePlainWalkByteForByte) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0, 1), pos(-20, 84), size(0.3f, 70), angle(-7, 7), wide(-3, 3);
    const TextureFormat formats[] = {TextureFormat::RGBA32, TextureFormat::BGRA32, TextureFormat::ARGB32,
                                     TextureFormat::RGB24, TextureFormat::Alpha8};
    auto shapeMask = RandomTexture(rng, 8, 8, TextureFormat::Alpha8);
    auto shapeRgba = RandomTexture(rng, 5, 7, TextureFormat::RGBA32);
    auto detail = RandomTexture(rng, 6, 3, TextureFormat::RGBA32);
    int cases = 0;
    for (TextureFormat format : formats)
        for (int mode = 0; mode < 7; ++mode)
            for (int variant = 0; variant < 24; ++variant) {
                auto canvas = RandomTexture(rng, 64, 48, format);
                auto expected = std::make_shared<Texture2D>(*canvas);
                Kroma_Brush b;
                b.Blend = static_cast<Kroma_BlendMode>(mode);
                b.Color = {unit(rng) * 1.2f, unit(rng), unit(rng), unit(rng) * 1.1f - 0.05f};
                b.Opacity = variant % 5 == 0 ? 1.0f : unit(rng) * 1.2f;
                b.Direction = {wide(rng) * 0.3f, wide(rng) * 0.3f};
                b.Shape = variant % 3 == 1 ? shapeMask : (variant % 3 == 2 ? shapeRgba : nullptr);
                b.Detail = variant % 4 == 3 ? detail : nullptr;
                b.DetailScale = {unit(rng) + 0.05f, unit(rng) + 0.05f};
                Kroma_Matrix m;
                if (variant % 6 == 5) {  // sheared, any orientation
                    m.m00 = wide(rng) * 20;
                    m.m01 = wide(rng) * 20;
                    m.m10 = wide(rng) * 20;
                    m.m11 = wide(rng) * 20;
                    m.m02 = pos(rng);
                    m.m12 = pos(rng);
                    m.m22 = 1;
                } else {
                    float ang = variant % 6 == 0 ? 0.0f : angle(rng);
                    m = Kroma_Helper::CreateMatrix({std::round(pos(rng)), pos(rng)}, {size(rng), size(rng)}, ang);
                }
                b.Paint(canvas.get(), m);
                PlainStamp(*expected, b, m);
                ASSERT_EQ(canvas->GetRawTextureData(), expected->GetRawTextureData())
                    << "format " << TextureFormatName(format) << " mode " << mode << " variant " << variant;
                ++cases;
            }
    EXPECT_EQ(cases, 5 * 7 * 24);
}

TEST(Kroma_Brush, ShapeThatIsTheCanvasKeepsColumnOrder) {
    // Reading the canvas as its own shape makes order visible: later pixels see earlier writes.
    std::mt19937 rng(7);
    auto canvas = RandomTexture(rng, 16, 16, TextureFormat::RGBA32);
    auto expected = std::make_shared<Texture2D>(*canvas);
    Kroma_Brush b;
    b.Blend = Kroma_BlendMode::AdditiveBlend;
    b.Color = {0.3f, 0.1f, 0.2f, 0.5f};
    b.Shape = canvas;
    b.Paint(canvas.get(), Kroma_Helper::CreateMatrix({8, 8}, {12, 12}, 0.4f));
    Kroma_Brush ref = b;
    ref.Shape = expected;  // the plain walk reads its own copy as it writes it
    PlainStamp(*expected, ref, Kroma_Helper::CreateMatrix({8, 8}, {12, 12}, 0.4f));
    EXPECT_EQ(canvas->GetRawTextureData(), expected->GetRawTextureData());
}

TEST(Kroma_Brush, StampMovesTheCanvasRevision) {
    auto canvas = Canvas(8, 8, {0, 0, 0, 0});
    const uint64_t before = canvas->revision();
    Kroma_Brush b;
    b.Paint(canvas.get(), Kroma_Matrix::Scaling(8, 8));
    EXPECT_NE(canvas->revision(), before);
}

// Solid paint goes through vector lanes, eight or four pixels at a time, each lane redoing the scalar rounding.
// A 256 x 256 canvas holds every (channel, alpha) byte pair in each channel, so every value the lanes can meet
// is compared with the plain walk, for both lane widths, every 4-byte layout and paints that push the rounding
// and clamping (over 1, below 0, huge, NaN).
TEST(Kroma_Brush, SolidPaintMatchesThePlainWalkOnEveryBytePair) {
    const TextureFormat formats[] = {TextureFormat::RGBA32, TextureFormat::BGRA32, TextureFormat::ARGB32};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Paint {
        Color color;
        float opacity;
    };
    const Paint paints[] = {{{0.9f, 0.1f, 0.3f, 0.6f}, 0.8f}, {{1.0f, 0.0f, 0.5f, 1.0f}, 1.0f},
                            {{1.7f, -0.4f, 0.25f, 0.3f}, 1.3f}, {{0.2f, 0.7f, 1e30f, 0.001f}, 0.5f},
                            {{nan, 0.5f, 0.5f, 0.5f}, 0.5f},    {{0.5f, 0.5f, 0.5f, 0.75f}, nan}};
    Kroma_Matrix m;  // the unit square onto the whole canvas
    m.m00 = 256;
    m.m11 = 256;
    m.m22 = 1;
    std::vector<uint8_t> bytes(256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &bytes[(size_t(y) * 256 + size_t(x)) * 4];
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + 85 * y), p[3] = uint8_t(255 - x);
        }
    for (bool wide : {true, false}) {
        kroma_walk::SetWideSolidEnabled(wide);
        for (TextureFormat format : formats)
            for (int mode = 0; mode < 7; ++mode)
                for (const Paint& paint : paints) {
                    auto canvas = std::make_shared<Texture2D>(256, 256, format);
                    canvas->LoadRawTextureData(bytes);
                    auto expected = std::make_shared<Texture2D>(*canvas);
                    Kroma_Brush b;
                    b.Blend = static_cast<Kroma_BlendMode>(mode);
                    b.Color = paint.color;
                    b.Opacity = paint.opacity;
                    b.Paint(canvas.get(), m);
                    PlainStamp(*expected, b, m);
                    ASSERT_EQ(canvas->GetRawTextureData(), expected->GetRawTextureData())
                        << "wide " << wide << " format " << TextureFormatName(format) << " mode " << mode
                        << " colour " << paint.color.r << " " << paint.color.g << " " << paint.color.b << " "
                        << paint.color.a << " opacity " << paint.opacity;
                }
    }
    kroma_walk::SetWideSolidEnabled(true);
}

// The ways a shaped stamp can be painted: sixteen or eight pixels a block, or pixel by pixel. Each test below runs
// on every one this processor has and skips, naming it, any it lacks.
struct ShapedPath {
    const char* name;
    int lanes;  // 0: the per-pixel walk
};

void PrintTo(const ShapedPath& path, std::ostream* os) { *os << path.name; }

class Kroma_BrushShapedPath : public ::testing::TestWithParam<ShapedPath> {
protected:
    void SetUp() override {
        const ShapedPath& path = GetParam();
        if (path.lanes != 0 && (!kroma_walk::WideSolidAvailable() || !kroma_walk::ShapedLanesSupported(path.lanes)))
            GTEST_SKIP() << "this processor has no " << path.name << " form";
        kroma_walk::SetWideSolidEnabled(path.lanes != 0);
        kroma_walk::ForceShapedLanes(path.lanes);
        if (path.lanes != 0) {
            ASSERT_EQ(kroma_walk::ShapedLanes(), path.lanes);
        }
    }
    void TearDown() override {
        kroma_walk::SetWideSolidEnabled(true);
        kroma_walk::ForceShapedLanes(0);
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, Kroma_BrushShapedPath,
                         ::testing::Values(ShapedPath{"sixteen-lane", 16}, ShapedPath{"eight-lane", 8},
                                           ShapedPath{"per-pixel", 0}),
                         [](const ::testing::TestParamInfo<ShapedPath>& info) {
                             return std::string(info.param.lanes == 16  ? "Lanes16"
                                                : info.param.lanes == 8 ? "Lanes8"
                                                                        : "PerPixel");
                         });

// Shaped stamps on 4-byte canvases go a block of pixels at a time, gathering the shape's texels. They must give
// the plain walk's bytes for every shape layout the fast forms read, for shapes of fewer than four texels' worth
// of words and single rows or columns (where both wrap neighbours are the same texel), in both wrap modes, and for
// paints past the clamps; the per-pixel path on the same cases shows the comparison itself is sound. Stamps of
// random size and place give runs that start and end anywhere in a block.
TEST_P(Kroma_BrushShapedPath, ShapedStampsMatchThePlainWalkByteForByte) {
    struct ShapeCase {
        int w, h;
        TextureFormat format;
        TextureWrapMode wrap;
    };
    const ShapeCase shapes[] = {
        {64, 64, TextureFormat::Alpha8, TextureWrapMode::Clamp}, {9, 5, TextureFormat::Alpha8, TextureWrapMode::Repeat},
        {2, 2, TextureFormat::Alpha8, TextureWrapMode::Repeat},  {1, 4, TextureFormat::Alpha8, TextureWrapMode::Clamp},
        {3, 1, TextureFormat::Alpha8, TextureWrapMode::Repeat},  {7, 6, TextureFormat::RGBA32, TextureWrapMode::Repeat},
        {1, 1, TextureFormat::RGBA32, TextureWrapMode::Clamp},   {5, 3, TextureFormat::BGRA32, TextureWrapMode::Clamp},
        {4, 9, TextureFormat::ARGB32, TextureWrapMode::Repeat},  {6, 6, TextureFormat::RGB24, TextureWrapMode::Repeat},
    };
    const TextureFormat canvases[] = {TextureFormat::RGBA32, TextureFormat::BGRA32, TextureFormat::ARGB32};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Paint {
        Color color;
        float opacity;
    };
    const Paint paints[] = {{{0.9f, 0.1f, 0.3f, 0.6f}, 0.8f}, {{1.7f, -0.4f, 0.25f, 1.3f}, 1.4f},
                            {{0.2f, 0.7f, 1e30f, 0.001f}, -0.5f}, {{0.5f, 0.5f, 0.5f, 0.75f}, nan}};
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-10, 74), size(0.5f, 90), angle(-4, 4);
    for (const ShapeCase& sc : shapes)
        for (TextureFormat format : canvases)
            for (int mode = 0; mode < 7; ++mode)
                for (int variant = 0; variant < 8; ++variant) {
                    auto shape = RandomTexture(rng, sc.w, sc.h, sc.format);
                    shape->wrapMode = sc.wrap;
                    auto canvas = RandomTexture(rng, 64, 48, format);
                    auto expected = std::make_shared<Texture2D>(*canvas);
                    const Paint& paint = paints[variant % 4];
                    Kroma_Brush b;
                    b.Blend = static_cast<Kroma_BlendMode>(mode);
                    b.Color = paint.color;
                    b.Opacity = paint.opacity;
                    b.Shape = shape;
                    // Upright and unscaled, stretched, then turned: the shape's texels step by one, by less
                    // or more, and along both axes at once.
                    const float ang = variant < 2 ? 0.0f : angle(rng);
                    const Vector2 extent = variant == 0 ? Vector2{64, 64} : Vector2{size(rng), size(rng)};
                    const Kroma_Matrix m = Kroma_Helper::CreateMatrix({pos(rng), pos(rng)}, extent, ang);
                    b.Paint(canvas.get(), m);
                    PlainStamp(*expected, b, m);
                    ASSERT_EQ(canvas->GetRawTextureData(), expected->GetRawTextureData())
                        << GetParam().name << " shape " << sc.w << "x" << sc.h << " "
                        << TextureFormatName(sc.format) << " canvas " << TextureFormatName(format) << " mode "
                        << mode << " variant " << variant;
                }
}

// A random canvas rarely gives a block that repeats the one before, so the shortcut that hands such a block the
// last block's answer seldom runs there. Here it runs on most blocks: a flat canvas, partly painted over already,
// under shapes with plateaus (whole blocks of equal samples) that step to other levels and to nothing, upright,
// stretched and turned.
TEST_P(Kroma_BrushShapedPath, ShapedStampsOnFlatCanvasesMatchThePlainWalk) {
    auto plateaus = [](int w, int h, TextureFormat format) {
        auto shape = std::make_shared<Texture2D>(w, h, format);
        std::vector<Color32> px(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t level = (x / 8 + y / 8) % 3 == 0 ? 0 : ((x / 8 + y / 8) % 3 == 1 ? 255 : 96);
                px[size_t(y) * size_t(w) + size_t(x)] = {uint8_t(255 - level / 2), 200, level, level};
            }
        shape->SetPixels32(px);
        shape->wrapMode = TextureWrapMode::Clamp;
        return shape;
    };
    const std::shared_ptr<Texture2D> shapes[] = {plateaus(64, 64, TextureFormat::Alpha8),
                                                 plateaus(48, 40, TextureFormat::RGBA32)};
    const Kroma_Matrix placements[] = {
        Kroma_Helper::CreateMatrix({40, 30}, {64, 64}, 0.0f), Kroma_Helper::CreateMatrix({37.5f, 29}, {70, 52}, 0.0f),
        Kroma_Helper::CreateMatrix({41, 33}, {60, 58}, 0.5f)};
    for (const auto& shape : shapes)
        for (int mode = 0; mode < 7; ++mode)
            for (size_t place = 0; place < std::size(placements); ++place) {
                auto canvas = Canvas(96, 72, {200, 180, 160, 255});
                // A second level on part of the canvas, so runs of equal pixels change mid-row.
                for (int y = 20; y < 50; ++y)
                    for (int x = 44; x < 96; ++x) canvas->SetPixel(x, y, Color{0.2f, 0.4f, 0.6f, 0.5f});
                canvas->Apply();
                auto expected = std::make_shared<Texture2D>(*canvas);
                Kroma_Brush b;
                b.Blend = static_cast<Kroma_BlendMode>(mode);
                b.Color = {0.9f, 0.1f, 0.3f, 0.6f};
                b.Opacity = 0.8f;
                b.Shape = shape;
                b.Paint(canvas.get(), placements[place]);
                PlainStamp(*expected, b, placements[place]);
                ASSERT_EQ(canvas->GetRawTextureData(), expected->GetRawTextureData())
                    << GetParam().name << " shape " << TextureFormatName(shape->format()) << " mode " << mode
                    << " placement " << place;
            }
}

// Replace under a shape's solid middle (samples of exactly 1) takes the solid paint's integer fit, on noise where
// no memo helps, and keeps the float lanes where the paint has no fit (a huge channel) or needs the clamps.
TEST_P(Kroma_BrushShapedPath, ReplaceUnderASolidMiddleMatchesThePlainWalk) {
    auto disc = std::make_shared<Texture2D>(64, 64, TextureFormat::Alpha8);
    std::vector<uint8_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::hypot((x + 0.5f - 32) / 32, (y + 0.5f - 32) / 32);
            texels[size_t(y) * 64 + size_t(x)] = uint8_t(255.0f * std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f));
        }
    disc->LoadRawTextureData(texels);
    disc->wrapMode = TextureWrapMode::Clamp;
    struct Case {
        Color color;
        float opacity;
    };
    const Case paints[] = {{{0.9f, 0.1f, 0.3f, 0.6f}, 0.8f}, {{1.7f, -0.4f, 0.25f, 1.3f}, 1.4f},
                           {{0.2f, 0.7f, 1e30f, 0.001f}, 0.5f}, {{0.5f, 0.5f, 0.5f, 0.75f}, 1.0f}};
    const Kroma_Matrix placements[] = {Kroma_Helper::CreateMatrix({40, 32}, {64, 64}, 0.0f),
                                       Kroma_Helper::CreateMatrix({37.5f, 29}, {90, 70}, 0.0f),
                                       Kroma_Helper::CreateMatrix({41, 33}, {60, 58}, 0.5f)};
    std::mt19937 rng(11);
    for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::BGRA32, TextureFormat::ARGB32})
        for (const Case& paint : paints)
            for (size_t place = 0; place < std::size(placements); ++place) {
                auto canvas = RandomTexture(rng, 96, 72, format);
                auto expected = std::make_shared<Texture2D>(*canvas);
                Kroma_Brush b;
                b.Blend = Kroma_BlendMode::Replace;
                b.Color = paint.color;
                b.Opacity = paint.opacity;
                b.Shape = disc;
                b.Paint(canvas.get(), placements[place]);
                PlainStamp(*expected, b, placements[place]);
                ASSERT_EQ(canvas->GetRawTextureData(), expected->GetRawTextureData())
                    << GetParam().name << " canvas " << TextureFormatName(format) << " opacity " << paint.opacity
                    << " placement " << place;
            }
}

// Turned stamps read a small Alpha8 shape through a table of its texels kept from one stamp to the next. The
// table must follow the shape: the same texture with new bytes or another wrap mode, and a second shape of the
// same size, are each painted as the plain walk paints them; a shape too large for the table is gathered.
TEST_P(Kroma_BrushShapedPath, TurnedShapedStampsFollowTheShapeAsItIsNow) {
    std::mt19937 rng(5);
    auto shape = RandomTexture(rng, 16, 16, TextureFormat::Alpha8);
    auto twin = RandomTexture(rng, 16, 16, TextureFormat::Alpha8);
    auto large = RandomTexture(rng, 130, 129, TextureFormat::Alpha8);
    const Kroma_Matrix m = Kroma_Helper::CreateMatrix({31.3f, 22.7f}, {40, 34}, 0.7f);
    struct Step {
        const char* what;
        std::function<void()> change;
        std::shared_ptr<Texture2D> use;
    };
    const Step steps[] = {
        {"first stamp", [] {}, shape},
        {"same shape again", [] {}, shape},
        {"new bytes", [&] { shape->LoadRawTextureData(RandomTexture(rng, 16, 16, TextureFormat::Alpha8)->GetRawTextureData()); }, shape},
        {"wrap mode", [&] { shape->wrapMode = TextureWrapMode::Clamp; }, shape},
        {"another shape", [] {}, twin},
        {"too large for the table", [] {}, large},
        {"back to the first", [] {}, shape},
    };
    for (const Step& step : steps) {
        step.change();
        auto canvas = RandomTexture(rng, 64, 48, TextureFormat::RGBA32);
        auto expected = std::make_shared<Texture2D>(*canvas);
        Kroma_Brush b;
        b.Color = {0.9f, 0.1f, 0.3f, 0.6f};
        b.Opacity = 0.8f;
        b.Shape = step.use;
        b.Paint(canvas.get(), m);
        PlainStamp(*expected, b, m);
        ASSERT_EQ(canvas->GetRawTextureData(), expected->GetRawTextureData()) << GetParam().name << ": " << step.what;
    }
}

// Upright stamps keep a shape's filtered rows for the next stamp whose columns are the same. What they keep must
// follow the shape: a stamp moved by whole pixels or through a twin of the shape may reuse the rows, while new bytes
// in the same texture, another wrap mode, a shape made where a freed one was, another layout of the same size, or
// other columns must not; a tall shape under a wide stamp outgrows the rows kept and starts again part way through,
// and a shape too large to keep a copy of is read afresh every stamp.
TEST_P(Kroma_BrushShapedPath, UprightShapedStampsFollowTheShapeAsItIsNow) {
    std::mt19937 rng(8);
    auto shape = RandomTexture(rng, 64, 64, TextureFormat::Alpha8);
    shape->wrapMode = TextureWrapMode::Clamp;
    std::shared_ptr<Texture2D> twin, use = shape;
    const Kroma_Matrix at = Kroma_Helper::CreateMatrix({40, 33}, {64, 64}, 0.0f);
    const Kroma_Matrix moved = Kroma_Helper::CreateMatrix({45, 30}, {64, 64}, 0.0f);
    const Kroma_Matrix stretched = Kroma_Helper::CreateMatrix({38.5f, 31}, {70, 52}, 0.0f);
    const Kroma_Matrix wide = Kroma_Helper::CreateMatrix({550, 75}, {1100, 150}, 0.0f);
    const Kroma_Matrix large = Kroma_Helper::CreateMatrix({130.5f, 129}, {250, 240}, 0.0f);
    struct Step {
        const char* what;
        std::function<void()> change;
        const Kroma_Matrix& m;
        int canvasW = 96, canvasH = 72;
    };
    const Step steps[] = {
        {"first stamp", [] {}, at},
        {"same stamp again", [] {}, at},
        {"moved by whole pixels", [] {}, moved},
        {"new bytes", [&] { shape->LoadRawTextureData(RandomTexture(rng, 64, 64, TextureFormat::Alpha8)->GetRawTextureData()); }, moved},
        {"a twin of the shape", [&] { use = twin = std::make_shared<Texture2D>(*shape); }, moved},
        {"a new shape where a freed one was", [&] {
             use = twin = nullptr;
             use = twin = RandomTexture(rng, 64, 64, TextureFormat::Alpha8);
             twin->wrapMode = TextureWrapMode::Clamp;
         }, moved},
        {"wrap mode", [&] { use = shape; shape->wrapMode = TextureWrapMode::Repeat; }, moved},
        {"another layout of the same size", [&] { use = RandomTexture(rng, 64, 64, TextureFormat::RGBA32); }, moved},
        {"stretched", [&] { use = shape; }, stretched},
        {"stretched again", [] {}, stretched},
        {"a tall shape under a wide stamp", [&] { use = RandomTexture(rng, 4, 400, TextureFormat::RGBA32); }, wide, 1100, 150},
        {"and again", [] {}, wide, 1100, 150},
        {"a shape too large to keep", [&] { use = RandomTexture(rng, 260, 260, TextureFormat::Alpha8); }, large, 260, 260},
        {"and again", [] {}, large, 260, 260},
        {"back to the first", [&] { use = shape; }, at},
    };
    int n = 0;
    for (const Step& step : steps) {
        step.change();
        auto canvas = RandomTexture(rng, step.canvasW, step.canvasH, TextureFormat::RGBA32);
        auto expected = std::make_shared<Texture2D>(*canvas);
        Kroma_Brush b;
        b.Blend = n++ % 2 == 0 ? Kroma_BlendMode::AlphaBlend : Kroma_BlendMode::Replace;
        b.Color = {0.9f, 0.1f, 0.3f, 0.6f};
        b.Opacity = 0.8f;
        b.Shape = use;
        b.Paint(canvas.get(), step.m);
        PlainStamp(*expected, b, step.m);
        ASSERT_EQ(canvas->GetRawTextureData(), expected->GetRawTextureData()) << GetParam().name << ": " << step.what;
    }
}

// The eight-pixel form writes tame results with one fused multiply-add, v * 255 + 0.5, where the byte rule rounds
// the product and the sum apart. Both land within two units in the last place of the exact value, so they can
// only truncate differently where it is that close to a whole number: around each (n - 0.5) / 255. Every float
// in a wide window round each of those must agree.
TEST(Kroma_Brush, FusedScaleTruncatesLikeTheTwoRoundings) {
    int checked = 0, differ = 0;
    for (int n = 1; n <= 260; ++n) {
        float q = (static_cast<float>(n) - 0.5f) / 255.0f;
        for (int k = 0; k < 4096; ++k) q = std::nextafter(q, 0.0f);
        for (int k = 0; k < 8192; ++k, q = std::nextafter(q, 2.0f)) {
            volatile float product = q * 255.0f;
            volatile float sum = product + 0.5f;
            if (static_cast<int>(sum) != static_cast<int>(std::fma(q, 255.0f, 0.5f))) ++differ;
            ++checked;
        }
    }
    EXPECT_EQ(differ, 0) << "of " << checked;
}
