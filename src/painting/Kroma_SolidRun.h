#pragma once
// Private to the painting package: solid paint (no shape, no detail) over a run of 4-byte pixels, eight at a
// time on machines with 256-bit vectors. Each lane does the scalar Blend's IEEE operations in the scalar order,
// so the stored bytes are the same as the per-pixel walk's; the exhaustive byte tests hold this in place.
#include <cstdint>

namespace lip::kroma_walk {

struct SolidPaint {
    enum class Kind : int32_t { Over, OverRgb, Erase, Add, Sub, Lerp };
    Kind kind = Kind::Over;
    // Paint colour (alpha already scaled by the opacity); Erase reads t as the amount, Lerp as the clamped
    // strength.
    float r = 0, g = 0, b = 0, a = 0, t = 0;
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

// A run of n pixels from p.
struct SolidSpan {
    uint8_t* p;
    int n;
};

// Paints the spans in order, the memo carried from one to the next. Only call when WideSolidAvailable().
void SolidRunWide(const SolidPaint& paint, ByteLayout layout, const SolidSpan* spans, int count, SolidMemo& memo);

}  // namespace lip::kroma_walk
