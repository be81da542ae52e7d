/*
 * Implements the rotation, interpolation and matrix work that is too long to sit inline in the
 * header. Rotations pass through a private 3x3 form: LookRotation builds one from axes and turns
 * it into a quaternion, while EulerAngles, Rotate and TRS go the other way. Interpolation falls
 * back to a normalised straight line where the arc formula would divide by almost zero. Degenerate
 * input mostly ends in a plain value, such as identity for a zero axis.
 */
#include "platform/core/Math.h"

namespace lip {

namespace {
// Rotation matrix rows from a unit quaternion.
struct Mat3 {
    float r[3][3];
};
// The formula holds only for unit length, so callers normalise first. Column n of the result is
// where the rotation sends axis n.
Mat3 ToMat3(Quaternion q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
             {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
             {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}}};
}
// Each branch divides by four times one quaternion component, so the branch is chosen to make that
// component large. For a half turn about Y the diagonal is -1, 1, -1: the trace is -1, the Y
// branch runs, s is 4 and the result is (0, 1, 0, 0).
Quaternion FromMat3(const Mat3& m) {
    float tr = m.r[0][0] + m.r[1][1] + m.r[2][2];
    Quaternion q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m.r[2][1] - m.r[1][2]) / s, (m.r[0][2] - m.r[2][0]) / s, (m.r[1][0] - m.r[0][1]) / s, 0.25f * s};
    } else if (m.r[0][0] > m.r[1][1] && m.r[0][0] > m.r[2][2]) {
        float s = std::sqrt(1.0f + m.r[0][0] - m.r[1][1] - m.r[2][2]) * 2;
        q = {0.25f * s, (m.r[0][1] + m.r[1][0]) / s, (m.r[0][2] + m.r[2][0]) / s, (m.r[2][1] - m.r[1][2]) / s};
    } else if (m.r[1][1] > m.r[2][2]) {
        float s = std::sqrt(1.0f + m.r[1][1] - m.r[0][0] - m.r[2][2]) * 2;
        q = {(m.r[0][1] + m.r[1][0]) / s, 0.25f * s, (m.r[1][2] + m.r[2][1]) / s, (m.r[0][2] - m.r[2][0]) / s};
    } else {
        float s = std::sqrt(1.0f + m.r[2][2] - m.r[0][0] - m.r[1][1]) * 2;
        q = {(m.r[0][2] + m.r[2][0]) / s, (m.r[1][2] + m.r[2][1]) / s, 0.25f * s, (m.r[1][0] - m.r[0][1]) / s};
    }
    return q.Normalized();
}
// fmod keeps the sign of its input, so -90 needs the added turn to become 270. A tiny negative
// angle would round up to 360 itself; the last test folds that, and values just below it, to 0.
float Positive360(float deg) {
    float a = std::fmod(deg, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 359.9999f) a = 0.0f;
    return a;
}
}  // namespace

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    float ma = a.Magnitude(), mb = b.Magnitude();
    // A vector this short has no usable direction to turn, so the blend is a straight line.
    if (ma < 1e-6f || mb < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 na = a / ma, nb = b / mb;
    float d = MathUtil::Clamp(Dot(na, nb), -1.0f, 1.0f);
    float len = MathUtil::LerpUnclamped(ma, mb, t);
    // Within about 1.8 degrees the perpendicular part is too small to normalise well, and a
    // normalised straight blend is nearly the same.
    if (d > 0.9995f) return LerpUnclamped(na, nb, t).Normalized() * len;
    float theta = std::acos(d) * t;
    // The part of nb at right angles to na, which with na spans the plane of the arc. From (2,0,0)
    // to (0,4,0) at t = 0.5, theta is 45 degrees and len is 3, giving about (2.12, 2.12, 0).
    Vector3 ortho = nb - na * d;
    if (ortho.SqrMagnitude() < 1e-12f) {
        // Opposite directions: any perpendicular axis gives a valid great arc.
        ortho = std::fabs(na.x) < 0.9f ? Cross(na, Right()) : Cross(na, Up());
    }
    ortho = ortho.Normalized();
    return (na * std::cos(theta) + ortho * std::sin(theta)) * len;
}
Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, MathUtil::Clamp01(t)); }

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    // Normalized returns exact zero for a very short axis, so this equality test is reliable.
    if (n.SqrMagnitude() == 0) return Identity();
    // A quaternion stores half the angle: 90 degrees about Y gives (0, 0.707, 0, 0.707).
    float h = degrees * MathUtil::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // In a product the rightmost rotation acts first, so the factors stand in reverse order.
    return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) * AngleAxis(zDeg, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const {
    Mat3 m = ToMat3(Normalized());
    // For this rotation order the entry is minus the sine of the X angle. The clamp keeps rounding
    // from pushing asin out of its domain.
    float sx = MathUtil::Clamp(-m.r[1][2], -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m.r[0][2], m.r[2][2]);
        z = std::atan2(m.r[1][0], m.r[1][1]);
    } else {
        // With X within about 0.26 degrees of straight up or down, Y and Z turn about almost the
        // same axis and can't be told apart. Z is set to 0 and Y carries the whole turn.
        y = std::atan2(-m.r[2][0], m.r[0][0]);
        z = 0;
    }
    return {Positive360(x * MathUtil::Rad2Deg), Positive360(y * MathUtil::Rad2Deg), Positive360(z * MathUtil::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0) return Identity();
    Vector3 r = Vector3::Cross(up, f);
    // The cross product vanishes when up is zero or parallel to forward, so another reference axis
    // is taken, one that f is not close to.
    if (r.SqrMagnitude() < 1e-12f) r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::Up() : Vector3::Forward(), f);
    r = r.Normalized();
    // Recomputed from f and r, so up is only a hint: forward is kept exactly and the three axes
    // end up perpendicular.
    Vector3 u = Vector3::Cross(f, r);
    Mat3 m{{{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}}};
    return FromMat3(m);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized(), b = to.Normalized();
    float d = Vector3::Dot(a, b);
    // For opposite directions the sum below would shrink to zero. A half turn about any
    // perpendicular axis is right; the second choice serves when a lies along X.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product and 1 + d are the sine and cosine of the half angle, both scaled by the
    // same factor, which normalising removes. From X to Y this is (0, 0, 1, 1), a 90 degree turn
    // about Z.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }  // shortest way round
    if (d > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .Normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    // At t = 0 the weights are 1 and 0, at t = 1 they are 0 and 1, and between them the turn has
    // constant speed.
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}
Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, MathUtil::Clamp01(t)); }
// Ends where Slerp ends and costs no trigonometry, but the turning speed varies along the way.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = MathUtil::Clamp01(t);
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
}
float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value makes q and -q, which are the same rotation, read as zero degrees apart.
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * MathUtil::Rad2Deg;
}
Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    // Angle reports differences below about 0.16 degrees as 0, so the last step lands exactly on
    // the target and the division below never meets zero.
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += At(rr, k) * o.At(k, c);
            r.At(rr, c) = s;
        }
    return r;
}
Vector4 Matrix4x4::operator*(Vector4 v) const {
    float in[4] = {v.x, v.y, v.z, v.w}, out[4];
    for (int r = 0; r < 4; ++r) out[r] = At(r, 0) * in[0] + At(r, 1) * in[1] + At(r, 2) * in[2] + At(r, 3) * in[3];
    return {out[0], out[1], out[2], out[3]};
}
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    // An affine matrix leaves w at 1, so the divide changes only projected points.
    Vector4 v = *this * Vector4{p.x, p.y, p.z, 1};
    float w = v.w == 0 ? 1.0f : v.w;
    return {v.x / w, v.y / w, v.z / w};
}
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}
Matrix4x4 Matrix4x4::Transposed() const {
    Matrix4x4 r;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) r.m[a][b] = m[b][a];
    return r;
}
Matrix4x4 Matrix4x4::Inverse() const {
    // Gauss-Jordan on a copy; a singular matrix yields all zeros.
    float a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = At(r, c);
            a[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    for (int c = 0; c < 4; ++c) {
        // Taking the largest entry left in the column limits rounding error and copes with a zero
        // on the diagonal.
        int piv = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        if (std::fabs(a[piv][c]) < 1e-12f) {
            Matrix4x4 z;
            for (auto& col : z.m)
                for (float& v : col) v = 0;
            return z;
        }
        if (piv != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[piv][k]);
        float inv = 1.0f / a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            // Copied first because the loop overwrites a[r][c] when k reaches c.
            float f = a[r][c];
            if (f != 0)
                for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.At(r, c) = a[r][c + 4];
    return out;
}
Matrix4x4 Matrix4x4::Translate(Vector3 t) {
    Matrix4x4 r;
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}
Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    Matrix4x4 r;
    r.At(0, 0) = s.x;
    r.At(1, 1) = s.y;
    r.At(2, 2) = s.z;
    return r;
}
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    Mat3 m3 = ToMat3(q.Normalized());
    Matrix4x4 r;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) r.At(a, b) = m3.r[a][b];
    return r;
}
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Mat3 m3 = ToMat3(q.Normalized());
    Matrix4x4 r;
    float sc[3] = {s.x, s.y, s.z};
    // Scaling column b stretches along the object's own axis before rotation. With scale (2,1,1),
    // 90 degrees about Z and offset (5,0,0), the point (1,0,0) goes to (2,0,0), (0,2,0), then
    // (5,2,0).
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) r.At(a, b) = m3.r[a][b] * sc[b];
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}
Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    float f = 1.0f / std::tan(fovYDeg * MathUtil::Deg2Rad * 0.5f);
    Matrix4x4 r;
    // The default matrix is identity, and a 1 left in the last corner would be added to w.
    for (auto& col : r.m)
        for (float& v : col) v = 0;
    r.At(0, 0) = f / aspect;
    r.At(1, 1) = f;
    // With near 1 and far 3 this row is 2 * z - 3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3
    // = 1.
    r.At(2, 2) = (zFar + zNear) / (zFar - zNear);
    r.At(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Copies view-space z into w, which makes the later divide shrink distant points.
    r.At(3, 2) = 1.0f;
    return r;
}

}  // namespace lip
