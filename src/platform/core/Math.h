/*
 * Defines plain value types whose short operations are inline, while the longer rotation and
 * matrix functions have their bodies in Math.cpp. Default values are ready to use: vectors are
 * zero, quaternions and matrices are identity, and a colour is opaque black. Normalising something
 * too short to have a direction gives zero for vectors and identity for quaternions, and other
 * functions build on that instead of testing lengths first. Lerp and Slerp hold t to 0..1, while
 * the Unclamped forms run on past both ends. The == operators compare fields exactly, with no
 * tolerance.
 */
#pragma once
// Small value types shared by the engine layer and the game: vectors, quaternions, matrices, colours, rects.
// World space is left-handed, Y up, +Z forward. Euler angles are degrees, applied Z, then X, then Y.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lip {

namespace MathUtil {
constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
constexpr float Epsilon = 1e-6f;
// A NaN fails both comparisons and comes back unchanged. The low bound is tested first, so lo must
// not exceed hi.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works with the ends reversed: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75. Equal
// ends give 0 where the division would fail.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// The tolerance is relative, a millionth of the larger magnitude, but never below 0.000008. The
// floor decides for magnitudes up to 8, so 0 and 0.000005 match while 0 and 0.00001 do not.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}
// Wraps an angle in degrees to (-180, 180].
inline float WrapAngle(float deg) {
    // fmod leaves a value strictly between -360 and 360, so one correction is enough: 270 becomes
    // -90, 540 becomes 180, and -180 becomes 180.
    float a = std::fmod(deg, 360.0f);
    if (a <= -180.0f) a += 360.0f;
    if (a > 180.0f) a -= 360.0f;
    return a;
}
// floor rounds downwards, so negative input wraps up into the range: Repeat(-1, 3) is -1 + 3 = 2.
// The clamp absorbs rounding at the edges. The length must be above zero.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Lands exactly on the target instead of stepping past it: from 3 towards 10 by 5 gives 8, then
// 10. A negative maxDelta moves away from the target.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
}  // namespace MathUtil

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root, which is enough for comparing lengths against a squared limit.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    // Returns exact zero for lengths up to 0.00001, so the result is either unit length or zero.
    Vector2 Normalized() const { float m = Magnitude(); return m > 1e-5f ? *this / m : Vector2{}; }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = MathUtil::Clamp01(t); return a + (b - a) * t; }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vector2 can be passed wherever a Vector3 is expected and lands on the z =
    // 0 plane.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
    // There is no range check: an index other than 0 or 1 reaches z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 Normalized() const { float m = Magnitude(); return m > 1e-5f ? *this / m : Vector3{}; }
    // Drops z, so going to Vector2 and back loses the depth.
    constexpr Vector2 xy() const { return {x, y}; }

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order matters, as swapping the operands flips the sign. Right x Up is Forward and Up x
    // Forward is Right, which LookRotation depends on to build its axes.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { t = MathUtil::Clamp01(t); return a + (b - a) * t; }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // Works per component, so the result may equal neither input. Used together with Max it grows
    // a bounding box point by point.
    static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
    static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
        Vector3 d = target - cur;
        float m = d.Magnitude();
        // The zero test matters when maxDelta is negative, where the first test fails and d / m
        // would be 0 / 0.
        if (m <= maxDelta || m == 0.0f) return target;
        // From the origin towards (3, 4, 0) by 1, m is 5 and the step is (0.6, 0.8, 0).
        return cur + d / m * maxDelta;
    }
    // Unsigned, from 0 to 180 degrees, so it can't tell which way to turn. Very short input gives
    // 0. Rounding can lift the cosine of parallel vectors just above 1, where acos would return
    // NaN, hence the clamp.
    static float Angle(Vector3 a, Vector3 b) {
        float den = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
        if (den < 1e-15f) return 0.0f;
        return std::acos(MathUtil::Clamp(Dot(a, b) / den, -1.0f, 1.0f)) * MathUtil::Rad2Deg;
    }
    // Spherical interpolation: direction turns along the great arc, length is interpolated linearly.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vector4&) const = default;
    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
};

struct Quaternion {
    // w starts at 1 because four zeros would not be a rotation.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quaternion&) const = default;
    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    // a * b turns by b first and then by a, so swapping the factors generally changes the result.
    constexpr Quaternion operator*(Quaternion q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Vector3 operator*(Vector3 v) const {
        // v' = v + 2w(q×v) + 2q×(q×v)
        Vector3 q{x, y, z};
        // Shared by both terms below. For 90 degrees about Y acting on Forward, t is (1.414, 0,
        // 0), v + t * w is (1, 0, 1) and the last cross product is (0, 0, -1), which sums to
        // Right. The quaternion must be unit length or the vector is distorted.
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    // For unit quaternions the absolute value is the cosine of half the angle between them. A
    // negative sign means that negating one of them gives the shorter path, which the
    // interpolators test for.
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    Quaternion Normalized() const {
        float m = std::sqrt(Dot(*this, *this));
        // Identity is the fallback, not zero, so the result can still be used as a rotation.
        return m < 1e-9f ? Identity() : Quaternion{x / m, y / m, z / m, w / m};
    }
    constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only

    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Rotation applied Z, then X, then Y (degrees).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    // Angles in [0, 360) that Euler() maps back to this rotation.
    Vector3 EulerAngles() const;
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static float Angle(Quaternion a, Quaternion b);
};

struct Color {
    // Channels are not limited to 0..1, so sums and products may leave that range until
    // Color32::From clamps them.
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Alpha is scaled too: multiplying opaque white by 0.5 gives a half-transparent grey.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Color Lerp(Color x, Color y, float t) { t = MathUtil::Clamp01(t); return x + (y - x) * t; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    // Not pure (1, 1, 0): green is 235 / 255 and blue is 4 / 255, so the 8-bit form is (255, 235,
    // 4).
    static constexpr Color Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
};

// 8-bit colour; conversion from Color rounds to nearest.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color32&) const = default;
    static Color32 From(Color c) {
        // Clamping comes before the cast because a value outside 0..255 would wrap: 2.0 must give
        // 255, not 510 cut to 8 bits. 0.5 becomes 127.5 and rounds to 128.
        auto q = [](float v) { return static_cast<uint8_t>(std::lround(MathUtil::Clamp01(v) * 255.0f)); };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    // From() turns the result back into the same bytes, as the rounding there absorbs the float
    // error.
    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The low edges count as inside and the high edges do not, so rectangles sharing an edge never
    // both claim a point on it. A 10 by 10 rectangle at the origin holds (0, 0) but not (10, 5),
    // and one with zero or negative size holds nothing.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// Column-major 4x4 matrix, m[col][row]; transforms column vectors (M * v).
struct Matrix4x4 {
    // Starts as identity, so builders set only the entries that differ. Each inner group is a
    // column, which puts the translation in m[3].
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix4x4 Identity() { return {}; }
    // Takes the row first, the reverse of the raw array: At(0, 3), the x translation, is m[3][0].
    // Mixing the two styles silently transposes.
    float& At(int row, int col) { return m[col][row]; }
    float At(int row, int col) const { return m[col][row]; }
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(Vector4 v) const;
    Vector3 MultiplyPoint(Vector3 p) const;      // full projective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;   // affine only
    // Ignores translation, as suits directions and offsets, but scale still applies, so a unit
    // vector may not stay one.
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4x4 Transposed() const;
    Matrix4x4 Inverse() const;
    // Scales first, then rotates, then moves. The quaternion is normalised inside, so r need not
    // be exactly unit length.
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Scale(Vector3 s);
    static Matrix4x4 Rotate(Quaternion q);
    // Left-handed perspective; maps view-space z in [near, far] to clip z in [-1, 1] after the divide.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
};

struct Ray {
    // A default ray has a zero direction, so GetPoint returns the origin at every distance.
    Vector3 origin;
    Vector3 direction;  // unit length
    Ray() = default;
    // Normalising makes the distance in GetPoint a true length: with direction (0, 0, 5),
    // GetPoint(2) is 2 units along Z, not 10. Code that writes the field directly must keep it
    // unit length itself.
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.Normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace lip
