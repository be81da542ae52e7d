/*
 * Samples a curve through local points and converts the result to world space. segmentCount
 * decides how many pieces the points form, Local maps t to a piece and a position u inside it, and
 * Bezier or CatmullRom evaluates that piece. GetPoint, GetVelocity and Length all build on this
 * path.
 */
#include "platform/motion/Spline.h"

#include <cmath>

#include "platform/core/Transform.h"

namespace lip {

LIP_REGISTER_COMPONENT(Spline)

namespace {
// Cubic Bezier (derivative 0) or its tangent (1).
Vector3 Bezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float u, int derivative) {
    const float v = 1 - u;
    if (derivative == 0) return p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
    return (p1 - p0) * (3 * v * v) + (p2 - p1) * (6 * v * u) + (p3 - p2) * (3 * u * u);
}

// Uniform Catmull-Rom through p1 and p2.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float u, int derivative) {
    if (derivative == 0) {
        const float u2 = u * u, u3 = u2 * u;
        return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 + (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5f;
    }
    // At u = 0 this is half of p2 - p0 and at u = 1 half of p3 - p1, so neighbouring segments
    // share the tangent where they meet.
    return ((p2 - p0) + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * (2 * u) + (p1 * 3 - p0 - p2 * 3 + p3) * (3 * u * u)) * 0.5f;
}
}  // namespace

int Spline::segmentCount() const {
    const int n = static_cast<int>(points.size());
    // Seven open points give two segments, and six looped points also give two. Open points that
    // do not complete a segment are ignored.
    if (type == SplineType::Bezier) return loop ? n / 3 : (n >= 4 ? (n - 1) / 3 : 0);
    if (n < 2) return 0;
    return loop ? n : n - 1;
}

// The tangent is taken with respect to u within the segment, so it is not scaled by the number of
// segments.
Vector3 Spline::Local(float t, int derivative) const {
    const int segments = segmentCount();
    const int n = static_cast<int>(points.size());
    // Too few points for a curve: the sample rests on the first point, and the tangent aims at the
    // second if there is one.
    if (segments == 0) {
        if (derivative == 0) return n > 0 ? points[0] : Vector3{};
        return n > 1 ? points[1] - points[0] : Vector3::Forward();
    }
    float scaled = MathUtil::Clamp01(t) * static_cast<float>(segments);
    // With 4 segments, t = 0.625 scales to 2.5, giving segment 2 and u = 0.5. At t = 1 the cap
    // selects segment 3 with u = 1 instead of a segment past the end.
    int seg = std::min(static_cast<int>(scaled), segments - 1);
    const float u = scaled - static_cast<float>(seg);
    if (type == SplineType::Bezier) {
        auto at = [&](int i) { return points[i % n]; };  // a loop's last segment ends on the first anchor
        const int i = seg * 3;
        return Bezier(at(i), at(i + 1), at(i + 2), at(i + 3), u, derivative);
    }
    // The neighbours reach from seg - 1 to seg + 2, so both ends can be passed. The n is added
    // because % keeps the sign in C++: with 4 looped points, -1 becomes 3.
    auto at = [&](int i) {
        if (loop) return points[((i % n) + n) % n];
        return points[std::clamp(i, 0, n - 1)];
    };
    return CatmullRom(at(seg - 1), at(seg), at(seg + 1), at(seg + 2), u, derivative);
}

Vector3 Spline::GetPoint(float t) const {
    Transform* tr = transform();
    Vector3 p = Local(t, 0);
    return tr ? tr->TransformPoint(p) : p;
}

Vector3 Spline::GetVelocity(float t) const {
    Transform* tr = transform();
    Vector3 v = Local(t, 1);
    return tr ? tr->TransformVector(v) : v;
}

// Chords cut corners, so too few steps give a short result; a loop measured with one step gives 0,
// as both ends coincide.
float Spline::Length(int steps) const {
    if (steps < 1) steps = 1;
    float total = 0;
    Vector3 prev = GetPoint(0);
    for (int i = 1; i <= steps; ++i) {
        Vector3 p = GetPoint(static_cast<float>(i) / static_cast<float>(steps));
        total += Vector3::Distance(prev, p);
        prev = p;
    }
    return total;
}

}  // namespace lip
