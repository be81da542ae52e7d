#pragma once
// Private to the painting package: solid paint (no shape, no detail) over a run of 4-byte pixels, eight at a
// time on machines with 256-bit vectors, and shaped paint eight or sixteen at a time. Each lane does the scalar
// Blend's IEEE operations in the scalar order, so the stored bytes are the same as the per-pixel walk's; the
// exhaustive byte tests hold this in place.
#include <cstddef>
#include <cstdint>

namespace lip::kroma_walk {

struct SolidPaint {
    enum class Kind : int32_t { Over, OverRgb, Erase, Add, Sub, Lerp };
    Kind kind = Kind::Over;
    // Paint colour (alpha already scaled by the opacity); Erase reads t as the amount, Lerp as the clamped
    // strength.
    float r = 0, g = 0, b = 0, a = 0, t = 0;
    float opacity = 0;  // the brush's own, unclamped: a shaped stamp scales it by the shape's alpha per pixel
};

// Where each channel sits in a 32-bit pixel as read from memory.
struct ByteLayout {
    int shiftR, shiftG, shiftB, shiftA;
};

// The last pixel worked out and its answer: runs of equal pixels (a fresh canvas, an area already painted)
// reuse it.
struct SolidMemo {
    uint32_t in = 0, out = 0;
    bool valid = false;
};

// True when this machine runs the wide form (and tests have not switched it off).
bool WideSolidAvailable();
// Tests switch the wide form off to check the narrow one on the same machine.
void SetWideSolidEnabled(bool enabled);

// The shaped form's lane width: 16 pixels a block where the processor has AVX-512 (F, BW and VL), else 8. Every
// width stores the same bytes. Tests and benchmarks force one (8 or 16) to check or time each on the same
// machine; 0, or a width this processor lacks, goes back to the widest it has.
bool ShapedLanesSupported(int lanes);
void ForceShapedLanes(int lanes);
int ShapedLanes();

// A run of n pixels from p.
struct SolidSpan {
    uint8_t* p;
    int n;
};

// Paints the spans in order, the memo carried from one to the next. Only call when WideSolidAvailable().
void SolidRunWide(const SolidPaint& paint, ByteLayout layout, const SolidSpan* spans, int count, SolidMemo& memo);

// A shape texture's bytes as the shaped run samples them: Alpha8 (one byte a texel, at least four in all) or a
// 4-byte layout.
struct ShapeBytes {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    int w = 0, h = 0;
    bool alphaOnly = false;
    ByteLayout layout{0, 8, 16, 24};
    bool repeat = true;
    // Set by ShapedBegin for the stamp: each lower texel's four bilinear corners in one word.
    const uint32_t* quads = nullptr;
};

// One row of a shaped stamp: pixel x samples the shape at u = (m00 * x + bu) + m02, v = (m10 * x + bv) + m12,
// the expressions the walk's inside test uses, so every u and v is in [0, 1).
struct ShapedRow {
    float m00, bu, m02, m10, bv, m12;
};

// Once per turned stamp, before its rows: an Alpha8 shape of at most QuadTexelLimit texels gets a table holding,
// for each lower texel (i, j) from (-1, -1) to (w - 1, h - 1), its four bilinear corners, wrapped or clamped as
// the sampler would, in one word, so one gather reads all four. The table is kept for the next stamp as long as
// the shape's bytes are the same, which is checked against a copy: a stroke reuses one shape.
// ShapedBegin and UprightBegin also start the stamp's shading state, which the row calls carry from row to row
// (the paint's constants, the memo of the last pixel worked out, Replace's integer fit): call one of them before
// each shaped stamp's first row.
constexpr size_t QuadTexelLimit = 128 * 128;
void ShapedBegin(ShapeBytes& shape);

// Pixels [x0, x1) of one row of a turned stamp, from p (pixel x0).
struct ShapedSpan {
    uint8_t* p;
    ShapedRow row;
    int x0, x1;
};

// Paints the spans in order, a block of pixels at a time, each shaped by the bilinear sample of the shape, with
// the scalar Blend's and the texture sampler's IEEE operations in their order, so the bytes are the same. Erase,
// Lerp and the rest as in SolidRunWide; only call when WideSolidAvailable().
void ShapedRunWide(const SolidPaint& paint, ByteLayout layout, const ShapeBytes& shape, const ShapedSpan* spans,
                   int count);

// An upright stamp (no turn or shear: u depends on x alone, v on y alone) touches the same run [x0, x1) in every
// row and samples the same texel columns there. UprightBegin works those columns out once per stamp, and
// UprightRunWide filters each shape row across them once, however many canvas rows read it, leaving only the
// vertical step per pixel. The filtered rows are kept for the next stamp while its columns and the shape's bytes
// (checked against a copy, for a shape of up to 64 KiB) are the same: a stroke repeats one size. Same bytes as
// ShapedRunWide.
void UprightBegin(const ShapeBytes& shape, const ShapedRow& row, int x0, int x1);
// A row of an upright stamp: its pixel x0 and the v its pixels sample at, (m10 * x0 + bv) + m12.
struct UprightRow {
    uint8_t* p;
    float v;
};
// Paints the rows (each on the run UprightBegin was given) in one call, so the row setup is paid once.
void UprightRunWide(const SolidPaint& paint, ByteLayout layout, const ShapeBytes& shape, const UprightRow* rows,
                    int count);

}  // namespace lip::kroma_walk
