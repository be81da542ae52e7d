#pragma once
// Private to the painting package: the barycentric arithmetic shared by Kroma_Helper and the tree's packed
// search data, written once so both give bit-identical answers.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Math.h"

namespace lip::kroma_tri {

// Smallest positive float: only an exactly parallel segment is refused, so both faces count.
inline constexpr float Tiny = std::numeric_limits<float>::denorm_min();

// d is end - start, taken once per search by the tree.
inline bool IntersectSegmentDir(Vector3 start, Vector3 d, Vector3 a, Vector3 edge1, Vector3 edge2, Vector3& weights,
                                float& distance01) {
    weights = Vector3{};
    distance01 = 0.0f;
    Vector3 p = Vector3::Cross(d, edge2);
    float det = Vector3::Dot(edge1, p);
    if (std::fabs(det) < Tiny) return false;
    float inv = 1.0f / det;
    Vector3 t = start - a;
    float u = inv * Vector3::Dot(t, p);
    if (u < -Tiny || u > 1.0f) return false;
    Vector3 q = Vector3::Cross(t, edge1);
    float v = inv * Vector3::Dot(d, q);
    if (v < -Tiny || u + v > 1.0f) return false;
    float s = inv * Vector3::Dot(edge2, q);
    weights = Vector3{1.0f - u - v, u, v};
    distance01 = s;
    return s >= 0.0f && s <= 1.0f;
}

inline bool IntersectSegment(Vector3 start, Vector3 end, Vector3 a, Vector3 edge1, Vector3 edge2, Vector3& weights,
                             float& distance01) {
    return IntersectSegmentDir(start, end - start, a, edge1, edge2, weights, distance01);
}

// cross(e, f, g) of the flattened points: which side of e->f the point g lies on.
inline float Cross2(Vector2 e, Vector2 f, Vector2 g) { return (f.x - e.x) * (g.y - e.y) - (f.y - e.y) * (g.x - e.x); }

// The triangle turned so its normal -((A - B) x (A - C)) faces +z, and its corners seen from there.
struct Flat {
    Quaternion toPlane;
    Vector2 a, b, c;
};

inline Flat Flatten(Vector3 A, Vector3 B, Vector3 C) {
    Vector3 normal = -Vector3::Cross(A - B, A - C);
    // The look rotation treats a very short vector as no direction at all, which would flatten a tiny triangle
    // onto the XY plane; dividing by the largest component keeps the direction at any mesh scale.
    const float big = std::max(std::fabs(normal.x), std::max(std::fabs(normal.y), std::fabs(normal.z)));
    if (big > 0.0f && std::isfinite(big)) normal = normal / big;
    Flat f;
    f.toPlane = Quaternion::LookRotation(normal).Inverse();
    f.a = (f.toPlane * A).xy();
    f.b = (f.toPlane * B).xy();
    f.c = (f.toPlane * C).xy();
    return f;
}

// Parameter of p projected on e->f, clamped to 0..1; 0.5 for an edge of no length.
inline float EdgeParam(Vector2 e, Vector2 f, Vector2 p) {
    Vector2 ef = f - e;
    float len2 = Vector2::Dot(ef, ef);
    if (len2 == 0.0f) return 0.5f;
    return MathUtil::Clamp01(Vector2::Dot(p - e, ef) / len2);
}

inline Vector3 InsideWeights(Vector2 a, Vector2 b, Vector2 c, Vector2 p) {
    Vector2 v0 = b - a, v1 = c - a, v2 = p - a;
    float d00 = Vector2::Dot(v0, v0), d01 = Vector2::Dot(v0, v1), d11 = Vector2::Dot(v1, v1);
    float d20 = Vector2::Dot(v2, v0), d21 = Vector2::Dot(v2, v1);
    float denom = d00 * d11 - d01 * d01;
    float v = 0.0f, w = 0.0f;
    if (denom != 0.0f) {
        v = (d11 * d20 - d01 * d21) / denom;
        w = (d00 * d21 - d01 * d20) / denom;
    }
    return {1.0f - v - w, v, w};
}

inline float SqrDistanceTo(Vector3 point, Vector3 A, Vector3 B, Vector3 C, Vector3 w) {
    return (point - (A * w.x + B * w.y + C * w.z)).SqrMagnitude();
}

inline float Closest(Vector3 point, Vector3 A, Vector3 B, Vector3 C, const Flat& f, Vector3& weights) {
    Vector2 p = (f.toPlane * point).xy();
    if (Cross2(f.a, f.b, p) >= 0.0f) {
        float s = EdgeParam(f.a, f.b, p);
        weights = {1.0f - s, s, 0.0f};
    } else if (Cross2(f.b, f.c, p) >= 0.0f) {
        float s = EdgeParam(f.b, f.c, p);
        weights = {0.0f, 1.0f - s, s};
    } else if (Cross2(f.c, f.a, p) >= 0.0f) {
        float s = EdgeParam(f.c, f.a, p);
        weights = {s, 0.0f, 1.0f - s};
    } else {
        weights = InsideWeights(f.a, f.b, f.c, p);
    }
    return SqrDistanceTo(point, A, B, C, weights);
}

inline bool ClosestInside(Vector3 point, Vector3 A, Vector3 B, Vector3 C, const Flat& f, Vector3& weights,
                          float& distanceSq) {
    Vector2 p = (f.toPlane * point).xy();
    if (Cross2(f.a, f.b, p) > 0.0f || Cross2(f.b, f.c, p) > 0.0f || Cross2(f.c, f.a, p) > 0.0f) return false;
    weights = InsideWeights(f.a, f.b, f.c, p);
    distanceSq = SqrDistanceTo(point, A, B, C, weights);
    return true;
}

}  // namespace lip::kroma_tri
