#include "painting/Kroma_SolidRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/assets/Texture2D.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KROMA_WIDE_SOLID 1
#else
#define KROMA_WIDE_SOLID 0
#endif

namespace lip::kroma_walk {

namespace {

bool wideEnabled = true;

bool CpuHasWide() {
#if KROMA_WIDE_SOLID
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

}  // namespace

bool WideSolidAvailable() { return wideEnabled && CpuHasWide(); }

void SetWideSolidEnabled(bool enabled) { wideEnabled = enabled; }

#if KROMA_WIDE_SOLID

// Only these functions use 256-bit instructions; the rest of the game stays on the baseline instruction set, and
// the caller checks the processor first. Fused multiply-add is there for the one place written to use it; the
// build forbids contraction, so every other product still rounds on its own as in the scalar code.
#define KROMA_AVX2 __attribute__((target("avx2,fma")))

namespace {

using Kind = SolidPaint::Kind;

struct Lanes {
    __m256 r, g, b, a;
};

// The paint's constants, broadcast once per run, and the byte shuffles of the canvas layout.
struct Consts {
    __m256 kr, kg, kb, ka, keep, t;
    __m256i pickR, pickG, pickB, pickA;  // a channel's byte copied into the low three bytes of each pixel
    __m256i order;                       // packed r, g, b, a bytes back into the layout's pixel order
    __m128i sr, sg, sb, sa;
};

// Shuffle controls for one byte layout: per channel, its byte copied into the low three bytes of each pixel (b *
// 65793), with zero above; and the packed r, g, b, a bytes (each 128-bit half holds r0..r3 g0..g3 b0..b3 a0..a3)
// put back into pixel order. Made once per layout; there are only three.
struct Controls {
    alignas(32) int8_t pick[4][32];
    alignas(32) int8_t order[32];
    alignas(32) int8_t byte[4][32];  // a channel's byte alone, zero above
};

Controls MakeControls(const int (&pos)[4]) {
    Controls c;
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 32; ++i) {
            c.pick[ch][i] = (i & 3) == 3 ? int8_t(-128) : int8_t((i & 12) + pos[ch]);
            c.byte[ch][i] = (i & 3) != 0 ? int8_t(-128) : int8_t((i & 12) + pos[ch]);
        }
    for (int half = 0; half < 2; ++half)
        for (int px = 0; px < 4; ++px)
            for (int ch = 0; ch < 4; ++ch) c.order[half * 16 + px * 4 + pos[ch]] = int8_t(ch * 4 + px);
    return c;
}

// Made at start-up rather than on first use, so the per-row lookups carry no guard.
struct AllControls {
    Controls rgba, bgra, argb;
};
const AllControls allControls{MakeControls({0, 1, 2, 3}), MakeControls({2, 1, 0, 3}), MakeControls({1, 2, 3, 0})};

const Controls& ControlsFor(ByteLayout l) {
    const AllControls& all = allControls;
    if (l.shiftA == 0) return all.argb;
    return l.shiftR == 0 ? all.rgba : all.bgra;
}

// b / 255 exactly as the texture layer's byte table holds it. With F = b * 65793 (exact below 2^24), b / 255 is
// F / 2^24 plus a remainder that always rounds to one unit in the last place: so it is the float F with its bit
// pattern stepped up by one, scaled by 2^-24. The scaling is done on the exponent bits, which is exact for b >= 1
// (the result stays a normal number); b = 0 goes negative there and the signed max makes it 0. A multiply by
// 2^-24 would give the same bits but meet a denormal for every 0 byte, which costs this processor family a
// slow assist each time. The exhaustive byte test checks all 256 values.
KROMA_AVX2 inline __m256 Decode(__m256i raw, __m256i pick) {
    const __m256i f = _mm256_castps_si256(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(raw, pick)));
    const __m256i scaled = _mm256_add_epi32(f, _mm256_set1_epi32(1 - (24 << 23)));
    return _mm256_castsi256_ps(_mm256_max_epi32(scaled, _mm256_setzero_si256()));
}

// v * 255 + 0.5 truncated, the texture layer's float-to-byte rule before its clamps.
KROMA_AVX2 inline __m256i Scale(__m256 v) {
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
}

// The same in one fused step. The single rounding can differ from the two, but never across a whole number:
// every float in [0, 1.0157] truncates alike (a test sweeps the floats round each step). Below that both truncate
// to 0 or less, above it both give 259 or more, and the packs saturate those alike.
KROMA_AVX2 inline __m256i ScaleFused(__m256 v) {
    return _mm256_cvttps_epi32(_mm256_fmadd_ps(v, _mm256_set1_ps(255.0f), _mm256_set1_ps(0.5f)));
}

// The full rule: NaN and v <= 0 give 0, v >= 1 gives 255. max(v, 0) turns NaN into 0, min(1, .) caps, and the
// truncation is unchanged in between.
KROMA_AVX2 inline __m256i Encode(__m256 v) {
    return Scale(_mm256_min_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(v, _mm256_setzero_ps())));
}

// When every result is known to be NaN or of modest size, saturating packs do the clamps: a negative or NaN
// (which truncates to the most negative integer) packs to 0, anything from 255 up to 255.
KROMA_AVX2 inline __m256i PackTame(const Consts& c, Lanes n) {
    const __m256i rg = _mm256_packs_epi32(ScaleFused(n.r), ScaleFused(n.g));
    const __m256i ba = _mm256_packs_epi32(ScaleFused(n.b), ScaleFused(n.a));
    return _mm256_shuffle_epi8(_mm256_packus_epi16(rg, ba), c.order);
}

KROMA_AVX2 inline __m256i PackClamped(const Consts& c, Lanes n) {
    return _mm256_or_si256(_mm256_or_si256(_mm256_sll_epi32(Encode(n.r), c.sr), _mm256_sll_epi32(Encode(n.g), c.sg)),
                           _mm256_or_si256(_mm256_sll_epi32(Encode(n.b), c.sb), _mm256_sll_epi32(Encode(n.a), c.sa)));
}

template <bool Tame>
KROMA_AVX2 inline __m256i Pack(const Consts& c, Lanes n) {
    if constexpr (Tame) return PackTame(c, n);
    else return PackClamped(c, n);
}

// (k + o * a * keep) / na, the colour term of "over".
KROMA_AVX2 inline __m256 Over(__m256 k, __m256 o, __m256 a, __m256 keep, __m256 na) {
    return _mm256_div_ps(_mm256_add_ps(k, _mm256_mul_ps(_mm256_mul_ps(o, a), keep)), na);
}

// o + (k - o) * t
KROMA_AVX2 inline __m256 Lerp(__m256 k, __m256 o, __m256 t) {
    return _mm256_add_ps(o, _mm256_mul_ps(_mm256_sub_ps(k, o), t));
}

// New pixels for eight old ones, operation for operation the scalar Blend of the kind.
template <Kind K, bool Tame>
KROMA_AVX2 inline __m256i Apply(const Consts& c, __m256i raw) {
    const __m256 a = Decode(raw, c.pickA);
    if constexpr (K == Kind::Erase) {
        // Colour bytes go through untouched: a byte read as a float and written back is the same byte.
        const __m256i keepRgb = _mm256_andnot_si256(_mm256_sll_epi32(_mm256_set1_epi32(0xff), c.sa), raw);
        return _mm256_or_si256(keepRgb, _mm256_sll_epi32(Encode(_mm256_sub_ps(a, c.t)), c.sa));
    } else {
        const __m256 r = Decode(raw, c.pickR), g = Decode(raw, c.pickG), b = Decode(raw, c.pickB);
        Lanes n;
        if constexpr (K == Kind::Over || K == Kind::OverRgb) {
            const __m256 na = _mm256_add_ps(c.ka, _mm256_mul_ps(a, c.keep));
            n = {Over(c.kr, r, a, c.keep, na), Over(c.kg, g, a, c.keep, na), Over(c.kb, b, a, c.keep, na), na};
            if constexpr (K == Kind::OverRgb) n.a = a;  // alpha stays; it packs back to the same byte
        } else if constexpr (K == Kind::Add) {
            n = {_mm256_add_ps(r, c.kr), _mm256_add_ps(g, c.kg), _mm256_add_ps(b, c.kb), _mm256_add_ps(a, c.ka)};
        } else if constexpr (K == Kind::Sub) {
            n = {_mm256_sub_ps(r, c.kr), _mm256_sub_ps(g, c.kg), _mm256_sub_ps(b, c.kb), _mm256_sub_ps(a, c.ka)};
        } else {
            n = {Lerp(c.kr, r, c.t), Lerp(c.kg, g, c.t), Lerp(c.kb, b, c.t), Lerp(c.ka, a, c.t)};
        }
        const __m256i out = Tame ? PackTame(c, n) : PackClamped(c, n);
        if constexpr (K == Kind::OverRgb) {
            // Colour only where the old pixel has coverage; elsewhere the pixel stays as it was.
            const __m256i covered = _mm256_castps_si256(_mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ));
            return _mm256_blendv_epi8(raw, out, covered);
        } else {
            return out;
        }
    }
}

template <Kind K>
KROMA_AVX2 Consts MakeConsts(const SolidPaint& paint, ByteLayout layout) {
    Consts c;
    c.kr = _mm256_set1_ps(paint.r);
    c.kg = _mm256_set1_ps(paint.g);
    c.kb = _mm256_set1_ps(paint.b);
    c.ka = _mm256_set1_ps(paint.a);
    c.keep = _mm256_set1_ps(1.0f - paint.a);
    c.t = _mm256_set1_ps(paint.t);
    if constexpr (K == Kind::Over || K == Kind::OverRgb) {
        // The colour terms of "over" are the paint's channels times its alpha, as the scalar formula has them.
        c.kr = _mm256_set1_ps(paint.r * paint.a);
        c.kg = _mm256_set1_ps(paint.g * paint.a);
        c.kb = _mm256_set1_ps(paint.b * paint.a);
    }
    const Controls& ctl = ControlsFor(layout);
    c.pickR = _mm256_load_si256(reinterpret_cast<const __m256i*>(ctl.pick[0]));
    c.pickG = _mm256_load_si256(reinterpret_cast<const __m256i*>(ctl.pick[1]));
    c.pickB = _mm256_load_si256(reinterpret_cast<const __m256i*>(ctl.pick[2]));
    c.pickA = _mm256_load_si256(reinterpret_cast<const __m256i*>(ctl.pick[3]));
    c.order = _mm256_load_si256(reinterpret_cast<const __m256i*>(ctl.order));
    c.sr = _mm_cvtsi32_si128(layout.shiftR);
    c.sg = _mm_cvtsi32_si128(layout.shiftG);
    c.sb = _mm_cvtsi32_si128(layout.shiftB);
    c.sa = _mm_cvtsi32_si128(layout.shiftA);
    return c;
}

template <Kind K, bool Tame>
struct FloatKernel {
    Consts c;
    KROMA_AVX2 __m256i operator()(__m256i raw) const { return Apply<K, Tame>(c, raw); }
};

// Replace moves each channel byte by a function of that byte alone. When (b * m + k) >> 24 in 32-bit integers
// gives the very bytes of the float formula for all 256 values of every channel, that is used instead: it
// checks out for nearly every paint, and is far cheaper than the float round trip.
struct LerpFit {
    uint32_t m[4], k[4];  // per channel r, g, b, a
};

struct IntLerpKernel {
    __m256i byte[4], m[4], k[4], order;
    // Written out per channel: as a loop the compiler kept the lanes in memory.
    KROMA_AVX2 static __m256i Channel(__m256i raw, __m256i pick, __m256i m, __m256i k) {
        return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_shuffle_epi8(raw, pick), m), k), 24);
    }
    KROMA_AVX2 __m256i operator()(__m256i raw) const {
        const __m256i r = Channel(raw, byte[0], m[0], k[0]), g = Channel(raw, byte[1], m[1], k[1]);
        const __m256i b = Channel(raw, byte[2], m[2], k[2]), a = Channel(raw, byte[3], m[3], k[3]);
        return _mm256_shuffle_epi8(_mm256_packus_epi16(_mm256_packs_epi32(r, g), _mm256_packs_epi32(b, a)), order);
    }
};

// The float formula's byte table for each channel, and a fit to it; false when no fit reproduces it exactly.
KROMA_AVX2 bool FitLerp(const SolidPaint& paint, LerpFit& fit) {
    const float t = paint.t;
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    const float target[4] = {paint.r, paint.g, paint.b, paint.a};
    for (float v : target)
        if (!(std::fabs(v) <= 1e5f)) return false;
    const FloatKernel<Kind::Lerp, true> exact{MakeConsts<Kind::Lerp>(paint, {0, 8, 16, 24})};
    alignas(32) uint32_t table[256];
    for (int i = 0; i < 256; i += 8) {
        const __m256i raw = _mm256_mullo_epi32(_mm256_setr_epi32(i, i + 1, i + 2, i + 3, i + 4, i + 5, i + 6, i + 7),
                                               _mm256_set1_epi32(0x01010101));
        _mm256_store_si256(reinterpret_cast<__m256i*>(table + i), exact(raw));
    }
    for (int ch = 0; ch < 4; ++ch) {
        // out ~ floor(b * (1 - t) + 255 * target * t + 0.5), in 24-bit fixed point; nudges of the offset cover
        // the few tables where rounding lands right on a step.
        const double slope = 1.0 - double(t), offset = 255.0 * double(target[ch]) * double(t) + 0.5;
        const double m = std::nearbyint(slope * 16777216.0);
        bool found = false;
        static constexpr double nudges[] = {0.0, -64.0, 64.0, -1024.0, 1024.0};
        for (double nudge : nudges) {
            const double k = std::nearbyint(offset * 16777216.0) + nudge;
            if (!(m >= 0.0 && m <= 16777216.0 && k >= 0.0 && k + 255.0 * m < 4294967296.0)) continue;
            const uint32_t mi = static_cast<uint32_t>(m), ki = static_cast<uint32_t>(k);
            bool same = true;
            for (uint32_t b = 0; b < 256 && same; ++b) same = ((b * mi + ki) >> 24) == ((table[b] >> (8 * ch)) & 0xff);
            if (same) {
                fit.m[ch] = mi;
                fit.k[ch] = ki;
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

// The fit for the last paint seen: a stroke repeats one paint for many stamps.
KROMA_AVX2 const LerpFit* LerpFitFor(const SolidPaint& paint) {
    struct Cache {
        bool has = false, ok = false;
        float key[5] = {};
        LerpFit fit{};
    };
    thread_local Cache cache;
    const float key[5] = {paint.r, paint.g, paint.b, paint.a, paint.t};
    if (!cache.has || std::memcmp(key, cache.key, sizeof key) != 0) {
        std::memcpy(cache.key, key, sizeof key);
        cache.has = true;
        cache.ok = FitLerp(paint, cache.fit);
    }
    return cache.ok ? &cache.fit : nullptr;
}

KROMA_AVX2 inline bool Repeats(bool valid, __m256i memoIn, __m256i raw) {
    return valid && _mm256_movemask_epi8(_mm256_cmpeq_epi32(raw, memoIn)) == -1;
}

// Runs the kernel over the spans in order, reusing the memo's answer for runs of equal pixels. Any pixel worked
// out before is a valid memo, however old, so it is refreshed only where blocks are checked against it.
template <class Kernel>
KROMA_AVX2 void SweepAll(const Kernel& kernel, const SolidSpan* spans, int count, SolidMemo& memo) {
    // Kept in registers: the stores below go through bytes, which could alias the memo in memory.
    bool valid = memo.valid;
    __m256i memoIn = _mm256_set1_epi32(static_cast<int32_t>(memo.in));
    __m256i memoOut = _mm256_set1_epi32(static_cast<int32_t>(memo.out));
    const __m256i last = _mm256_set1_epi32(7);
    // Noise: two misses in a row. From then on each span's first block alone is checked, and a hit there goes
    // back to checking every block.
    bool noisy = false;
    for (int s = 0; s < count; ++s) {
        uint8_t* p = spans[s].p;
        const int n = spans[s].n;
        if (n <= 0) continue;
        __m256i* v = reinterpret_cast<__m256i*>(p);
        const int whole = n / 8;
        int i = 0;
        if (noisy && whole > 0 && Repeats(valid, memoIn, _mm256_loadu_si256(v))) noisy = false;
        for (int misses = 0; !noisy && i < whole; ++i) {
            const __m256i raw = _mm256_loadu_si256(v + i);
            if (Repeats(valid, memoIn, raw)) {
                _mm256_storeu_si256(v + i, memoOut);
                misses = 0;
                continue;
            }
            const __m256i out = kernel(raw);
            _mm256_storeu_si256(v + i, out);
            memoIn = _mm256_permutevar8x32_epi32(raw, last);
            memoOut = _mm256_permutevar8x32_epi32(out, last);
            valid = true;
            noisy = ++misses == 2;
        }
        for (; i + 2 <= whole; i += 2) {
            const __m256i raw0 = _mm256_loadu_si256(v + i), raw1 = _mm256_loadu_si256(v + i + 1);
            const __m256i out0 = kernel(raw0), out1 = kernel(raw1);
            _mm256_storeu_si256(v + i, out0);
            _mm256_storeu_si256(v + i + 1, out1);
        }
        if (i < whole) {
            _mm256_storeu_si256(v + i, kernel(_mm256_loadu_si256(v + i)));
            ++i;
        }
        const int rest = n - whole * 8;
        if (rest > 0) {
            // The last few pixels through the same lanes, padded with copies of the last one.
            p += whole * 32;
            alignas(32) uint32_t buf[8];
            std::memcpy(buf, p, static_cast<size_t>(rest) * 4);
            for (int k = rest; k < 8; ++k) buf[k] = buf[rest - 1];
            const __m256i raw = _mm256_load_si256(reinterpret_cast<const __m256i*>(buf));
            const __m256i out = Repeats(valid, memoIn, raw) ? memoOut : kernel(raw);
            _mm256_store_si256(reinterpret_cast<__m256i*>(buf), out);
            std::memcpy(p, buf, static_cast<size_t>(rest) * 4);
            memoIn = _mm256_permutevar8x32_epi32(raw, last);
            memoOut = _mm256_permutevar8x32_epi32(out, last);
            valid = true;
        }
    }
    memo.valid = valid;
    memo.in = static_cast<uint32_t>(_mm256_cvtsi256_si32(memoIn));
    memo.out = static_cast<uint32_t>(_mm256_cvtsi256_si32(memoOut));
}

template <Kind K, bool Tame>
KROMA_AVX2 void Run(const SolidPaint& paint, ByteLayout layout, const SolidSpan* spans, int count, SolidMemo& memo) {
    if constexpr (K == Kind::Lerp && Tame) {
        if (const LerpFit* fit = LerpFitFor(paint)) {
            const Controls& ctl = ControlsFor(layout);
            IntLerpKernel kernel;
            for (int ch = 0; ch < 4; ++ch) {
                kernel.byte[ch] = _mm256_load_si256(reinterpret_cast<const __m256i*>(ctl.byte[ch]));
                kernel.m[ch] = _mm256_set1_epi32(static_cast<int32_t>(fit->m[ch]));
                kernel.k[ch] = _mm256_set1_epi32(static_cast<int32_t>(fit->k[ch]));
            }
            kernel.order = _mm256_load_si256(reinterpret_cast<const __m256i*>(ctl.order));
            SweepAll(kernel, spans, count, memo);
            return;
        }
    }
    SweepAll(FloatKernel<K, Tame>{MakeConsts<K>(paint, layout)}, spans, count, memo);
}

// Bounded (or NaN): |v| stays far below the range where truncation to an integer overflows.
bool Modest(float v) { return !(std::fabs(v) > 1e5f); }

template <Kind K>
void RunKind(const SolidPaint& paint, ByteLayout layout, const SolidSpan* spans, int count, SolidMemo& memo) {
    bool tame = Modest(paint.r) && Modest(paint.g) && Modest(paint.b) && Modest(paint.a) && Modest(paint.t);
    // "Over" divides by a + old alpha * (1 - a), which stays at least a when a is at most 1.
    if constexpr (K == Kind::Over || K == Kind::OverRgb) tame = tame && paint.a <= 1.0f;
    if (tame) Run<K, true>(paint, layout, spans, count, memo);
    else Run<K, false>(paint, layout, spans, count, memo);
}

}  // namespace

void SolidRunWide(const SolidPaint& paint, ByteLayout layout, const SolidSpan* spans, int count, SolidMemo& memo) {
    if (count <= 0) return;
    switch (paint.kind) {
        case Kind::Over:
            // No coverage leaves every pixel as it was.
            if (paint.a > 0.0f) RunKind<Kind::Over>(paint, layout, spans, count, memo);
            break;
        case Kind::OverRgb:
            if (paint.a > 0.0f) RunKind<Kind::OverRgb>(paint, layout, spans, count, memo);
            break;
        case Kind::Erase: Run<Kind::Erase, false>(paint, layout, spans, count, memo); break;
        case Kind::Add: RunKind<Kind::Add>(paint, layout, spans, count, memo); break;
        case Kind::Sub: RunKind<Kind::Sub>(paint, layout, spans, count, memo); break;
        case Kind::Lerp: RunKind<Kind::Lerp>(paint, layout, spans, count, memo); break;
    }
}

namespace {

// The shape's texel addressing, broadcast once per row.
struct ShapeConsts {
    __m256 w, h, half;
    __m256i wi, hi, wLast, hLast, one, lastSafe, iota;
    __m256i pickR, pickG, pickB, pickA, pickLow;
    __m256i pickQ[4];  // byte n of each lane, for the quad table's corners
    const int* base;
    bool repeat, alphaOnly;
};

KROMA_AVX2 ShapeConsts MakeShapeConsts(const ShapeBytes& s) {
    ShapeConsts k;
    k.w = _mm256_set1_ps(static_cast<float>(s.w));
    k.h = _mm256_set1_ps(static_cast<float>(s.h));
    k.half = _mm256_set1_ps(0.5f);
    k.wi = _mm256_set1_epi32(s.w);
    k.hi = _mm256_set1_epi32(s.h);
    k.wLast = _mm256_set1_epi32(s.w - 1);
    k.hLast = _mm256_set1_epi32(s.h - 1);
    k.one = _mm256_set1_epi32(1);
    k.lastSafe = _mm256_set1_epi32(static_cast<int32_t>(s.size) - 4);
    k.iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const Controls& shapeCtl = ControlsFor(s.layout);
    const Controls& lowCtl = ControlsFor({0, 8, 16, 24});
    k.pickR = _mm256_load_si256(reinterpret_cast<const __m256i*>(shapeCtl.pick[0]));
    k.pickG = _mm256_load_si256(reinterpret_cast<const __m256i*>(shapeCtl.pick[1]));
    k.pickB = _mm256_load_si256(reinterpret_cast<const __m256i*>(shapeCtl.pick[2]));
    k.pickA = _mm256_load_si256(reinterpret_cast<const __m256i*>(shapeCtl.pick[3]));
    k.pickLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(lowCtl.pick[0]));
    for (int n = 0; n < 4; ++n) k.pickQ[n] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lowCtl.pick[n]));
    k.base = reinterpret_cast<const int*>(s.bytes);
    k.repeat = s.repeat;
    k.alphaOnly = s.alphaOnly;
    return k;
}

// The texel pair either side of a sample, as the sampler wraps or clamps them. A coordinate in [0, 1) puts the
// lower texel at -1 .. size - 1, so one step either way is all the wrap needs; the final clamp only guards the
// reads.
KROMA_AVX2 inline void TexelPair(const ShapeConsts& k, __m256i i, __m256i size, __m256i last, __m256i& i0,
                                 __m256i& i1) {
    i1 = _mm256_add_epi32(i, k.one);
    if (k.repeat) {
        i0 = _mm256_add_epi32(i, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), i), size));
        i1 = _mm256_sub_epi32(i1, _mm256_and_si256(_mm256_cmpgt_epi32(i1, last), size));
    } else {
        i0 = i;
    }
    i0 = _mm256_min_epi32(_mm256_max_epi32(i0, _mm256_setzero_si256()), last);
    i1 = _mm256_min_epi32(_mm256_max_epi32(i1, _mm256_setzero_si256()), last);
}

// b / 255 for a byte in the low eight bits of each lane (higher bits are ignored).
KROMA_AVX2 inline __m256 DecodeLow(const ShapeConsts& k, __m256i v) { return Decode(v, k.pickLow); }

// Four texels of an Alpha8 shape, read as whole words that stay inside the bytes: a texel in the last three
// bytes comes from the final word, shifted down.
KROMA_AVX2 inline __m256i GatherByte(const ShapeConsts& k, __m256i offset) {
    const __m256i safe = _mm256_min_epi32(offset, k.lastSafe);
    const __m256i word = _mm256_i32gather_epi32(k.base, safe, 1);
    return _mm256_srlv_epi32(word, _mm256_slli_epi32(_mm256_sub_epi32(offset, safe), 3));
}

KROMA_AVX2 inline __m256 Bilinear(__m256 c00, __m256 c10, __m256 c01, __m256 c11, __m256 tx, __m256 ty) {
    const __m256 bottom = _mm256_add_ps(c00, _mm256_mul_ps(_mm256_sub_ps(c10, c00), tx));
    const __m256 top = _mm256_add_ps(c01, _mm256_mul_ps(_mm256_sub_ps(c11, c01), tx));
    return _mm256_add_ps(bottom, _mm256_mul_ps(_mm256_sub_ps(top, bottom), ty));
}

KROMA_AVX2 inline __m256 BilinearChannel(__m256i t00, __m256i t10, __m256i t01, __m256i t11, __m256i pick, __m256 tx,
                                         __m256 ty) {
    return Bilinear(Decode(t00, pick), Decode(t10, pick), Decode(t01, pick), Decode(t11, pick), tx, ty);
}

// The shape's bilinear sample at (u, v), the texture sampler's arithmetic lane by lane. An alpha-only shape
// leaves r, g and b alone: they are 1 there, and 1 + (1 - 1) * t is 1 again.
template <bool AlphaOnly>
KROMA_AVX2 inline void SampleShape(const ShapeConsts& k, __m256 u, __m256 v, Lanes& S) {
    const __m256 sx = _mm256_sub_ps(_mm256_mul_ps(u, k.w), k.half);
    const __m256 sy = _mm256_sub_ps(_mm256_mul_ps(v, k.h), k.half);
    const __m256 flx = _mm256_floor_ps(sx), fly = _mm256_floor_ps(sy);
    const __m256 tx = _mm256_sub_ps(sx, flx), ty = _mm256_sub_ps(sy, fly);
    __m256i x0, x1, y0, y1;
    TexelPair(k, _mm256_cvttps_epi32(flx), k.wi, k.wLast, x0, x1);
    TexelPair(k, _mm256_cvttps_epi32(fly), k.hi, k.hLast, y0, y1);
    const __m256i row0 = _mm256_mullo_epi32(y0, k.wi), row1 = _mm256_mullo_epi32(y1, k.wi);
    const __m256i o00 = _mm256_add_epi32(row0, x0), o10 = _mm256_add_epi32(row0, x1);
    const __m256i o01 = _mm256_add_epi32(row1, x0), o11 = _mm256_add_epi32(row1, x1);
    if constexpr (AlphaOnly) {
        S.a = Bilinear(DecodeLow(k, GatherByte(k, o00)), DecodeLow(k, GatherByte(k, o10)),
                       DecodeLow(k, GatherByte(k, o01)), DecodeLow(k, GatherByte(k, o11)), tx, ty);
    } else {
        const __m256i t00 = _mm256_i32gather_epi32(k.base, o00, 4), t10 = _mm256_i32gather_epi32(k.base, o10, 4);
        const __m256i t01 = _mm256_i32gather_epi32(k.base, o01, 4), t11 = _mm256_i32gather_epi32(k.base, o11, 4);
        S.r = BilinearChannel(t00, t10, t01, t11, k.pickR, tx, ty);
        S.g = BilinearChannel(t00, t10, t01, t11, k.pickG, tx, ty);
        S.b = BilinearChannel(t00, t10, t01, t11, k.pickB, tx, ty);
        S.a = BilinearChannel(t00, t10, t01, t11, k.pickA, tx, ty);
    }
}

// The same sample of an Alpha8 shape from its quad table (see ShapedBegin): one gather brings all four corners.
KROMA_AVX2 inline __m256 SampleQuads(const ShapeConsts& k, const uint32_t* quads, __m256 u, __m256 v) {
    const __m256 sx = _mm256_sub_ps(_mm256_mul_ps(u, k.w), k.half);
    const __m256 sy = _mm256_sub_ps(_mm256_mul_ps(v, k.h), k.half);
    const __m256 flx = _mm256_floor_ps(sx), fly = _mm256_floor_ps(sy);
    const __m256 tx = _mm256_sub_ps(sx, flx), ty = _mm256_sub_ps(sy, fly);
    // Lower texels run from -1 to size - 1; the clamps only guard the reads.
    const __m256i col = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(_mm256_cvttps_epi32(flx), k.one),
                                                          _mm256_setzero_si256()), k.wi);
    const __m256i row = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(_mm256_cvttps_epi32(fly), k.one),
                                                          _mm256_setzero_si256()), k.hi);
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(row, _mm256_add_epi32(k.wi, k.one)), col);
    const __m256i q = _mm256_i32gather_epi32(reinterpret_cast<const int*>(quads), at, 4);
    return Bilinear(Decode(q, k.pickQ[0]), Decode(q, k.pickQ[1]), Decode(q, k.pickQ[2]), Decode(q, k.pickQ[3]), tx,
                    ty);
}

// New pixels for eight old ones under a per-pixel shape sample S: the scalar Blend with k = c x S (Erase and
// Lerp scale the opacity by S.a instead). c holds the paint's own channels, unpremultiplied.
template <Kind K, bool AlphaOnly, bool Tame>
KROMA_AVX2 inline __m256i ApplyShaped(const Consts& c, __m256 opacity, const Lanes& S, __m256i raw) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 a = Decode(raw, c.pickA);
    if constexpr (K == Kind::Erase) {
        const __m256 e = _mm256_mul_ps(opacity, S.a);
        const __m256i keepRgb = _mm256_andnot_si256(_mm256_sll_epi32(_mm256_set1_epi32(0xff), c.sa), raw);
        return _mm256_or_si256(keepRgb, _mm256_sll_epi32(Encode(_mm256_sub_ps(a, e)), c.sa));
    } else {
        const __m256 r = Decode(raw, c.pickR), g = Decode(raw, c.pickG), b = Decode(raw, c.pickB);
        Lanes n;
        if constexpr (K == Kind::Lerp) {
            __m256 t = _mm256_mul_ps(opacity, S.a);
            // Clamp01 as written: a NaN passes through both tests unchanged.
            t = _mm256_blendv_ps(t, zero, _mm256_cmp_ps(t, zero, _CMP_LT_OQ));
            t = _mm256_blendv_ps(t, one, _mm256_cmp_ps(t, one, _CMP_GT_OQ));
            n = {Lerp(c.kr, r, t), Lerp(c.kg, g, t), Lerp(c.kb, b, t), Lerp(c.ka, a, t)};
            return Pack<Tame>(c, n);
        } else {
            const __m256 kr = AlphaOnly ? c.kr : _mm256_mul_ps(c.kr, S.r);
            const __m256 kg = AlphaOnly ? c.kg : _mm256_mul_ps(c.kg, S.g);
            const __m256 kb = AlphaOnly ? c.kb : _mm256_mul_ps(c.kb, S.b);
            const __m256 ka = _mm256_mul_ps(c.ka, S.a);
            if constexpr (K == Kind::Add) {
                n = {_mm256_add_ps(r, kr), _mm256_add_ps(g, kg), _mm256_add_ps(b, kb), _mm256_add_ps(a, ka)};
                return Pack<Tame>(c, n);
            } else if constexpr (K == Kind::Sub) {
                n = {_mm256_sub_ps(r, kr), _mm256_sub_ps(g, kg), _mm256_sub_ps(b, kb), _mm256_sub_ps(a, ka)};
                return Pack<Tame>(c, n);
            } else {
                const __m256 keep = _mm256_sub_ps(one, ka);
                const __m256 na = _mm256_add_ps(ka, _mm256_mul_ps(a, keep));
                n = {Over(_mm256_mul_ps(kr, ka), r, a, keep, na), Over(_mm256_mul_ps(kg, ka), g, a, keep, na),
                     Over(_mm256_mul_ps(kb, ka), b, a, keep, na), na};
                // No coverage from the paint (and, for OverRgb, none on the canvas) leaves the pixel as it was.
                __m256 covers = _mm256_cmp_ps(ka, zero, _CMP_GT_OQ);
                if constexpr (K == Kind::OverRgb) {
                    n.a = a;
                    covers = _mm256_and_ps(covers, _mm256_cmp_ps(a, zero, _CMP_GT_OQ));
                }
                return _mm256_blendv_epi8(raw, Pack<Tame>(c, n), _mm256_castps_si256(covers));
            }
        }
    }
}

// Eight pixels at a time under their shape samples, with two shortcuts that give the same bytes: a block whose
// old pixels and samples all repeat the last block's last pixel takes that pixel's answer (a fresh canvas under
// the shape's solid middle), and a block with no shape coverage at all is left alone where the blend leaves such
// pixels as they were.
template <Kind K, bool AlphaOnly, bool Tame>
struct ShadedBlocks {
    Consts c;
    __m256 opacity;
    bool skipUncovered;
    bool valid = false;
    __m256i memoIn{}, memoOut{}, memoR{}, memoG{}, memoB{}, memoA{};

    KROMA_AVX2 ShadedBlocks(const SolidPaint& paint, ByteLayout layout)
        : c(MakeConsts<Kind::Add>(paint, layout)), opacity(_mm256_set1_ps(paint.opacity)) {
        // "Over" ignores a pixel the paint does not cover, whatever the paint; a zero strength or amount leaves
        // a pixel alone only while the arithmetic stays finite.
        const bool finite = std::isfinite(paint.r) && std::isfinite(paint.g) && std::isfinite(paint.b) &&
                            std::isfinite(paint.a) && std::isfinite(paint.opacity);
        skipUncovered = K == Kind::Over || K == Kind::OverRgb || ((K == Kind::Erase || K == Kind::Lerp) && finite);
    }

    KROMA_AVX2 static __m256i Same(__m256 v, __m256i memo) { return _mm256_cmpeq_epi32(_mm256_castps_si256(v), memo); }
    KROMA_AVX2 static __m256i Last(__m256i v) { return _mm256_permutevar8x32_epi32(v, _mm256_set1_epi32(7)); }
    KROMA_AVX2 static __m256i Last(__m256 v) { return Last(_mm256_castps_si256(v)); }

    KROMA_AVX2 __m256i Shade(const Lanes& S, __m256i raw) {
        if (valid) {
            __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(raw, memoIn), Same(S.a, memoA));
            if constexpr (!AlphaOnly)
                same = _mm256_and_si256(same, _mm256_and_si256(Same(S.r, memoR), _mm256_and_si256(Same(S.g, memoG),
                                                                                                  Same(S.b, memoB))));
            if (_mm256_movemask_epi8(same) == -1) return memoOut;
        }
        const __m256i out = ApplyShaped<K, AlphaOnly, Tame>(c, opacity, S, raw);
        memoIn = Last(raw);
        memoOut = Last(out);
        memoA = Last(S.a);
        if constexpr (!AlphaOnly) {
            memoR = Last(S.r);
            memoG = Last(S.g);
            memoB = Last(S.b);
        }
        valid = true;
        return out;
    }

    // Pixels p[0 .. min(left, 8)); lanes past the run repeat its last pixel and are not written back.
    KROMA_AVX2 void Block(const Lanes& S, uint8_t* p, int left) {
        if (skipUncovered && _mm256_movemask_ps(_mm256_cmp_ps(S.a, _mm256_setzero_ps(), _CMP_EQ_OQ)) == 0xff) return;
        if (left >= 8) {
            const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), Shade(S, raw));
        } else {
            alignas(32) uint32_t buf[8];
            std::memcpy(buf, p, static_cast<size_t>(left) * 4);
            for (int k = left; k < 8; ++k) buf[k] = buf[left - 1];
            const __m256i raw = _mm256_load_si256(reinterpret_cast<const __m256i*>(buf));
            _mm256_store_si256(reinterpret_cast<__m256i*>(buf), Shade(S, raw));
            std::memcpy(p, buf, static_cast<size_t>(left) * 4);
        }
    }
};

template <Kind K, bool AlphaOnly, bool Tame, bool Quads>
KROMA_AVX2 void ShapedRow8(const SolidPaint& paint, ByteLayout layout, const ShapeBytes& shape, const ShapedRow& row,
                           uint8_t* p, int x0, int x1) {
    // The paint's raw channels: "over" premultiplies its colour per pixel here, since k.a varies.
    ShadedBlocks<K, AlphaOnly, Tame> shader(paint, layout);
    const ShapeConsts k = MakeShapeConsts(shape);
    const __m256 m00 = _mm256_set1_ps(row.m00), bu = _mm256_set1_ps(row.bu), m02 = _mm256_set1_ps(row.m02);
    const __m256 m10 = _mm256_set1_ps(row.m10), bv = _mm256_set1_ps(row.bv), m12 = _mm256_set1_ps(row.m12);
    const __m256i lastX = _mm256_set1_epi32(x1 - 1);
    for (int x = x0; x < x1; x += 8, p += 32) {
        // Lanes past the run repeat its last pixel and are not written back.
        const __m256i xi = _mm256_min_epi32(_mm256_add_epi32(_mm256_set1_epi32(x), k.iota), lastX);
        const __m256 fx = _mm256_cvtepi32_ps(xi);
        const __m256 u = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m00, fx), bu), m02);
        const __m256 v = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m10, fx), bv), m12);
        Lanes S{};
        if constexpr (Quads) S.a = SampleQuads(k, shape.quads, u, v);
        else SampleShape<AlphaOnly>(k, u, v, S);
        shader.Block(S, p, x1 - x);
    }
}

// Whether every shaped result is NaN or of modest size, so the saturating packs can do the clamps. The shape's
// samples lie in [0, 1] and Replace clamps its strength, so a modest paint keeps every sum, difference and blend
// modest; "over" also needs a coverage of at most 1 so that its divisor stays at least the paint's coverage.
template <Kind K>
bool TameShaped(const SolidPaint& paint) {
    if constexpr (K == Kind::Erase) return false;  // only alpha changes, through the full clamp
    const bool tame = Modest(paint.r) && Modest(paint.g) && Modest(paint.b) && Modest(paint.a);
    if constexpr (K == Kind::Over || K == Kind::OverRgb) return tame && paint.a <= 1.0f;
    return tame;
}

template <Kind K>
void ShapedKind(const SolidPaint& paint, ByteLayout layout, const ShapeBytes& shape, const ShapedRow& row, uint8_t* p,
                int x0, int x1) {
    const bool tame = TameShaped<K>(paint);
    if (shape.alphaOnly && shape.quads) {
        if (tame) ShapedRow8<K, true, true, true>(paint, layout, shape, row, p, x0, x1);
        else ShapedRow8<K, true, false, true>(paint, layout, shape, row, p, x0, x1);
    } else if (shape.alphaOnly) {
        if (tame) ShapedRow8<K, true, true, false>(paint, layout, shape, row, p, x0, x1);
        else ShapedRow8<K, true, false, false>(paint, layout, shape, row, p, x0, x1);
    } else {
        if (tame) ShapedRow8<K, false, true, false>(paint, layout, shape, row, p, x0, x1);
        else ShapedRow8<K, false, false, false>(paint, layout, shape, row, p, x0, x1);
    }
}

// The sampler's index step for one axis: the texel pair either side of coordinate c and the weight between them,
// wrapped or clamped as the texture would.
void AxisStep(float c, int size, bool repeat, int& i0, int& i1, float& t) {
    const float f = c * static_cast<float>(size) - 0.5f;
    const float fl = std::floor(f);
    t = f - fl;
    const long long i = static_cast<long long>(std::clamp(fl, -1.0e9f, 1.0e9f));
    if (repeat) {
        auto wrap = [size](long long k) {
            const long long m = k % size;
            return static_cast<int>(m < 0 ? m + size : m);
        };
        i0 = wrap(i);
        i1 = wrap(i + 1);
    } else {
        auto clampi = [size](long long k) { return static_cast<int>(k < 0 ? 0 : (k >= size ? size - 1 : k)); };
        i0 = clampi(i);
        i1 = clampi(i + 1);
    }
}

// One stamp's columns and the horizontally filtered shape rows it has read so far; kept between stamps so a
// stroke does not allocate.
struct Upright {
    int x0 = 0, n = 0, padded = 0;
    ShapeConsts k{};  // the shape's addressing, for every row of the stamp
    std::vector<int> col0, col1;
    std::vector<float> tx;
    // Per block of eight columns, the first of sixteen texels that hold all its columns, or -1 when they spread
    // wider (a shrunk shape) or run off the row's end: such a block is gathered texel by texel.
    std::vector<int> window;
    // Two rows of filtered samples, four channels each (an alpha-only shape fills only alpha), padded to whole
    // blocks of eight.
    int rowOf[2] = {-1, -1};
    int next = 0;
    std::vector<float> h[2][4];
};

Upright& UprightState() {
    thread_local Upright state;
    return state;
}

// AxisStep for the stamp's columns, eight at a time with the eight-pixel sampler's own steps: u is in [0, 1)
// there, where both give the same pairs and weights.
KROMA_AVX2 void ColumnSteps(const ShapeBytes& shape, const ShapedRow& row, int x0, Upright& st) {
    st.k = MakeShapeConsts(shape);
    const ShapeConsts& k = st.k;
    const __m256 m00 = _mm256_set1_ps(row.m00), bu = _mm256_set1_ps(row.bu), m02 = _mm256_set1_ps(row.m02);
    const __m256i lastX = _mm256_set1_epi32(x0 + st.n - 1);
    for (int i = 0; i < st.n; i += 8) {
        const __m256i xi = _mm256_min_epi32(_mm256_add_epi32(_mm256_set1_epi32(x0 + i), k.iota), lastX);
        const __m256 u = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m00, _mm256_cvtepi32_ps(xi)), bu), m02);
        const __m256 sx = _mm256_sub_ps(_mm256_mul_ps(u, k.w), k.half);
        const __m256 flx = _mm256_floor_ps(sx);
        __m256i c0, c1;
        TexelPair(k, _mm256_cvttps_epi32(flx), k.wi, k.wLast, c0, c1);
        // The vectors are padded to whole blocks; lanes past the run repeat its last column.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(st.col0.data() + i), c0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(st.col1.data() + i), c1);
        _mm256_storeu_ps(st.tx.data() + i, _mm256_sub_ps(sx, flx));
    }
}

// FilteredRow for an Alpha8 shape, eight columns at a time (the lanes past the run repeat its last column).
KROMA_AVX2 void FilterAlphaRow(const ShapeBytes& shape, const Upright& st, int j, float* out) {
    const ShapeConsts& k = st.k;
    const __m256i rowStart = _mm256_set1_epi32(j * shape.w), seven = _mm256_set1_epi32(7);
    const uint8_t* row = shape.bytes + static_cast<size_t>(j) * static_cast<size_t>(shape.w);
    for (int i = 0; i < st.n; i += 8) {
        const __m256i col0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(st.col0.data() + i));
        const __m256i col1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(st.col1.data() + i));
        __m256 c0, c1;
        if (const int lo = st.window[size_t(i / 8)]; lo >= 0) {
            // Sixteen texels in two loads, each lane picking its own: no gathers.
            const __m256 w0 = DecodeLow(k, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + lo))));
            const __m256 w1 = DecodeLow(k, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + lo + 8))));
            const __m256i i0 = _mm256_sub_epi32(col0, _mm256_set1_epi32(lo)), i1 = _mm256_sub_epi32(col1, _mm256_set1_epi32(lo));
            c0 = _mm256_blendv_ps(_mm256_permutevar8x32_ps(w0, i0), _mm256_permutevar8x32_ps(w1, i0),
                                  _mm256_castsi256_ps(_mm256_cmpgt_epi32(i0, seven)));
            c1 = _mm256_blendv_ps(_mm256_permutevar8x32_ps(w0, i1), _mm256_permutevar8x32_ps(w1, i1),
                                  _mm256_castsi256_ps(_mm256_cmpgt_epi32(i1, seven)));
        } else {
            c0 = DecodeLow(k, GatherByte(k, _mm256_add_epi32(rowStart, col0)));
            c1 = DecodeLow(k, GatherByte(k, _mm256_add_epi32(rowStart, col1)));
        }
        const __m256 t = _mm256_loadu_ps(st.tx.data() + i);
        _mm256_storeu_ps(out + i, _mm256_add_ps(c0, _mm256_mul_ps(_mm256_sub_ps(c1, c0), t)));
    }
}

// The filtered samples of shape row j across the stamp's columns: bottom = c00 + (c10 - c00) * tx, the sampler's
// first step, channel by channel.
const std::vector<float>* FilteredRow(Upright& st, const ShapeBytes& shape, int j) {
    for (int s = 0; s < 2; ++s)
        if (st.rowOf[s] == j) return st.h[s];
    const int s = st.next;
    st.next ^= 1;
    st.rowOf[s] = j;
    const auto& T = texture_detail::ByteToFloat;
    if (shape.alphaOnly) {
        FilterAlphaRow(shape, st, j, st.h[s][3].data());
    } else {
        const uint8_t* row = shape.bytes + static_cast<size_t>(j) * static_cast<size_t>(shape.w) * 4;
        const int at[4] = {shape.layout.shiftR / 8, shape.layout.shiftG / 8, shape.layout.shiftB / 8,
                           shape.layout.shiftA / 8};
        for (int ch = 0; ch < 4; ++ch) {
            float* out = st.h[s][ch].data();
            for (int i = 0; i < st.n; ++i) {
                const float c0 = T[row[size_t(st.col0[size_t(i)]) * 4 + size_t(at[ch])]];
                const float c1 = T[row[size_t(st.col1[size_t(i)]) * 4 + size_t(at[ch])]];
                out[i] = c0 + (c1 - c0) * st.tx[size_t(i)];
            }
        }
    }
    // The padding repeats the last sample, so the last block's spare lanes stay tame.
    for (int ch = 0; ch < 4; ++ch)
        for (int i = st.n; i < st.padded; ++i) st.h[s][ch][size_t(i)] = st.h[s][ch][size_t(st.n - 1)];
    return st.h[s];
}

// The sampler's second step, bottom + (top - bottom) * ty, for eight pixels.
KROMA_AVX2 inline __m256 Vertical(const float* b, const float* u, __m256 t) {
    const __m256 vb = _mm256_loadu_ps(b), vu = _mm256_loadu_ps(u);
    return _mm256_add_ps(vb, _mm256_mul_ps(_mm256_sub_ps(vu, vb), t));
}

template <Kind K, bool AlphaOnly, bool Tame>
KROMA_AVX2 void UprightRow8(const SolidPaint& paint, ByteLayout layout, const std::vector<float>* bottom,
                            const std::vector<float>* top, float ty, uint8_t* p, int n) {
    ShadedBlocks<K, AlphaOnly, Tame> shader(paint, layout);
    const __m256 t = _mm256_set1_ps(ty);
    for (int i = 0; i < n; i += 8, p += 32) {
        Lanes S{};
        if constexpr (!AlphaOnly) {
            S.r = Vertical(bottom[0].data() + i, top[0].data() + i, t);
            S.g = Vertical(bottom[1].data() + i, top[1].data() + i, t);
            S.b = Vertical(bottom[2].data() + i, top[2].data() + i, t);
        }
        S.a = Vertical(bottom[3].data() + i, top[3].data() + i, t);
        shader.Block(S, p, n - i);
    }
}

template <Kind K>
void UprightKind(const SolidPaint& paint, ByteLayout layout, bool alphaOnly, const std::vector<float>* bottom,
                 const std::vector<float>* top, float ty, uint8_t* p, int n) {
    const bool tame = TameShaped<K>(paint);
    if (alphaOnly) {
        if (tame) UprightRow8<K, true, true>(paint, layout, bottom, top, ty, p, n);
        else UprightRow8<K, true, false>(paint, layout, bottom, top, ty, p, n);
    } else {
        if (tame) UprightRow8<K, false, true>(paint, layout, bottom, top, ty, p, n);
        else UprightRow8<K, false, false>(paint, layout, bottom, top, ty, p, n);
    }
}

// An Alpha8 shape regrouped for turned stamps, with a copy of the bytes it was made from.
struct QuadTable {
    std::vector<uint8_t> source;
    int w = 0, h = 0;
    bool repeat = false;
    std::vector<uint32_t> quads;
};

QuadTable& QuadState() {
    thread_local QuadTable state;
    return state;
}

// The sampler's texel pair for lower texel i in [-1, size - 1], as TexelPair has it.
void QuadPair(int i, int size, bool repeat, int& i0, int& i1) {
    const int last = size - 1;
    i1 = i + 1;
    if (repeat) {
        i0 = i < 0 ? i + size : i;
        if (i1 > last) i1 -= size;
    } else {
        i0 = i;
    }
    i0 = std::clamp(i0, 0, last);
    i1 = std::clamp(i1, 0, last);
}

}  // namespace

void ShapedBegin(ShapeBytes& shape) {
    shape.quads = nullptr;
    if (!shape.alphaOnly || !shape.bytes || shape.w < 1 || shape.h < 1 || shape.size < 4) return;
    if (size_t(shape.w) * size_t(shape.h) > QuadTexelLimit) return;
    QuadTable& st = QuadState();
    const bool same = st.w == shape.w && st.h == shape.h && st.repeat == shape.repeat &&
                      st.source.size() == shape.size && std::memcmp(st.source.data(), shape.bytes, shape.size) == 0;
    if (!same) {
        st.source.assign(shape.bytes, shape.bytes + shape.size);
        st.w = shape.w;
        st.h = shape.h;
        st.repeat = shape.repeat;
        st.quads.resize(size_t(shape.w + 1) * size_t(shape.h + 1));
        // A texel past the bytes reads as 0, as the gathers have it.
        auto texel = [&](int i, int j) -> uint32_t {
            const size_t at = size_t(j) * size_t(shape.w) + size_t(i);
            return at < shape.size ? shape.bytes[at] : 0u;
        };
        for (int row = 0; row <= shape.h; ++row) {
            int j0, j1;
            QuadPair(row - 1, shape.h, shape.repeat, j0, j1);
            for (int col = 0; col <= shape.w; ++col) {
                int i0, i1;
                QuadPair(col - 1, shape.w, shape.repeat, i0, i1);
                st.quads[size_t(row) * size_t(shape.w + 1) + size_t(col)] =
                    texel(i0, j0) | texel(i1, j0) << 8 | texel(i0, j1) << 16 | texel(i1, j1) << 24;
            }
        }
    }
    shape.quads = st.quads.data();
}

void UprightBegin(const ShapeBytes& shape, const ShapedRow& row, int x0, int x1) {
    Upright& st = UprightState();
    st.x0 = x0;
    st.n = std::max(x1 - x0, 0);
    st.padded = (st.n + 7) / 8 * 8;
    st.rowOf[0] = st.rowOf[1] = -1;
    st.next = 0;
    if (st.col0.size() < size_t(st.padded)) {
        st.col0.resize(size_t(st.padded));
        st.col1.resize(size_t(st.padded));
        st.tx.resize(size_t(st.padded));
        st.window.resize(size_t(st.padded / 8));
        for (auto& slot : st.h)
            for (auto& ch : slot) ch.resize(size_t(st.padded));
    }
    if (shape.w < 1) return;
    ColumnSteps(shape, row, x0, st);
    for (int i = st.n; i < st.padded; ++i) {
        st.col0[size_t(i)] = st.col0[size_t(st.n - 1)];
        st.col1[size_t(i)] = st.col1[size_t(st.n - 1)];
        st.tx[size_t(i)] = st.tx[size_t(st.n - 1)];
    }
    for (int b = 0; b < st.padded / 8; ++b) {
        int lo = shape.w, hi = -1;
        for (int i = b * 8; i < b * 8 + 8; ++i) {
            lo = std::min({lo, st.col0[size_t(i)], st.col1[size_t(i)]});
            hi = std::max({hi, st.col0[size_t(i)], st.col1[size_t(i)]});
        }
        // Near the row's end the sixteen start further back, so the last block needs no gathers either.
        st.window[size_t(b)] = hi - lo < 16 && shape.w >= 16 ? std::min(lo, shape.w - 16) : -1;
    }
}

void UprightRunWide(const SolidPaint& paint, ByteLayout layout, const ShapeBytes& shape, const ShapedRow& row,
                    uint8_t* p) {
    Upright& st = UprightState();
    if (st.n <= 0 || !shape.bytes || shape.w < 1 || shape.h < 1 || (shape.alphaOnly && shape.size < 4)) return;
    // v is the same along the row; the sampler's vertical step once for all of it.
    int j0, j1;
    float ty;
    AxisStep(row.m10 * static_cast<float>(st.x0) + row.bv + row.m12, shape.h, shape.repeat, j0, j1, ty);
    const std::vector<float>* bottom = FilteredRow(st, shape, j0);
    const std::vector<float>* top = FilteredRow(st, shape, j1);
    switch (paint.kind) {
        case Kind::Over: UprightKind<Kind::Over>(paint, layout, shape.alphaOnly, bottom, top, ty, p, st.n); break;
        case Kind::OverRgb: UprightKind<Kind::OverRgb>(paint, layout, shape.alphaOnly, bottom, top, ty, p, st.n); break;
        case Kind::Erase: UprightKind<Kind::Erase>(paint, layout, shape.alphaOnly, bottom, top, ty, p, st.n); break;
        case Kind::Add: UprightKind<Kind::Add>(paint, layout, shape.alphaOnly, bottom, top, ty, p, st.n); break;
        case Kind::Sub: UprightKind<Kind::Sub>(paint, layout, shape.alphaOnly, bottom, top, ty, p, st.n); break;
        case Kind::Lerp: UprightKind<Kind::Lerp>(paint, layout, shape.alphaOnly, bottom, top, ty, p, st.n); break;
    }
}

void ShapedRunWide(const SolidPaint& paint, ByteLayout layout, const ShapeBytes& shape, const ShapedRow& row,
                   uint8_t* p, int x0, int x1) {
    if (x0 >= x1 || !shape.bytes || shape.w < 1 || shape.h < 1 || (shape.alphaOnly && shape.size < 4)) return;
    switch (paint.kind) {
        case Kind::Over: ShapedKind<Kind::Over>(paint, layout, shape, row, p, x0, x1); break;
        case Kind::OverRgb: ShapedKind<Kind::OverRgb>(paint, layout, shape, row, p, x0, x1); break;
        case Kind::Erase: ShapedKind<Kind::Erase>(paint, layout, shape, row, p, x0, x1); break;
        case Kind::Add: ShapedKind<Kind::Add>(paint, layout, shape, row, p, x0, x1); break;
        case Kind::Sub: ShapedKind<Kind::Sub>(paint, layout, shape, row, p, x0, x1); break;
        case Kind::Lerp: ShapedKind<Kind::Lerp>(paint, layout, shape, row, p, x0, x1); break;
    }
}

#else

void SolidRunWide(const SolidPaint&, ByteLayout, const SolidSpan*, int, SolidMemo&) {}
void ShapedRunWide(const SolidPaint&, ByteLayout, const ShapeBytes&, const ShapedRow&, uint8_t*, int, int) {}
void ShapedBegin(ShapeBytes& shape) { shape.quads = nullptr; }
void UprightBegin(const ShapeBytes&, const ShapedRow&, int, int) {}
void UprightRunWide(const SolidPaint&, ByteLayout, const ShapeBytes&, const ShapedRow&, uint8_t*) {}

#endif

}  // namespace lip::kroma_walk
