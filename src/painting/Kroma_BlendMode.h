#pragma once
// The seven ways a stamp combines with the canvas. Each routine's Paint() walks the stamp in the brush's
// class-wide working state (Kroma_Brush), so it only makes sense inside Kroma_Brush::Paint.
#include <cstdint>

#include "platform/core/Math.h"

namespace lip {

enum class Kroma_BlendMode : int32_t {
    AlphaBlend = 0,
    AlphaBlendRgb = 1,
    AlphaErase = 2,
    AdditiveBlend = 3,
    SubtractiveBlend = 4,
    NormalBlend = 5,
    Replace = 6,
};

namespace Kroma_Blend {

// Straight (non-premultiplied) "over": the paint's alpha covers the old pixel.
struct AlphaBlend {
    static void Paint();
    static Color Blend(Color old, Color add) {
        if (!(add.a > 0.0f)) return old;
        float keep = 1.0f - add.a;
        float a = add.a + old.a * keep;
        return {(add.r * add.a + old.r * old.a * keep) / a, (add.g * add.a + old.g * old.a * keep) / a,
                (add.b * add.a + old.b * old.a * keep) / a, a};
    }
};

// "Over" on colour only: coverage stays, and fully transparent pixels stay untouched.
struct AlphaBlendRGB {
    static void Paint();
    static Color Blend(Color old, Color add) {
        if (!(old.a > 0.0f) || !(add.a > 0.0f)) return old;
        float keep = 1.0f - add.a;
        float a = add.a + old.a * keep;
        return {(add.r * add.a + old.r * old.a * keep) / a, (add.g * add.a + old.g * old.a * keep) / a,
                (add.b * add.a + old.b * old.a * keep) / a, old.a};
    }
};

struct AlphaErase {
    static void Paint();
    static Color Blend(Color old, float sub) { return {old.r, old.g, old.b, old.a - sub}; }
};

struct AdditiveBlend {
    static void Paint();
    static Color Blend(Color old, Color add) { return old + add; }
};

struct SubtractiveBlend {
    static void Paint();
    static Color Blend(Color old, Color sub) { return old - sub; }
};

// The canvas holds a normal map: red and green are x and y as 2*channel - 1, z is rebuilt from them.
struct NormalBlend {
    static void Paint();

    static Vector3 ColorToNormalXY(Color c) { return {c.r * 2.0f - 1.0f, c.g * 2.0f - 1.0f, 0.0f}; }
    // Outside the unit disc z would be imaginary; it is taken as 0 there, so the written normal is the
    // normalised (x, y, 0) rather than the NaN that the square root would give.
    static Vector3 ComputeZ(Vector3 a) {
        float zz = 1.0f - a.x * a.x - a.y * a.y;
        return {a.x, a.y, zz > 0.0f ? std::sqrt(zz) : 0.0f};
    }
    // Alpha repeats red, as normal-map packers expect.
    static Color NormalToColor(Vector3 n) {
        return {n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, n.x * 0.5f + 0.5f};
    }
    static Vector3 CombineNormalsXY(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, 0.0f}; }
    static Vector3 CombineNormalsXY(Vector3 a, Vector3 b, float w) { return {a.x + b.x * w, a.y + b.y * w, 0.0f}; }
    static Vector3 CombineNormalsXY(Vector3 a, Vector2 b, float w) { return {a.x + b.x * w, a.y + b.y * w, 0.0f}; }
};

// Moves the pixel towards the paint by the stamp's strength.
struct Replace {
    static void Paint();
    static Color Blend(Color old, Color add) { return AlphaBlend::Blend(old, add); }
};

}  // namespace Kroma_Blend

}  // namespace lip
