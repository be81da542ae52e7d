/*
 * Implements a 3x3 matrix for moving, turning and scaling points in the plane. Points are treated
 * as columns (x, y, 1), so translation sits in the third column and in a product a * b the right
 * factor acts first. Inverse leads back from the transformed plane, and Matrix4x4 carries the same
 * transform into 3D.
 */
#include "painting/Kroma_Matrix.h"

#include <cmath>

namespace lip {

Kroma_Matrix Kroma_Matrix::Identity() {
    // Only the diagonal is set here, so this depends on a default matrix being all zero.
    Kroma_Matrix m;
    m.m00 = m.m11 = m.m22 = 1.0f;
    return m;
}

Kroma_Matrix Kroma_Matrix::Translation(float x, float y) {
    Kroma_Matrix m = Identity();
    m.m02 = x;
    m.m12 = y;
    return m;
}

Kroma_Matrix Kroma_Matrix::Scaling(float x, float y) {
    Kroma_Matrix m = Identity();
    m.m00 = x;
    m.m11 = y;
    return m;
}

// The sine signs make a positive angle turn from +y towards +x: a quarter turn sends (1, 0) to (0,
// -1).
Kroma_Matrix Kroma_Matrix::Rotation(float a) {
    Kroma_Matrix m;
    float c = std::cos(a), s = std::sin(a);
    m.m00 = c;
    m.m01 = s;
    m.m10 = -s;
    m.m11 = c;
    m.m22 = 1.0f;
    return m;
}

Kroma_Matrix Kroma_Matrix::operator*(const Kroma_Matrix& b) const {
    const Kroma_Matrix& a = *this;
    Kroma_Matrix r;
    r.m00 = a.m00 * b.m00 + a.m01 * b.m10 + a.m02 * b.m20;
    r.m01 = a.m00 * b.m01 + a.m01 * b.m11 + a.m02 * b.m21;
    r.m02 = a.m00 * b.m02 + a.m01 * b.m12 + a.m02 * b.m22;
    r.m10 = a.m10 * b.m00 + a.m11 * b.m10 + a.m12 * b.m20;
    r.m11 = a.m10 * b.m01 + a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m10 * b.m02 + a.m11 * b.m12 + a.m12 * b.m22;
    r.m20 = a.m20 * b.m00 + a.m21 * b.m10 + a.m22 * b.m20;
    r.m21 = a.m20 * b.m01 + a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m20 * b.m02 + a.m21 * b.m12 + a.m22 * b.m22;
    return r;
}

// For a matrix with bottom row (0, 0, 1) this is the signed factor by which areas grow, so scaling
// by (4, 2) gives 8.
float Kroma_Matrix::Determinant() const {
    return m00 * (m11 * m22 - m12 * m21) + m01 * (m12 * m20 - m10 * m22) + m02 * (m10 * m21 - m11 * m20);
}

Kroma_Matrix Kroma_Matrix::Inverse() const {
    // Cofactors of the first row give the determinant; the adjugate is the transposed cofactor matrix.
    float c00 = m11 * m22 - m12 * m21;
    float c01 = m12 * m20 - m10 * m22;
    float c02 = m10 * m21 - m11 * m20;
    float det = m00 * c00 + m01 * c01 + m02 * c02;
    // Avoids dividing by zero for a matrix that cannot be inverted, such as a stamp with zero
    // width. Callers get identity and no error; a tiny nonzero determinant still goes through the
    // division.
    if (det == 0.0f) return Identity();
    Kroma_Matrix r;
    // For scaling (4, 2) with translation (8, 19), det is 8 and the inverse has scales 0.25 and
    // 0.5 and translation (-2, -9.5), which takes (12, 21) back to (1, 1).
    r.m00 = c00 / det;
    r.m01 = (m02 * m21 - m01 * m22) / det;
    r.m02 = (m01 * m12 - m02 * m11) / det;
    r.m10 = c01 / det;
    r.m11 = (m00 * m22 - m02 * m20) / det;
    r.m12 = (m02 * m10 - m00 * m12) / det;
    r.m20 = c02 / det;
    r.m21 = (m01 * m20 - m00 * m21) / det;
    r.m22 = (m00 * m11 - m01 * m10) / det;
    return r;
}

// The translation moves from column 2 to column 3, because column 2 belongs to z in the 4x4
// layout. The bottom row is not copied, so the result matches only when that row is (0, 0, 1). The
// lip:: prefix is needed because this method's name hides the type.
lip::Matrix4x4 Kroma_Matrix::Matrix4x4() const {
    lip::Matrix4x4 r;  // starts as identity, so z passes through untouched
    r.At(0, 0) = m00;
    r.At(0, 1) = m01;
    r.At(0, 3) = m02;
    r.At(1, 0) = m10;
    r.At(1, 1) = m11;
    r.At(1, 3) = m12;
    return r;
}

}  // namespace lip
