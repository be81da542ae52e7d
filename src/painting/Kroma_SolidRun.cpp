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
    // Asked during static start-up too, possibly before the processor model is filled in.
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
    return has;
#else
    return false;
#endif
}

bool CpuHas512() {
#if KROMA_WIDE_SOLID
    static const bool has = CpuHasWide() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl");
    return has;
#else
    return false;
#endif
}

int WidestShapedLanes() { return CpuHas512() ? 16 : 8; }

// Worked out once: the stamp asks for every row.
int shapedLanes = WidestShapedLanes();

}  // namespace

bool WideSolidAvailable() { return wideEnabled && CpuHasWide(); }

void SetWideSolidEnabled(bool enabled) { wideEnabled = enabled; }

bool ShapedLanesSupported(int lanes) { return lanes == 8 ? CpuHasWide() : lanes == 16 && CpuHas512(); }

void ForceShapedLanes(int lanes) {
    shapedLanes = lanes != 0 && ShapedLanesSupported(lanes) ? lanes : WidestShapedLanes();
}

int ShapedLanes() { return shapedLanes; }

#if KROMA_WIDE_SOLID

// Only the functions marked with these use 256- or 512-bit instructions; the rest of the game stays on the baseline
// instruction set, and the caller checks the processor first. Fused multiply-add is there for the one place written
// to use it; the build forbids contraction, so every other product still rounds on its own as in the scalar code.
#define KROMA_AVX2 __attribute__((target("avx2,fma")))
#define KROMA_AVX512 __attribute__((target("avx2,fma,avx512f,avx512bw,avx512vl")))
#define KROMA_HOT inline __attribute__((always_inline))

namespace {

using Kind = SolidPaint::Kind;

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

// Bounded (or NaN): |v| stays far below the range where truncation to an integer overflows.
bool Modest(float v) { return !(std::fabs(v) > 1e5f); }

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

// The vector operations the kernels are written over, one set per instruction set. A mask is a lane-wide
// all-ones vector for AVX2 and a mask register for AVX-512; Keep(m, x) is x where m holds, else 0.
struct Avx2Ops {
    using F = __m256;
    using I = __m256i;
    using M = __m256i;
    static constexpr int N = 8;
    KROMA_AVX2 static F Set(float v) { return _mm256_set1_ps(v); }
    KROMA_AVX2 static I SetI(int v) { return _mm256_set1_epi32(v); }
    KROMA_AVX2 static F Zero() { return _mm256_setzero_ps(); }
    KROMA_AVX2 static I ZeroI() { return _mm256_setzero_si256(); }
    KROMA_AVX2 static I Iota() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    KROMA_AVX2 static F Add(F a, F b) { return _mm256_add_ps(a, b); }
    KROMA_AVX2 static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
    KROMA_AVX2 static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    KROMA_AVX2 static F Div(F a, F b) { return _mm256_div_ps(a, b); }
    KROMA_AVX2 static F Min(F a, F b) { return _mm256_min_ps(a, b); }
    KROMA_AVX2 static F Max(F a, F b) { return _mm256_max_ps(a, b); }
    KROMA_AVX2 static F Fmadd(F a, F b, F c) { return _mm256_fmadd_ps(a, b, c); }
    KROMA_AVX2 static F Floor(F a) { return _mm256_floor_ps(a); }
    KROMA_AVX2 static F ToF(I a) { return _mm256_cvtepi32_ps(a); }
    KROMA_AVX2 static I Trunc(F a) { return _mm256_cvttps_epi32(a); }
    KROMA_AVX2 static I AsI(F a) { return _mm256_castps_si256(a); }
    KROMA_AVX2 static F AsF(I a) { return _mm256_castsi256_ps(a); }
    KROMA_AVX2 static I AddI(I a, I b) { return _mm256_add_epi32(a, b); }
    KROMA_AVX2 static I SubI(I a, I b) { return _mm256_sub_epi32(a, b); }
    KROMA_AVX2 static I MinI(I a, I b) { return _mm256_min_epi32(a, b); }
    KROMA_AVX2 static I MaxI(I a, I b) { return _mm256_max_epi32(a, b); }
    KROMA_AVX2 static I MulLo(I a, I b) { return _mm256_mullo_epi32(a, b); }
    KROMA_AVX2 static I Or(I a, I b) { return _mm256_or_si256(a, b); }
    KROMA_AVX2 static I AndNot(I a, I b) { return _mm256_andnot_si256(a, b); }
    KROMA_AVX2 static I Sll(I a, __m128i n) { return _mm256_sll_epi32(a, n); }
    template <int S>
    KROMA_AVX2 static I Slli(I a) { return _mm256_slli_epi32(a, S); }
    template <int S>
    KROMA_AVX2 static I Srli(I a) { return _mm256_srli_epi32(a, S); }
    KROMA_AVX2 static I Srlv(I a, I n) { return _mm256_srlv_epi32(a, n); }
    KROMA_AVX2 static I Shuffle(I a, I c) { return _mm256_shuffle_epi8(a, c); }
    KROMA_AVX2 static I Packs32(I a, I b) { return _mm256_packs_epi32(a, b); }
    KROMA_AVX2 static I Packus16(I a, I b) { return _mm256_packus_epi16(a, b); }
    template <int Scale>
    KROMA_AVX2 static I Gather(const int* base, I at) { return _mm256_i32gather_epi32(base, at, Scale); }
    KROMA_AVX2 static I Last(I a) { return _mm256_permutevar8x32_epi32(a, _mm256_set1_epi32(7)); }
    KROMA_AVX2 static M CmpGtI(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
    KROMA_AVX2 static M CmpEqI(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
    KROMA_AVX2 static M CmpLt(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_LT_OQ)); }
    KROMA_AVX2 static M CmpGt(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_GT_OQ)); }
    KROMA_AVX2 static M CmpEq(F a, F b) { return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_EQ_OQ)); }
    KROMA_AVX2 static M And(M a, M b) { return _mm256_and_si256(a, b); }
    KROMA_AVX2 static bool All(M m) { return _mm256_movemask_epi8(m) == -1; }
    KROMA_AVX2 static I Keep(M m, I a) { return _mm256_and_si256(m, a); }
    // b where m holds, else a.
    KROMA_AVX2 static F BlendF(M m, F a, F b) { return _mm256_blendv_ps(a, b, _mm256_castsi256_ps(m)); }
    KROMA_AVX2 static I BlendI(M m, I a, I b) { return _mm256_blendv_epi8(a, b, m); }
    KROMA_AVX2 static I LoadI(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    KROMA_AVX2 static void StoreI(void* p, I v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    KROMA_AVX2 static F LoadF(const float* p) { return _mm256_loadu_ps(p); }
    // A byte shuffle control: the same sixteen bytes in every 128-bit lane.
    KROMA_AVX2 static I Control(const int8_t* c) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(c)); }
};

// GCC 12's AVX-512 headers fill "undefined" source vectors with a self-initialised variable, which its own
// uninitialised-use check then reports at every inlined call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

struct Avx512Ops {
    using F = __m512;
    using I = __m512i;
    using M = __mmask16;
    static constexpr int N = 16;
    KROMA_AVX512 static F Set(float v) { return _mm512_set1_ps(v); }
    KROMA_AVX512 static I SetI(int v) { return _mm512_set1_epi32(v); }
    KROMA_AVX512 static F Zero() { return _mm512_setzero_ps(); }
    KROMA_AVX512 static I ZeroI() { return _mm512_setzero_si512(); }
    KROMA_AVX512 static I Iota() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
    KROMA_AVX512 static F Add(F a, F b) { return _mm512_add_ps(a, b); }
    KROMA_AVX512 static F Sub(F a, F b) { return _mm512_sub_ps(a, b); }
    KROMA_AVX512 static F Mul(F a, F b) { return _mm512_mul_ps(a, b); }
    KROMA_AVX512 static F Div(F a, F b) { return _mm512_div_ps(a, b); }
    KROMA_AVX512 static F Min(F a, F b) { return _mm512_min_ps(a, b); }
    KROMA_AVX512 static F Max(F a, F b) { return _mm512_max_ps(a, b); }
    KROMA_AVX512 static F Fmadd(F a, F b, F c) { return _mm512_fmadd_ps(a, b, c); }
    KROMA_AVX512 static F Floor(F a) { return _mm512_roundscale_ps(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    KROMA_AVX512 static F ToF(I a) { return _mm512_cvtepi32_ps(a); }
    KROMA_AVX512 static I Trunc(F a) { return _mm512_cvttps_epi32(a); }
    KROMA_AVX512 static I AsI(F a) { return _mm512_castps_si512(a); }
    KROMA_AVX512 static F AsF(I a) { return _mm512_castsi512_ps(a); }
    KROMA_AVX512 static I AddI(I a, I b) { return _mm512_add_epi32(a, b); }
    KROMA_AVX512 static I SubI(I a, I b) { return _mm512_sub_epi32(a, b); }
    KROMA_AVX512 static I MinI(I a, I b) { return _mm512_min_epi32(a, b); }
    KROMA_AVX512 static I MaxI(I a, I b) { return _mm512_max_epi32(a, b); }
    KROMA_AVX512 static I MulLo(I a, I b) { return _mm512_mullo_epi32(a, b); }
    KROMA_AVX512 static I Or(I a, I b) { return _mm512_or_si512(a, b); }
    KROMA_AVX512 static I AndNot(I a, I b) { return _mm512_andnot_si512(a, b); }
    KROMA_AVX512 static I Sll(I a, __m128i n) { return _mm512_sll_epi32(a, n); }
    template <int S>
    KROMA_AVX512 static I Slli(I a) { return _mm512_slli_epi32(a, S); }
    template <int S>
    KROMA_AVX512 static I Srli(I a) { return _mm512_srli_epi32(a, S); }
    KROMA_AVX512 static I Srlv(I a, I n) { return _mm512_srlv_epi32(a, n); }
    KROMA_AVX512 static I Shuffle(I a, I c) { return _mm512_shuffle_epi8(a, c); }
    KROMA_AVX512 static I Packs32(I a, I b) { return _mm512_packs_epi32(a, b); }
    KROMA_AVX512 static I Packus16(I a, I b) { return _mm512_packus_epi16(a, b); }
    template <int Scale>
    KROMA_AVX512 static I Gather(const int* base, I at) { return _mm512_i32gather_epi32(at, base, Scale); }
    KROMA_AVX512 static I Last(I a) { return _mm512_permutexvar_epi32(_mm512_set1_epi32(15), a); }
    KROMA_AVX512 static M CmpGtI(I a, I b) { return _mm512_cmpgt_epi32_mask(a, b); }
    KROMA_AVX512 static M CmpEqI(I a, I b) { return _mm512_cmpeq_epi32_mask(a, b); }
    KROMA_AVX512 static M CmpLt(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    KROMA_AVX512 static M CmpGt(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
    KROMA_AVX512 static M CmpEq(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ); }
    KROMA_AVX512 static M And(M a, M b) { return M(a & b); }
    KROMA_AVX512 static bool All(M m) { return m == 0xffff; }
    KROMA_AVX512 static I Keep(M m, I a) { return _mm512_maskz_mov_epi32(m, a); }
    // b where m holds, else a.
    KROMA_AVX512 static F BlendF(M m, F a, F b) { return _mm512_mask_blend_ps(m, a, b); }
    KROMA_AVX512 static I BlendI(M m, I a, I b) { return _mm512_mask_blend_epi32(m, a, b); }
    KROMA_AVX512 static I LoadI(const void* p) { return _mm512_loadu_si512(p); }
    KROMA_AVX512 static void StoreI(void* p, I v) { _mm512_storeu_si512(p, v); }
    KROMA_AVX512 static F LoadF(const float* p) { return _mm512_loadu_ps(p); }
    // A byte shuffle control: the same sixteen bytes in every 128-bit lane.
    KROMA_AVX512 static I Control(const int8_t* c) { return _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(c))); }
};

// The integer form of a Replace paint at its solid strength: (b * m + k) >> 24 per channel r, g, b, a, checked to
// give the float formula's byte for all 256 values (FitLerp).
struct LerpFit {
    uint32_t m[4], k[4];
};

// The fit for this paint at paint.t, or null where none holds (the last paint's is kept).
const LerpFit* SolidLerpFit(const SolidPaint& paint);

// One row of an upright stamp for the kernels: its pixels, the filtered shape rows either side (r, g, b, a runs
// `padded` floats apart, or alpha alone) and the weight between them.
struct UprightLine {
    uint8_t* p;
    const float* bottom;
    const float* top;
    float ty;
};

// Counts the shaped stamps this thread begins (UprightBegin, ShapedBegin), so state kept from row to row knows
// when a new stamp, with a new paint, has started.
thread_local uint64_t shapedStamp = 0;

namespace lanes8 {
using V = Avx2Ops;
#define KROMA_LANES KROMA_AVX2
#include "painting/Kroma_LaneKernels.inc"
#undef KROMA_LANES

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

template <Kind K, bool Tame>
struct FloatKernel {
    Consts c;
    KROMA_AVX2 __m256i operator()(__m256i raw) const { return Apply<K, Tame>(c, raw); }
};

// Replace moves each channel byte by a function of that byte alone. When (b * m + k) >> 24 in 32-bit integers
// gives the very bytes of the float formula for all 256 values of every channel (LerpFit, above), that is used
// instead: it checks out for nearly every paint, and is far cheaper than the float round trip.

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

template <Kind K>
void RunKind(const SolidPaint& paint, ByteLayout layout, const SolidSpan* spans, int count, SolidMemo& memo) {
    bool tame = Modest(paint.r) && Modest(paint.g) && Modest(paint.b) && Modest(paint.a) && Modest(paint.t);
    // "Over" divides by a + old alpha * (1 - a), which stays at least a when a is at most 1.
    if constexpr (K == Kind::Over || K == Kind::OverRgb) tame = tame && paint.a <= 1.0f;
    if (tame) Run<K, true>(paint, layout, spans, count, memo);
    else Run<K, false>(paint, layout, spans, count, memo);
}

// One stamp's columns and the horizontally filtered shape rows it has read so far. Kept between stamps, so a
// stroke does not allocate, and so a stroke of same-sized stamps under one shape filters each row once: the rows
// stay while the next stamp's columns and the shape's bytes (checked against a copy) are the same.
struct Upright {
    int x0 = 0, n = 0, padded = 0;
    ShapeConsts k{};  // the shape's addressing, for every row of the stamp
    std::vector<int> col0, col1;
    std::vector<float> tx;
    // Per block of eight columns, the first of sixteen texels that hold all its columns, or -1 when they spread
    // wider (a shrunk shape) or run off the row's end: such a block is gathered texel by texel.
    std::vector<int> window;
    // The same for the sixteen-column blocks of the widest form and 32 texels.
    std::vector<int> window16;
    // Each block of eight's lowest and highest texel, the windows' inputs.
    std::vector<int> spreadLo, spreadHi;
    // The next stamp's columns, worked out before they are compared with these.
    std::vector<int> nextCol0, nextCol1;
    std::vector<float> nextTx;
    // Filtered rows, each in a slot of `channels` runs of `padded` floats (an alpha-only shape fills alpha alone);
    // slotOf[j] is shape row j's slot, or -1 while it is unfiltered.
    int channels = 1, used = 0;
    std::vector<int> slotOf;
    std::vector<float> slots;
    // What the rows were filtered from; reusable only while `keyed` (a shape small enough to keep a copy of).
    bool keyed = false;
    int w = 0, h = 0;
    bool repeat = false, alphaOnly = false;
    ByteLayout layout{};
    std::vector<uint8_t> source;
};

Upright& UprightState() {
    thread_local Upright state;
    return state;
}

// The sampler's step along one axis for eight coordinates c (0..1 across the shape of `size` texels): each
// one's texel pair and the weight of the second, as the scalar sampler works them out.
KROMA_AVX2 inline void AxisStep(const ShapeConsts& k, __m256 c, __m256 size, __m256i sizeI, __m256i last, int* i0s,
                                int* i1s, float* ts) {
    const __m256 sc = _mm256_sub_ps(_mm256_mul_ps(c, size), k.half);
    const __m256 fl = _mm256_floor_ps(sc);
    __m256i i0, i1;
    TexelPair(k, _mm256_cvttps_epi32(fl), sizeI, last, i0, i1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(i0s), i0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(i1s), i1);
    _mm256_storeu_ps(ts, _mm256_sub_ps(sc, fl));
}

// The sampler's index step for the stamp's columns, eight at a time: the texel pair either side of each u and the
// weight between them, wrapped or clamped as the texture would (u is in [0, 1), so TexelPair's one step either way
// is all the wrap needs). Lanes past the run repeat its last column, to whole blocks of sixteen. Also sets the
// stamp's shape addressing.
KROMA_AVX2 void ColumnSteps(const ShapeBytes& shape, const ShapedRow& row, int x0, int n, Upright& st, int* col0s,
                            int* col1s, float* txs) {
    st.k = MakeShapeConsts(shape);
    const ShapeConsts& k = st.k;
    const __m256 m00 = _mm256_set1_ps(row.m00), bu = _mm256_set1_ps(row.bu), m02 = _mm256_set1_ps(row.m02);
    const __m256i lastX = _mm256_set1_epi32(x0 + n - 1);
    for (int i = 0; i < n; i += 8) {
        const __m256i xi = _mm256_min_epi32(_mm256_add_epi32(_mm256_set1_epi32(x0 + i), k.iota), lastX);
        const __m256 u = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m00, _mm256_cvtepi32_ps(xi)), bu), m02);
        AxisStep(k, u, k.w, k.wi, k.wLast, col0s + i, col1s + i, txs + i);
    }
    for (int i = (n + 7) / 8 * 8; i < (n + 15) / 16 * 16; ++i) {
        col0s[i] = col0s[n - 1];
        col1s[i] = col1s[n - 1];
        txs[i] = txs[n - 1];
    }
}

// The lowest and highest texel of each block of eight columns, either side of each pair, into lo and hi.
KROMA_AVX2 void ColumnSpreads(const Upright& st, int* lo, int* hi) {
    for (int b = 0; b < st.padded / 8; ++b) {
        const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(st.col0.data() + b * 8));
        const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(st.col1.data() + b * 8));
        __m128i mn = _mm_min_epi32(_mm256_castsi256_si128(_mm256_min_epi32(c0, c1)),
                                   _mm256_extracti128_si256(_mm256_min_epi32(c0, c1), 1));
        __m128i mx = _mm_max_epi32(_mm256_castsi256_si128(_mm256_max_epi32(c0, c1)),
                                   _mm256_extracti128_si256(_mm256_max_epi32(c0, c1), 1));
        mn = _mm_min_epi32(mn, _mm_shuffle_epi32(mn, 0x4e));
        mx = _mm_max_epi32(mx, _mm_shuffle_epi32(mx, 0x4e));
        mn = _mm_min_epi32(mn, _mm_shuffle_epi32(mn, 0xb1));
        mx = _mm_max_epi32(mx, _mm_shuffle_epi32(mx, 0xb1));
        lo[b] = _mm_cvtsi128_si32(mn);
        hi[b] = _mm_cvtsi128_si32(mx);
    }
}

// The same step for count rows' v, eight at a time (the arrays have room for whole blocks).
KROMA_AVX2 void RowSteps(const Upright& st, const float* vs, int count, int* j0s, int* j1s, float* tys) {
    const ShapeConsts& k = st.k;
    for (int i = 0; i < count; i += 8)
        AxisStep(k, _mm256_loadu_ps(vs + i), k.h, k.hi, k.hLast, j0s + i, j1s + i, tys + i);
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

}  // namespace lanes8

const LerpFit* SolidLerpFit(const SolidPaint& paint) { return lanes8::LerpFitFor(paint); }

// The shaped kernels sixteen pixels a block. Solid paint stays eight wide: its flat runs are bound by the stores.
namespace lanes16 {
using V = Avx512Ops;
#define KROMA_LANES KROMA_AVX512
#include "painting/Kroma_LaneKernels.inc"
#undef KROMA_LANES

// FilterAlphaRow sixteen columns at a time: each block's pairs are picked with one permute each from a window of
// 32 texels decoded from two loads (or gathered when a shrunk shape spreads a block wider, or the shape is narrower
// than the window). The same decoded texels and the same c0 + (c1 - c0) * tx, so the same floats.
KROMA_AVX512 void FilterAlphaRow(const ShapeBytes& shape, const lanes8::Upright& st, int j, float* out) {
    const uint8_t* row = shape.bytes + static_cast<size_t>(j) * static_cast<size_t>(shape.w);
    const I pickLow = V::Control(ControlsFor({0, 8, 16, 24}).pick[0]);
    const int* col0s = st.col0.data();
    const int* col1s = st.col1.data();
    const int* windows = st.window16.data();
    const float* txs = st.tx.data();
    for (int i = 0; i < st.n; i += 16) {
        const I col0 = V::LoadI(col0s + i), col1 = V::LoadI(col1s + i);
        F c0, c1;
        if (const int lo = windows[i / 16]; lo >= 0) {
            const F w0 = Decode(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + lo))), pickLow);
            const F w1 = Decode(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + lo + 16))), pickLow);
            const I at = V::SetI(lo);
            c0 = _mm512_permutex2var_ps(w0, V::SubI(col0, at), w1);
            c1 = _mm512_permutex2var_ps(w0, V::SubI(col1, at), w1);
        } else {
            const ShapeConsts k = MakeShapeConsts(shape);
            const I rowStart = V::SetI(j * shape.w);
            c0 = DecodeLow(k, GatherByte(k, V::AddI(rowStart, col0)));
            c1 = DecodeLow(k, GatherByte(k, V::AddI(rowStart, col1)));
        }
        const F t = V::LoadF(txs + i);
        _mm512_storeu_ps(out + i, V::Add(c0, V::Mul(V::Sub(c1, c0), t)));
    }
}
}  // namespace lanes16

#pragma GCC diagnostic pop

// The filtered samples of shape row j across the stamp's columns: bottom = c00 + (c10 - c00) * tx, the sampler's
// first step, channel by channel (r, g, b, a, each `padded` floats; an alpha-only shape has alpha alone). Filtered
// into a free slot the first time a stamp with these columns asks; the caller makes sure one is free.
const float* FilterRow(lanes8::Upright& st, const ShapeBytes& shape, int j) {
    const size_t slotSize = size_t(st.channels) * size_t(st.padded);
    const int slot = st.used++;
    st.slotOf[size_t(j)] = slot;
    float* out = st.slots.data() + size_t(slot) * slotSize;
    const auto& T = texture_detail::ByteToFloat;
    if (shape.alphaOnly) {
        if (ShapedLanes() == 16) lanes16::FilterAlphaRow(shape, st, j, out);
        else lanes8::FilterAlphaRow(shape, st, j, out);
    } else {
        const uint8_t* row = shape.bytes + static_cast<size_t>(j) * static_cast<size_t>(shape.w) * 4;
        const int at[4] = {shape.layout.shiftR / 8, shape.layout.shiftG / 8, shape.layout.shiftB / 8,
                           shape.layout.shiftA / 8};
        for (int ch = 0; ch < 4; ++ch) {
            float* o = out + size_t(ch) * size_t(st.padded);
            for (int i = 0; i < st.n; ++i) {
                const float c0 = T[row[size_t(st.col0[size_t(i)]) * 4 + size_t(at[ch])]];
                const float c1 = T[row[size_t(st.col1[size_t(i)]) * 4 + size_t(at[ch])]];
                o[i] = c0 + (c1 - c0) * st.tx[size_t(i)];
            }
        }
    }
    // The padding repeats the last sample, so the last block's spare lanes stay tame.
    for (int ch = 0; ch < st.channels; ++ch) {
        float* o = out + size_t(ch) * size_t(st.padded);
        for (int i = st.n; i < st.padded; ++i) o[i] = o[st.n - 1];
    }
    return out;
}

inline const float* FilteredRow(lanes8::Upright& st, const ShapeBytes& shape, int j) {
    const int slot = st.slotOf[size_t(j)];
    if (slot >= 0) return st.slots.data() + size_t(slot) * size_t(st.channels) * size_t(st.padded);
    return FilterRow(st, shape, j);
}

// Room for `rows` more filtered rows. Slots are taken for the whole of a stroke's repeated stamps; past a budget
// (a tall shape under wide stamps) they are all given up and filtered again as needed.
void ReserveSlots(lanes8::Upright& st, int rows) {
    rows = std::min(rows, st.h);
    constexpr size_t BudgetFloats = size_t(1) << 18;
    const size_t slotSize = size_t(st.channels) * size_t(st.padded);
    const int most = std::max(rows, static_cast<int>(std::min<size_t>(size_t(st.h), BudgetFloats / slotSize)));
    if (most < st.h && st.used + rows > most) {
        std::fill(st.slotOf.begin(), st.slotOf.end(), -1);
        st.used = 0;
    }
    const int need = std::min(st.used + rows, st.h);
    if (st.slots.size() < size_t(need) * slotSize)
        st.slots.resize(size_t(std::min(most, std::max(need, 2 * st.used + 8))) * slotSize);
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

void SolidRunWide(const SolidPaint& paint, ByteLayout layout, const SolidSpan* spans, int count, SolidMemo& memo) {
    if (count <= 0) return;
    switch (paint.kind) {
        case Kind::Over:
            // No coverage leaves every pixel as it was.
            if (paint.a > 0.0f) lanes8::RunKind<Kind::Over>(paint, layout, spans, count, memo);
            break;
        case Kind::OverRgb:
            if (paint.a > 0.0f) lanes8::RunKind<Kind::OverRgb>(paint, layout, spans, count, memo);
            break;
        case Kind::Erase: lanes8::Run<Kind::Erase, false>(paint, layout, spans, count, memo); break;
        case Kind::Add: lanes8::RunKind<Kind::Add>(paint, layout, spans, count, memo); break;
        case Kind::Sub: lanes8::RunKind<Kind::Sub>(paint, layout, spans, count, memo); break;
        case Kind::Lerp: lanes8::RunKind<Kind::Lerp>(paint, layout, spans, count, memo); break;
    }
}


void ShapedBegin(ShapeBytes& shape) {
    ++shapedStamp;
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
    ++shapedStamp;
    lanes8::Upright& st = lanes8::UprightState();
    const int n = std::max(x1 - x0, 0);
    // Padded to whole blocks of the widest form.
    const int padded = (n + 15) / 16 * 16;
    st.x0 = x0;
    if (n == 0 || shape.w < 1 || shape.h < 1) {
        st.n = n;
        st.keyed = false;
        return;
    }
    if (st.nextCol0.size() < size_t(padded)) {
        st.nextCol0.resize(size_t(padded));
        st.nextCol1.resize(size_t(padded));
        st.nextTx.resize(size_t(padded));
    }
    lanes8::ColumnSteps(shape, row, x0, n, st, st.nextCol0.data(), st.nextCol1.data(), st.nextTx.data());
    const size_t cols = size_t(padded);
    const bool same = st.keyed && st.n == n && st.w == shape.w && st.h == shape.h && st.repeat == shape.repeat &&
                      st.alphaOnly == shape.alphaOnly &&
                      (shape.alphaOnly || std::memcmp(&st.layout, &shape.layout, sizeof st.layout) == 0) &&
                      std::memcmp(st.col0.data(), st.nextCol0.data(), cols * sizeof(int)) == 0 &&
                      std::memcmp(st.col1.data(), st.nextCol1.data(), cols * sizeof(int)) == 0 &&
                      std::memcmp(st.tx.data(), st.nextTx.data(), cols * sizeof(float)) == 0 &&
                      st.source.size() == shape.size && std::memcmp(st.source.data(), shape.bytes, shape.size) == 0;
    if (same) return;
    st.n = n;
    st.padded = padded;
    std::swap(st.col0, st.nextCol0);
    std::swap(st.col1, st.nextCol1);
    std::swap(st.tx, st.nextTx);
    st.w = shape.w;
    st.h = shape.h;
    st.repeat = shape.repeat;
    st.alphaOnly = shape.alphaOnly;
    st.layout = shape.layout;
    st.channels = shape.alphaOnly ? 1 : 4;
    st.slotOf.assign(size_t(shape.h), -1);
    st.used = 0;
    // Only a shape small enough to compare cheaply is kept; a larger one is filtered afresh each stamp.
    constexpr size_t KeptBytes = 64 * 1024;
    st.keyed = shape.size <= KeptBytes;
    if (st.keyed) st.source.assign(shape.bytes, shape.bytes + shape.size);
    else st.source.clear();
    st.window.resize(size_t(padded / 8));
    st.window16.resize(size_t(padded / 16));
    st.spreadLo.resize(size_t(padded / 8));
    st.spreadHi.resize(size_t(padded / 8));
    lanes8::ColumnSpreads(st, st.spreadLo.data(), st.spreadHi.data());
    for (int b = 0; b < padded / 8; ++b) {
        const int lo = st.spreadLo[size_t(b)], hi = st.spreadHi[size_t(b)];
        // Near the row's end the sixteen start further back, so the last block needs no gathers either.
        st.window[size_t(b)] = hi - lo < 16 && shape.w >= 16 ? std::min(lo, shape.w - 16) : -1;
    }
    for (int b = 0; b < padded / 16; ++b) {
        const int lo = std::min(st.spreadLo[size_t(2 * b)], st.spreadLo[size_t(2 * b + 1)]);
        const int hi = std::max(st.spreadHi[size_t(2 * b)], st.spreadHi[size_t(2 * b + 1)]);
        // As for eight: near the row's end the 32 start further back.
        st.window16[size_t(b)] = hi - lo < 32 && shape.w >= 32 ? std::min(lo, shape.w - 32) : -1;
    }
}

void UprightRunWide(const SolidPaint& paint, ByteLayout layout, const ShapeBytes& shape, const UprightRow* rows,
                    int count) {
    lanes8::Upright& st = lanes8::UprightState();
    if (st.n <= 0 || !shape.bytes || shape.w < 1 || shape.h < 1 || (shape.alphaOnly && shape.size < 4)) return;
    // The rows' filtered shape rows first, then the kernel over all of them in one call.
    constexpr int Chunk = 64;
    UprightLine lines[Chunk];
    alignas(32) float vs[Chunk];
    alignas(32) int j0s[Chunk], j1s[Chunk];
    alignas(32) float tys[Chunk];
    for (int done = 0; done < count; done += Chunk) {
        const int rowsNow = std::min(count - done, Chunk);
        ReserveSlots(st, 2 * rowsNow);
        for (int r = 0; r < rowsNow; ++r) vs[r] = rows[done + r].v;
        for (int r = rowsNow; r < (rowsNow + 7) / 8 * 8; ++r) vs[r] = vs[rowsNow - 1];
        // v is the same along each row; the sampler's vertical step once for all of it.
        lanes8::RowSteps(st, vs, rowsNow, j0s, j1s, tys);
        for (int r = 0; r < rowsNow; ++r) {
            lines[r].p = rows[done + r].p;
            lines[r].bottom = FilteredRow(st, shape, j0s[r]);
            lines[r].top = FilteredRow(st, shape, j1s[r]);
            lines[r].ty = tys[r];
        }
        if (ShapedLanes() == 16) lanes16::UprightAnyKind(paint, layout, shape.alphaOnly, lines, rowsNow, st.n, st.padded);
        else lanes8::UprightAnyKind(paint, layout, shape.alphaOnly, lines, rowsNow, st.n, st.padded);
    }
}

void ShapedRunWide(const SolidPaint& paint, ByteLayout layout, const ShapeBytes& shape, const ShapedSpan* spans,
                   int count) {
    if (count <= 0 || !shape.bytes || shape.w < 1 || shape.h < 1 || (shape.alphaOnly && shape.size < 4)) return;
    if (ShapedLanes() == 16) lanes16::ShapedAnyKind(paint, layout, shape, spans, count);
    else lanes8::ShapedAnyKind(paint, layout, shape, spans, count);
}

#else

void SolidRunWide(const SolidPaint&, ByteLayout, const SolidSpan*, int, SolidMemo&) {}
void ShapedRunWide(const SolidPaint&, ByteLayout, const ShapeBytes&, const ShapedSpan*, int) {}
void ShapedBegin(ShapeBytes& shape) { shape.quads = nullptr; }
void UprightBegin(const ShapeBytes&, const ShapedRow&, int, int) {}
void UprightRunWide(const SolidPaint&, ByteLayout, const ShapeBytes&, const UprightRow*, int) {}

#endif

}  // namespace lip::kroma_walk
