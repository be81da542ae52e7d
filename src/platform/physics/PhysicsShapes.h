#pragma once
// Helpers shared by the collider sources: conversions to Bullet and readable values for warnings.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Math.h"

namespace lip::physics_detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline float MaxAxis(Vector3 v) { return std::max(v.x, std::max(v.y, v.z)); }
inline Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
// Below this a world size counts as collapsed (an object scaled to nothing), which is not an error.
inline constexpr float kTinySize = 1e-6f;

inline std::string Text(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", f);
    return buf;
}
inline std::string Text(Vector3 v) { return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ")"; }

}  // namespace lip::physics_detail
