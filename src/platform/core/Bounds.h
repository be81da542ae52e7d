#pragma once
// Axis-aligned box kept as centre and half-size. Shared by meshes, the collision layer and the triangle tree, so
// it stays header-only and allocation-free.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Math.h"

namespace lip {

struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size on each axis; never negative for a box made through the helpers

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 center_, Vector3 extents_) : center(center_), extents(extents_) {}
    constexpr bool operator==(const Bounds&) const = default;

    static Bounds FromMinMax(Vector3 mn, Vector3 mx) {
        Bounds b;
        b.SetMinMax(mn, mx);
        return b;
    }

    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr Vector3 size() const { return extents * 2.0f; }

    void SetMinMax(Vector3 mn, Vector3 mx) {
        center = (mn + mx) * 0.5f;
        extents = (mx - mn) * 0.5f;
    }
    // Grows the box just enough to hold the point.
    void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b) {
        SetMinMax(Vector3::Min(min(), b.min()), Vector3::Max(max(), b.max()));
    }
    // Adds `amount` to the full size (half of it on each side).
    void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }

    // Inclusive of the faces: a point on the surface is inside.
    bool Contains(Vector3 p) const {
        Vector3 mn = min(), mx = max();
        return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
    }
    bool Intersects(const Bounds& o) const {
        Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    Vector3 ClosestPoint(Vector3 p) const {
        Vector3 mn = min(), mx = max();
        return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y), std::clamp(p.z, mn.z, mx.z)};
    }
    // Squared distance from the point to the box; 0 inside.
    float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).SqrMagnitude(); }

    // Slab test. A ray starting inside hits at distance 0. On a hit, *distance (when given) is the distance
    // along the ray's direction to the entry point; the direction need not be unit length, the distance is then
    // in multiples of it.
    bool IntersectRay(const Ray& ray, float* distance = nullptr) const {
        return IntersectRay(ray.origin, ray.direction, distance);
    }
    bool IntersectRay(Vector3 origin, Vector3 direction, float* distance = nullptr) const {
        Vector3 mn = min(), mx = max();
        float tNear = 0.0f;
        float tFar = std::numeric_limits<float>::infinity();
        for (int axis = 0; axis < 3; ++axis) {
            float o = origin[axis], d = direction[axis];
            if (std::fabs(d) < 1e-12f) {
                // Parallel to this slab: either always inside it or never.
                if (o < mn[axis] || o > mx[axis]) return false;
                continue;
            }
            float inv = 1.0f / d;
            float t0 = (mn[axis] - o) * inv;
            float t1 = (mx[axis] - o) * inv;
            if (t0 > t1) std::swap(t0, t1);
            tNear = std::max(tNear, t0);
            tFar = std::min(tFar, t1);
            if (tNear > tFar) return false;
        }
        if (distance) *distance = tNear;
        return true;
    }
};

}  // namespace lip
