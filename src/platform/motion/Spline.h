#pragma once
// A curve through points kept in this object's local space, sampled by a parameter t from 0 (first point) to 1
// (last point, or back at the first for a loop). Each segment takes an equal share of t, so the speed along the
// curve follows the spacing of the points.
//   CatmullRom: passes through every point; the ends are extended by repeating the end points.
//   Bezier: cubic segments given as anchor, control, control, anchor, control, control, anchor, ... (3n + 1
//   points); the curve passes through the anchors only. A loop closes back to the first anchor with two more
//   controls (3n points).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace lip {

enum class SplineType { CatmullRom, Bezier };
template <>
struct EnumNames<SplineType> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"CatmullRom", "Bezier"};
};

class Spline : public Component {
    LIP_COMPONENT(Spline, Component)
public:
    std::vector<Vector3> points;  // local space
    SplineType type = SplineType::CatmullRom;
    bool loop = false;

    // World-space point and tangent (not normalised) at t, clamped to 0..1. A spline without points reads as its
    // object's position.
    Vector3 GetPoint(float t) const;
    Vector3 GetVelocity(float t) const;
    Vector3 GetDirection(float t) const { return GetVelocity(t).Normalized(); }
    int segmentCount() const;
    // Approximate world length, from `steps` chords.
    float Length(int steps = 64) const;

    static void Describe(Fields<Spline>& f) {
        f.Field("points", &Spline::points).Field("type", &Spline::type).Field("loop", &Spline::loop);
    }

private:
    // The local point (derivative 0) or tangent (1) at t.
    Vector3 Local(float t, int derivative) const;
};

}  // namespace lip
