#pragma once
// Private to the painting package: the pixel walk shared by the blend routines.
//
// A stamp touches pixel (x, y) when the inverse matrix maps it into [0, 1)^2. Each coordinate is the float
// expression (m00*x + m01*y) + m02, and every rounding step in it is monotonic in x, so along a row the touched
// pixels form one run. The walk finds that run's ends with the very same expression, then works through the row
// in memory order on the raw 8-bit pixels. Every pixel is written at most once and reads only itself, so the
// order can't change a result, except when the shape or detail is the canvas itself: that case keeps the
// column-by-column order and the per-pixel test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Helper.h"
#include "painting/Kroma_SolidRun.h"
#include "platform/assets/Texture2D.h"

namespace lip::kroma_walk {

// The texture layer's channel encoding, repeated here because the walk writes the bytes itself.
inline uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
inline float ToFloat(uint8_t b) { return texture_detail::ByteToFloat[b]; }

// Byte layouts of the writable formats. Channels a format lacks read as 1 and are dropped on write.
struct PxRGBA32 {
    static constexpr size_t Bpp = 4;
    static constexpr int ShiftR = 0, ShiftG = 8, ShiftB = 16, ShiftA = 24;
    static uint32_t Read(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
    static void Write(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
    static Color Decode(const uint8_t* p) { return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3])}; }
    static void Encode(uint8_t* p, Color c) { p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); p[3] = ToByte(c.a); }
};
struct PxBGRA32 {
    static constexpr size_t Bpp = 4;
    static constexpr int ShiftR = 16, ShiftG = 8, ShiftB = 0, ShiftA = 24;
    static uint32_t Read(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
    static void Write(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
    static Color Decode(const uint8_t* p) { return {ToFloat(p[2]), ToFloat(p[1]), ToFloat(p[0]), ToFloat(p[3])}; }
    static void Encode(uint8_t* p, Color c) { p[0] = ToByte(c.b); p[1] = ToByte(c.g); p[2] = ToByte(c.r); p[3] = ToByte(c.a); }
};
struct PxARGB32 {
    static constexpr size_t Bpp = 4;
    static constexpr int ShiftR = 8, ShiftG = 16, ShiftB = 24, ShiftA = 0;
    static uint32_t Read(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
    static void Write(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
    static Color Decode(const uint8_t* p) { return {ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3]), ToFloat(p[0])}; }
    static void Encode(uint8_t* p, Color c) { p[0] = ToByte(c.a); p[1] = ToByte(c.r); p[2] = ToByte(c.g); p[3] = ToByte(c.b); }
};
struct PxRGB24 {
    static constexpr size_t Bpp = 3;
    static uint32_t Read(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
    static void Write(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); }
    static Color Decode(const uint8_t* p) { return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), 1.0f}; }
    static void Encode(uint8_t* p, Color c) { p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); }
};
struct PxAlpha8 {
    static constexpr size_t Bpp = 1;
    static uint32_t Read(const uint8_t* p) { return p[0]; }
    static void Write(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); }
    static Color Decode(const uint8_t* p) { return {1.0f, 1.0f, 1.0f, ToFloat(p[0])}; }
    static void Encode(uint8_t* p, Color c) { p[0] = ToByte(c.a); }
};


// Four pixels at once for solid paint on 4-byte canvases. Every lane does the scalar code's IEEE operations in
// the scalar code's order (SSE arithmetic rounds exactly like scalar float math), so the bytes come out the
// same; the byte-for-byte test against the plain walk holds this in place.
struct NoVector {};

#if defined(__SSE2__)
struct V4 {
    __m128 v;
};
inline V4 operator+(V4 a, V4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline V4 operator-(V4 a, V4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline V4 operator*(V4 a, V4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline V4 operator/(V4 a, V4 b) { return {_mm_div_ps(a.v, b.v)}; }
inline V4 Splat(float f) { return {_mm_set1_ps(f)}; }
// mask ? a : b, with mask from a comparison
inline V4 Select(__m128 mask, V4 a, V4 b) { return {_mm_or_ps(_mm_and_ps(mask, a.v), _mm_andnot_ps(mask, b.v))}; }

// The channel bytes of four pixels through the texture layer's own byte-to-float table.
template <int Shift>
inline V4 DecodeLane(const uint8_t* p) {
    constexpr int k = Shift / 8;
    return {_mm_setr_ps(ToFloat(p[k]), ToFloat(p[4 + k]), ToFloat(p[8 + k]), ToFloat(p[12 + k]))};
}
// ToByte on four lanes: NaN and v <= 0 give 0, v >= 1 gives 255, else v * 255 + 0.5 truncated.
template <int Shift>
inline __m128i EncodeLane(V4 v) {
    __m128i t = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v.v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(v.v, _mm_setzero_ps()));
    __m128i full = _mm_castps_si128(_mm_cmpge_ps(v.v, _mm_set1_ps(1.0f)));
    t = _mm_and_si128(t, positive);
    t = _mm_or_si128(_mm_andnot_si128(full, t), _mm_and_si128(full, _mm_set1_epi32(255)));
    return _mm_slli_epi32(t, Shift);
}

template <class Px, class VF>
inline void Vector4(uint8_t* p, const VF& vf) {
    V4 r = DecodeLane<Px::ShiftR>(p), g = DecodeLane<Px::ShiftG>(p), b = DecodeLane<Px::ShiftB>(p),
       a = DecodeLane<Px::ShiftA>(p);
    vf(r, g, b, a);
    __m128i out = _mm_or_si128(_mm_or_si128(EncodeLane<Px::ShiftR>(r), EncodeLane<Px::ShiftG>(g)),
                               _mm_or_si128(EncodeLane<Px::ShiftB>(b), EncodeLane<Px::ShiftA>(a)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
}
#endif

// First x in [lo, hi] where pred holds (hi when nowhere), for a pred that is false up to some x and true after.
// The guess comes from solving the line in double; the exact float test then settles the last pixel or two.
template <class Pred>
inline int FirstTrue(int lo, int hi, double guess, Pred pred) {
    int g = lo;
    if (std::isfinite(guess)) {
        double c = std::ceil(guess);
        g = c <= double(lo) ? lo : (c >= double(hi) ? hi : static_cast<int>(c));
    }
    while (g > lo && pred(g - 1)) --g;
    while (g < hi && !pred(g)) ++g;
    return g;
}

// Narrows [x0, x1) to the x where 0 <= (a*x + b) + c < 1, the expression the stamp's inside test evaluates.
// invA is 1 / a in double, taken once per stamp: it only steers the guess.
inline void NarrowSpan(float a, double invA, float b, float c, int& x0, int& x1) {
    if (x0 >= x1) return;
    auto f = [a, b, c](int x) { return a * static_cast<float>(x) + b + c; };
    if (!(a > 0.0f) && !(a < 0.0f)) {  // 0 or NaN: the same value along the whole row
        float v = f(x0);
        if (!(v >= 0.0f && v < 1.0f)) x1 = x0;
        return;
    }
    const double base = double(b) + double(c);
    const double at0 = (0.0 - base) * invA, at1 = (1.0 - base) * invA;
    int lo, hi;
    if (a > 0.0f) {
        lo = FirstTrue(x0, x1, at0, [&](int x) { return f(x) >= 0.0f; });
        hi = FirstTrue(lo, x1, at1, [&](int x) { return !(f(x) < 1.0f); });
    } else {
        lo = FirstTrue(x0, x1, at1, [&](int x) { return f(x) < 1.0f; });
        hi = FirstTrue(lo, x1, at0, [&](int x) { return !(f(x) >= 0.0f); });
    }
    x0 = lo;
    x1 = hi;
}

// The working rectangle, kept inside the canvas even if someone edited it between stamp and walk.
inline Kroma_Rect ClampedRect(const Texture2D& canvas) {
    Kroma_Rect r = Kroma_Brush::rect;
    r.XMin = std::max(r.XMin, 0);
    r.YMin = std::max(r.YMin, 0);
    r.XMax = std::min(r.XMax, canvas.width());
    r.YMax = std::min(r.YMax, canvas.height());
    return r;
}

constexpr int PrefetchRows = 2;

// The shape's bytes for the eight-pixel shaped form, when it can read them: Alpha8 or a 4-byte layout. Other
// formats, compressed ones included, keep the sampler's own path and its warnings.
inline bool WideShape(const Texture2D& shape, ShapeBytes& out) {
    const auto& bytes = shape.GetRawTextureData();
    out.bytes = bytes.data();
    out.size = bytes.size();
    out.w = shape.width();
    out.h = shape.height();
    out.repeat = shape.wrapMode == TextureWrapMode::Repeat;
    switch (shape.format()) {
        case TextureFormat::Alpha8: out.alphaOnly = true; return bytes.size() >= 4;
        case TextureFormat::RGBA32: out.layout = {PxRGBA32::ShiftR, PxRGBA32::ShiftG, PxRGBA32::ShiftB, PxRGBA32::ShiftA}; break;
        case TextureFormat::BGRA32: out.layout = {PxBGRA32::ShiftR, PxBGRA32::ShiftG, PxBGRA32::ShiftB, PxBGRA32::ShiftA}; break;
        case TextureFormat::ARGB32: out.layout = {PxARGB32::ShiftR, PxARGB32::ShiftG, PxARGB32::ShiftB, PxARGB32::ShiftA}; break;
        default: return false;
    }
    out.alphaOnly = false;
    return bytes.size() == size_t(out.w) * size_t(out.h) * 4;
}

// An upright shaped stamp on a 4-byte canvas: the run is the same in every row and v depends on y alone, so the
// rows in are found with only v worked out per row, and go to the kernels in batches.
template <class Px>
void UprightShapedRows(const SolidPaint& paint, ShapeBytes& shape, const Kroma_Matrix& m, const Kroma_Rect& r,
                       uint8_t* base, size_t stride, int& lastX, int& lastY) {
    const ByteLayout layout{Px::ShiftR, Px::ShiftG, Px::ShiftB, Px::ShiftA};
    const float fy0 = static_cast<float>(r.YMin);
    const float bu = m.m01 * fy0;
    int x0 = r.XMin, x1 = r.XMax;
    NarrowSpan(m.m00, 1.0 / double(m.m00), bu, m.m02, x0, x1);
    if (x0 >= x1) return;
    // The first term of the walk's v, m10 * x0 + bv + m12, is the same in every row.
    const float vx = m.m10 * static_cast<float>(x0);
    constexpr int Batch = 64;
    UprightRow rows[Batch];
    int pending = 0;
    bool begun = false;
    for (int y = r.YMin; y < r.YMax; ++y) {
        const float fy = static_cast<float>(y);
        const float bv = m.m11 * fy;
        const float v = vx + bv + m.m12;
        if (!(v >= 0.0f && v < 1.0f)) continue;
#if defined(__SSE2__)
        // Rows lie a canvas stride apart, too far for the hardware to guess; the batch asks for each as it is
        // gathered, ahead of the kernels.
        const uint8_t* from = base + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4;
        const uint8_t* to = from + static_cast<size_t>(x1 - x0) * 4 - 1;
        for (const uint8_t* q = from; q < to; q += 64) _mm_prefetch(reinterpret_cast<const char*>(q), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(to), _MM_HINT_T0);
#endif
        if (!begun) UprightBegin(shape, ShapedRow{m.m00, bu, m.m02, m.m10, bv, m.m12}, x0, x1);
        begun = true;
        rows[pending++] = {base + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4, v};
        if (pending == Batch) {
            UprightRunWide(paint, layout, shape, rows, pending);
            pending = 0;
        }
        lastX = x1 - 1;
        lastY = y;
    }
    if (pending > 0) UprightRunWide(paint, layout, shape, rows, pending);
}

template <class Px, bool UseShape, bool UseDetail, class F, class VF>
void Rows(Texture2D* shape, Texture2D* detail, F& f, const VF& vf, const SolidPaint* solid) {
    Texture2D* canvas = Kroma_Brush::canvas;
    const Kroma_Matrix m = Kroma_Brush::inverse;
    const Kroma_Rect r = ClampedRect(*canvas);
    const float kx = Kroma_Helper::Reciprocal(Kroma_Brush::detailScale.x * static_cast<float>(Kroma_Brush::canvasW));
    const float ky = Kroma_Helper::Reciprocal(Kroma_Brush::detailScale.y * static_cast<float>(Kroma_Brush::canvasH));
    // The texture offers no mutable view of its bytes; the storage belongs to a non-const object, so writing
    // through it is sound, and one SetPixel32 at the end moves the revision on.
    uint8_t* base = const_cast<uint8_t*>(canvas->GetRawTextureData().data());
    const size_t stride = static_cast<size_t>(canvas->width()) * Px::Bpp;
    const Color white = Color::White();
    const double invU = 1.0 / double(m.m00), invV = 1.0 / double(m.m10);
    const bool uSameEveryRow = m.m01 == 0.0f, vSameAlongRow = m.m10 == 0.0f;
    int uRun[2] = {-1, -1};
    int lastX = -1, lastY = -1;
    uint32_t memoIn = 0, memoOut = 0;
    bool memo = false;
    SolidMemo wideMemo;
    const bool wide = !UseShape && !UseDetail && solid && Px::Bpp == 4 && WideSolidAvailable();
    ShapeBytes shapeBytes;
    [[maybe_unused]] bool shaped = false;
    [[maybe_unused]] const bool upright = uSameEveryRow && vSameAlongRow;
    [[maybe_unused]] bool shapedBegun = false;
    if constexpr (UseShape && !UseDetail && Px::Bpp == 4) shaped = solid && WideSolidAvailable() && WideShape(*shape, shapeBytes);
    // Rows for the wide form are gathered and painted in batches, so its setup is paid once per batch.
    constexpr int Batch = 64;
    SolidSpan spans[Batch];
    int pending = 0;
    [[maybe_unused]] ShapedSpan shapedSpans[Batch];
    [[maybe_unused]] int shapedPending = 0;
    if constexpr (UseShape && !UseDetail && Px::Bpp == 4) {
        if (shaped && upright) {
            UprightShapedRows<Px>(*solid, shapeBytes, m, r, base, stride, lastX, lastY);
            if (lastX >= 0) canvas->SetPixel32(lastX, lastY, canvas->GetPixel32(lastX, lastY));
            return;
        }
    }
    for (int y = r.YMin; y < r.YMax; ++y) {
#if defined(__SSE2__)
        // Rows lie a canvas stride apart, too far for the hardware to guess; ask for the row after next while
        // this one is worked.
        if (y + PrefetchRows < r.YMax && r.XMax > r.XMin) {
            const uint8_t* ahead = base + static_cast<size_t>(y + PrefetchRows) * stride;
            const uint8_t* from = ahead + static_cast<size_t>(r.XMin) * Px::Bpp;
            const uint8_t* to = ahead + static_cast<size_t>(r.XMax) * Px::Bpp - 1;
            for (const uint8_t* q = from; q < to; q += 64) _mm_prefetch(reinterpret_cast<const char*>(q), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(to), _MM_HINT_T0);
        }
#endif
        const float fy = static_cast<float>(y);
        const float bu = m.m01 * fy, bv = m.m11 * fy;
        int x0 = r.XMin, x1 = r.XMax;
        if (uSameEveryRow) {
            // u does not depend on y (a zero added in either sign compares the same), so its run holds for
            // every row.
            if (uRun[0] < 0) {
                uRun[0] = x0;
                uRun[1] = x1;
                NarrowSpan(m.m00, invU, bu, m.m02, uRun[0], uRun[1]);
            }
            x0 = uRun[0];
            x1 = uRun[1];
        } else {
            NarrowSpan(m.m00, invU, bu, m.m02, x0, x1);
        }
        if (vSameAlongRow) {
            // v is the same along the row: the row is in or out as a whole.
            const float v = m.m10 * static_cast<float>(x0) + bv + m.m12;
            if (!(v >= 0.0f && v < 1.0f)) continue;
        } else {
            NarrowSpan(m.m10, invV, bv, m.m12, x0, x1);
        }
        if (x0 >= x1) continue;
        uint8_t* p = base + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * Px::Bpp;
        if constexpr (!UseShape && !UseDetail) {
            // A solid paint makes each new pixel a function of the old one alone; runs of equal pixels (a fresh
            // canvas, an area already painted) reuse the last answer.
            int x = x0;
            if constexpr (Px::Bpp == 4) {
                if (wide) {
                    const ByteLayout layout{Px::ShiftR, Px::ShiftG, Px::ShiftB, Px::ShiftA};
                    spans[pending++] = {p, x1 - x0};
                    if (pending == Batch) {
                        SolidRunWide(*solid, layout, spans, pending, wideMemo);
                        pending = 0;
                    }
                    x = x1;
                }
            }
#if defined(__SSE2__)
            if constexpr (!std::is_same_v<VF, NoVector> && Px::Bpp == 4) {
                for (; x + 4 <= x1; x += 4, p += 16) {
                    __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                    if (memo && _mm_movemask_epi8(_mm_cmpeq_epi32(raw, _mm_set1_epi32(int32_t(memoIn)))) == 0xffff) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_set1_epi32(int32_t(memoOut)));
                        continue;
                    }
                    Vector4<Px>(p, vf);
                    memoIn = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(raw, 0xff)));
                    memoOut = Px::Read(p + 12);
                    memo = true;
                }
            }
#endif
            for (; x < x1; ++x, p += Px::Bpp) {
                uint32_t raw = Px::Read(p);
                if (memo && raw == memoIn) {
                    Px::Write(p, memoOut);
                    continue;
                }
                Px::Encode(p, f(Px::Decode(p), white, white, false, false));
                memoIn = raw;
                memoOut = Px::Read(p);
                memo = true;
            }
        } else if (shaped) {
            if constexpr (Px::Bpp == 4) {
                const ByteLayout layout{Px::ShiftR, Px::ShiftG, Px::ShiftB, Px::ShiftA};
                const ShapedRow row{m.m00, bu, m.m02, m.m10, bv, m.m12};
                // Upright stamps went the way above.
                if (!shapedBegun) ShapedBegin(shapeBytes);
                shapedBegun = true;
                shapedSpans[shapedPending++] = {p, row, x0, x1};
                if (shapedPending == Batch) {
                    ShapedRunWide(*solid, layout, shapeBytes, shapedSpans, shapedPending);
                    shapedPending = 0;
                }
            }
        } else {
            const float dv = ky * fy;
            for (int x = x0; x < x1; ++x, p += Px::Bpp) {
                const float fx = static_cast<float>(x);
                Color S = white, D = white;
                if constexpr (UseShape) S = shape->GetPixelBilinear(m.m00 * fx + bu + m.m02, m.m10 * fx + bv + m.m12);
                if constexpr (UseDetail) D = Kroma_Brush::SampleRepeat(detail, kx * fx, dv);
                Px::Encode(p, f(Px::Decode(p), S, D, UseShape, UseDetail));
            }
        }
        lastX = x1 - 1;
        lastY = y;
    }
    if constexpr (Px::Bpp == 4) {
        const ByteLayout layout{Px::ShiftR, Px::ShiftG, Px::ShiftB, Px::ShiftA};
        if (pending > 0) SolidRunWide(*solid, layout, spans, pending, wideMemo);
        if (shapedPending > 0) ShapedRunWide(*solid, layout, shapeBytes, shapedSpans, shapedPending);
    }
    if (lastX >= 0) canvas->SetPixel32(lastX, lastY, canvas->GetPixel32(lastX, lastY));
}

template <class Px, class F, class VF>
void WalkFormat(Texture2D* shape, Texture2D* detail, F& f, const VF& vf, const SolidPaint* solid) {
    if (shape && detail) Rows<Px, true, true>(shape, detail, f, vf, nullptr);
    else if (shape) Rows<Px, true, false>(shape, detail, f, vf, solid);
    else if (detail) Rows<Px, false, true>(shape, detail, f, vf, nullptr);
    else Rows<Px, false, false>(shape, detail, f, vf, solid);
}

// Column by column with the per-pixel test, through the texture's own accessors.
template <class F>
void WalkInOrder(Texture2D* shape, Texture2D* detail, F& f) {
    Texture2D* canvas = Kroma_Brush::canvas;
    const Kroma_Matrix m = Kroma_Brush::inverse;
    const Kroma_Rect r = Kroma_Brush::rect;
    const float kx = Kroma_Helper::Reciprocal(Kroma_Brush::detailScale.x * static_cast<float>(Kroma_Brush::canvasW));
    const float ky = Kroma_Helper::Reciprocal(Kroma_Brush::detailScale.y * static_cast<float>(Kroma_Brush::canvasH));
    for (int x = r.XMin; x < r.XMax; ++x)
        for (int y = r.YMin; y < r.YMax; ++y) {
            Vector2 uv;
            if (!Kroma_Brush::IsInsideShape(m, x, y, uv)) continue;
            Color S = shape ? shape->GetPixelBilinear(uv.x, uv.y) : Color::White();
            Color D = detail ? Kroma_Brush::SampleRepeat(detail, kx * static_cast<float>(x), ky * static_cast<float>(y))
                             : Color::White();
            canvas->SetPixel(x, y, f(canvas->GetPixel(x, y), S, D, shape != nullptr, detail != nullptr));
        }
}

// Runs f(old, S, D, useShape, useDetail) -> new for every pixel the current stamp touches. vf, when given, does
// the same for four pixels of a solid paint at once, as channel vectors changed in place; solid, when given,
// describes that paint for the eight-pixel form.
template <class F, class VF = NoVector>
void Walk(Texture2D* shape, Texture2D* detail, F&& f, const VF& vf = {}, const SolidPaint* solid = nullptr) {
    Texture2D* canvas = Kroma_Brush::canvas;
    if (!canvas || !Kroma_Brush::rect.IsSet()) return;
    if (shape == canvas || detail == canvas) {
        WalkInOrder(shape, detail, f);
        return;
    }
    switch (canvas->format()) {
        case TextureFormat::RGBA32: WalkFormat<PxRGBA32>(shape, detail, f, vf, solid); break;
        case TextureFormat::BGRA32: WalkFormat<PxBGRA32>(shape, detail, f, vf, solid); break;
        case TextureFormat::ARGB32: WalkFormat<PxARGB32>(shape, detail, f, vf, solid); break;
        case TextureFormat::RGB24: WalkFormat<PxRGB24>(shape, detail, f, vf, solid); break;
        case TextureFormat::Alpha8: WalkFormat<PxAlpha8>(shape, detail, f, vf, solid); break;
        default: break;  // the brush refuses such canvases before any routine runs
    }
}

}  // namespace lip::kroma_walk
