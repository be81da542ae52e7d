#pragma once
// 3x3 matrix for 2D stamp placement. Fields are declared column by column (mRC is row R, column C). Points map
// as x' = m00*x + m01*y + m02, y' = m10*x + m11*y + m12; the third row rides along but never touches a point.
#include "platform/core/Math.h"

namespace lip {

struct Kroma_Matrix {
    float m00 = 0, m10 = 0, m20 = 0;
    float m01 = 0, m11 = 0, m21 = 0;
    float m02 = 0, m12 = 0, m22 = 0;

    constexpr bool operator==(const Kroma_Matrix&) const = default;

    static Kroma_Matrix Identity();
    static Kroma_Matrix Translation(float x, float y);
    static Kroma_Matrix Translation(Vector2 v) { return Translation(v.x, v.y); }
    static Kroma_Matrix Scaling(float x, float y);
    static Kroma_Matrix Scaling(Vector2 v) { return Scaling(v.x, v.y); }
    // m00 = cos a, m01 = sin a, m10 = -sin a, m11 = cos a (radians).
    static Kroma_Matrix Rotation(float a);

    Kroma_Matrix operator*(const Kroma_Matrix& rhs) const;
    // Adjugate over determinant; a singular matrix (determinant exactly 0) gives Identity.
    Kroma_Matrix Inverse() const;
    // The same determinant Inverse() tests.
    float Determinant() const;

    // Evaluated as (m00*x + m01*y) + m02 so the pixel walk can reproduce every rounding step.
    Vector2 MultiplyPoint(Vector2 v) const { return MultiplyPoint(v.x, v.y); }
    Vector2 MultiplyPoint(float x, float y) const { return {m00 * x + m01 * y + m02, m10 * x + m11 * y + m12}; }

    // The same affine map as an engine matrix, for drawing stamp previews.
    lip::Matrix4x4 Matrix4x4() const;
};

}  // namespace lip
