/*
 * Runs one stamp over the canvas held in Kroma_Brush's class-wide working state, with one Paint()
 * for each blend mode. Each Paint() stops when there is no canvas, takes a fixed snapshot through
 * BeginStamp and hands Walk a per-pixel function. Except in NormalBlend it also passes a
 * four-pixel form and a SolidPaint that describe the same paint, so a changed formula has to
 * change in all of them. BeginStamp alters the working colour, so it may run just once per stamp,
 * after Kroma_Brush::Paint has filled the state.
 */
#include "painting/Kroma_BlendMode.h"

#include <cmath>

#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Helper.h"
#include "painting/Kroma_PixelWalk.h"
#include "painting/Kroma_SolidRun.h"

namespace lip {

namespace {

using namespace kroma_walk;

// Everything a blend needs that stays fixed for one stamp, read once from the working state.
struct StampInputs {
    lip::Color c;          // paint colour, alpha already scaled by the opacity
    float opacity;
    Vector2 direction;
    Texture2D* shape;
    Texture2D* detail;
    bool shapeIsMask;      // an alpha-only shape is a mask even for NormalBlend
};

// A colour alpha of 0.8 at opacity 0.5 becomes 0.4; a second call in the same stamp would scale it
// again, to 0.2.
StampInputs BeginStamp() {
    // The working copy's alpha carries the opacity from here on.
    Kroma_Brush::color.a = Kroma_Brush::color.a * Kroma_Brush::opacity;
    StampInputs in{Kroma_Brush::color, Kroma_Brush::opacity, Kroma_Brush::direction, Kroma_Brush::shape,
                   Kroma_Brush::detail, false};
    in.shapeIsMask = in.shape && in.shape->format() == TextureFormat::Alpha8;
    return in;
}

// k = c x S x D, each factor only when there is one.
inline lip::Color PaintColor(const StampInputs& in, lip::Color S, lip::Color D, bool useShape, bool useDetail) {
    lip::Color k = in.c;
    if (useShape) k = k * S;
    if (useDetail) k = k * D;
    return k;
}

#if defined(__SSE2__)
// Four-pixel forms of the solid paints (no shape, no detail), operation for operation the scalar Blend.
struct VecAlphaBlend {
    // What depends on the paint alone is worked out once. keep is the share of the old pixel that
    // shows through: 0.75 for a paint alpha of 0.25.
    V4 ka, keep, kr, kg, kb;
    bool keepAlpha;  // AlphaBlendRGB: colour only, and only where the old pixel has coverage
    VecAlphaBlend(lip::Color k, bool rgbOnly)
        : ka(Splat(k.a)), keep(Splat(1.0f - k.a)), kr(Splat(k.r * k.a)), kg(Splat(k.g * k.a)),
          kb(Splat(k.b * k.a)), keepAlpha(rgbOnly) {}
    void operator()(V4& r, V4& g, V4& b, V4& a) const {
        // Paint alpha 0.5 over an old alpha of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, and the weighted
        // colours are divided by that to stay straight. With both alphas at 0 this would be 0 / 0,
        // so Paint() turns away a solid paint without coverage beforehand.
        const V4 na = ka + a * keep;
        const V4 nr = (kr + r * a * keep) / na, ng = (kg + g * a * keep) / na, nb = (kb + b * a * keep) / na;
        if (!keepAlpha) {
            r = nr;
            g = ng;
            b = nb;
            a = na;
            return;
        }
        // The mask stands in for the scalar early return on an old alpha of 0. It reads a, which
        // this branch leaves unchanged.
        const __m128 covered = _mm_cmpgt_ps(a.v, _mm_setzero_ps());
        r = Select(covered, nr, r);
        g = Select(covered, ng, g);
        b = Select(covered, nb, b);
    }
};
// One type serves both additive and subtractive stamps; sign only picks the branch and does not
// scale the amounts.
struct VecAdd {
    V4 kr, kg, kb, ka;
    float sign;
    void operator()(V4& r, V4& g, V4& b, V4& a) const {
        if (sign > 0) {
            r = r + kr, g = g + kg, b = b + kb, a = a + ka;
        } else {
            r = r - kr, g = g - kg, b = b - kb, a = a - ka;
        }
    }
};
// Does not clamp: erasing 0.5 from an alpha of 0.2 hands back -0.3, as the scalar Blend does.
struct VecErase {
    V4 e;
    void operator()(V4&, V4&, V4&, V4& a) const { a = a - e; }
};
// t has to arrive within 0..1. At t = 0.25 a channel at 0.2 with a target of 1 moves to 0.4.
struct VecReplace {
    V4 tr, tg, tb, ta, t;
    void operator()(V4& r, V4& g, V4& b, V4& a) const {
        r = r + (tr - r) * t;
        g = g + (tg - g) * t;
        b = b + (tb - b) * t;
        a = a + (ta - a) * t;
    }
};
// Variadic because the preprocessor splits arguments at commas inside braces. Without SSE2 the
// argument is dropped, so the vector types need not exist.
#define KROMA_VEC(...) __VA_ARGS__
#else
#define KROMA_VEC(...) NoVector {}
#endif

// The paint for the eight-pixel forms, solid or shaped.
SolidPaint Solid(SolidPaint::Kind kind, const StampInputs& in, float t = 0.0f) {
    // t carries the erase amount for Erase and the clamped step for Lerp; the other kinds leave it
    // at 0.
    return {kind, in.c.r, in.c.g, in.c.b, in.c.a, t, in.opacity};
}

}  // namespace

namespace Kroma_Blend {

void AlphaBlend::Paint() {
    if (!Kroma_Brush::canvas) return;
    const StampInputs in = BeginStamp();
    const SolidPaint solid = Solid(SolidPaint::Kind::Over, in);
    // A solid paint with no coverage leaves every pixel as it was.
    if (!in.shape && !in.detail && !(in.c.a > 0.0f)) return;
    Walk(
        in.shape, in.detail,
        [&in](lip::Color o, lip::Color S, lip::Color D, bool useShape, bool useDetail) {
            return Blend(o, PaintColor(in, S, D, useShape, useDetail));
        }, KROMA_VEC(VecAlphaBlend(in.c, false)), &solid);
}

void AlphaBlendRGB::Paint() {
    if (!Kroma_Brush::canvas) return;
    const StampInputs in = BeginStamp();
    const SolidPaint solid = Solid(SolidPaint::Kind::OverRgb, in);
    if (!in.shape && !in.detail && !(in.c.a > 0.0f)) return;
    Walk(
        in.shape, in.detail,
        [&in](lip::Color o, lip::Color S, lip::Color D, bool useShape, bool useDetail) {
            return Blend(o, PaintColor(in, S, D, useShape, useDetail));
        }, KROMA_VEC(VecAlphaBlend(in.c, true)), &solid);
}

void AlphaErase::Paint() {
    if (!Kroma_Brush::canvas) return;
    const StampInputs in = BeginStamp();
    const SolidPaint solid = Solid(SolidPaint::Kind::Erase, in, in.opacity);
    Walk(in.shape, in.detail, [&in](lip::Color o, lip::Color S, lip::Color D, bool useShape, bool useDetail) {
        // The strength comes from opacity and the texture alphas, not from the paint colour.
        // Opacity 0.8 with a shape alpha of 0.5 takes 0.4 away, so an old alpha of 0.9 becomes
        // 0.5.
        float e = in.opacity;
        if (useShape) e = e * S.a;
        if (useDetail) e = e * D.a;
        return Blend(o, e);
    }, KROMA_VEC(VecErase{Splat(in.opacity)}), &solid);
}

void AdditiveBlend::Paint() {
    if (!Kroma_Brush::canvas) return;
    const StampInputs in = BeginStamp();
    const SolidPaint solid = Solid(SolidPaint::Kind::Add, in);
    Walk(in.shape, in.detail, [&in](lip::Color o, lip::Color S, lip::Color D, bool useShape, bool useDetail) {
        return Blend(o, PaintColor(in, S, D, useShape, useDetail));
    }, KROMA_VEC(VecAdd{Splat(in.c.r), Splat(in.c.g), Splat(in.c.b), Splat(in.c.a), 1.0f}), &solid);
}

void SubtractiveBlend::Paint() {
    if (!Kroma_Brush::canvas) return;
    const StampInputs in = BeginStamp();
    const SolidPaint solid = Solid(SolidPaint::Kind::Sub, in);
    Walk(in.shape, in.detail, [&in](lip::Color o, lip::Color S, lip::Color D, bool useShape, bool useDetail) {
        return Blend(o, PaintColor(in, S, D, useShape, useDetail));
    }, KROMA_VEC(VecAdd{Splat(in.c.r), Splat(in.c.g), Splat(in.c.b), Splat(in.c.a), -1.0f}), &solid);
}

void NormalBlend::Paint() {
    if (!Kroma_Brush::canvas) return;
    const StampInputs in = BeginStamp();
    Walk(in.shape, in.detail, [&in](lip::Color o, lip::Color S, lip::Color D, bool useShape, bool useDetail) {
        // A flat pixel decodes to (0, 0). Direction (0.6, 0) at opacity 0.5 then gives x = 0.3 and
        // z of about 0.95, stored as red 0.65.
        Vector3 xy = ColorToNormalXY(o);
        Vector3 d;
        // Without a shape, or with a mask, the tilt comes from the brush direction and the mask
        // only weakens it.
        if (!useShape || in.shapeIsMask) {
            float w = in.opacity;
            if (useShape) w = w * S.a;
            d = Vector3(in.direction);
            if (useDetail) d = CombineNormalsXY(d, ColorToNormalXY(D));
            xy = CombineNormalsXY(xy, d, w);
        } else {
            // Here the shape is itself a normal map, so it replaces the direction and its alpha is
            // not used.
            d = ColorToNormalXY(S);
            if (useDetail) d = CombineNormalsXY(d, ColorToNormalXY(D));
            xy = CombineNormalsXY(xy, d, in.opacity);
        }
        // The added tilts can leave the unit disc, so z is rebuilt and the length brought back to
        // 1 before encoding.
        return NormalToColor(ComputeZ(xy).Normalized());
    });
}

void Replace::Paint() {
    if (!Kroma_Brush::canvas) return;
    const StampInputs in = BeginStamp();
    const SolidPaint solid = Solid(SolidPaint::Kind::Lerp, in, MathUtil::Clamp01(in.opacity));
    Walk(in.shape, in.detail, [&in](lip::Color o, lip::Color S, lip::Color D, bool useShape, bool useDetail) {
        // The shape adds only its alpha to the step, while the detail tints the target instead.
        float t = in.opacity;
        if (useShape) t = t * S.a;
        t = MathUtil::Clamp01(t);
        lip::Color target = in.c;
        if (useDetail) target = target * D;
        return o + (target - o) * t;
    }, KROMA_VEC(VecReplace{Splat(in.c.r), Splat(in.c.g), Splat(in.c.b), Splat(in.c.a),
                           Splat(MathUtil::Clamp01(in.opacity))}), &solid);
}

}  // namespace Kroma_Blend

}  // namespace lip
