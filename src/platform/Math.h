/*
 * Supplies vectors, quaternions, colours and scalar helpers as plain float values, defined inline
 * apart from the longer quaternion routines. Angles are passed in and out in degrees and turned
 * into radians inside. Rotations are built by axisAngle() or euler(), combined with one Quat
 * operator* and applied to a Vec3 by the other, which expects a unit quaternion; normalized()
 * restores that after blending. Vectors and quaternions too short to normalise give zero and
 * identity, instead of a division by almost nothing.
 */
#pragma once
// The small vector and rotation maths the game needs. Left-handed, y up, z forward.
#include <algorithm>
#include <cmath>

namespace lp {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Exact comparison; use approx() for results of arithmetic.
    constexpr bool operator==(const Vec3&) const = default;

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        // The zero result lets a caller detect "no direction", as lookRotation() does by testing
        // sqrLength() == 0.
        float l = length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    // Swapping a and b flips the sign. cross(up, forward) gives right: (0,1,0) x (0,0,1) =
    // (1,0,0).
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    // t isn't clamped, so values outside 0 to 1 run past the ends; the Quat version does clamp.
    return a + (b - a) * t;
}

// Moves `current` towards `target` by at most `maxDelta`, stopping exactly on the target.
inline Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = d.length();
    // The zero test matters when maxDelta is negative and the first test fails: it keeps the line
    // below from dividing 0 by 0.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}
inline float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

template <class T> constexpr T clamp(T v, T lo, T hi) {
    // NaN fails both comparisons and comes back unchanged, so a caller that may hold one must test
    // for it first.
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}
constexpr float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// Goes 0 → length → 0 as t grows, repeating.
inline float pingPong(float t, float length) {
    if (length <= 0) return 0;
    // One full trip is 2 * length. For length 3 and t = 4, m is 4 and the result is 3 - |4 - 3| =
    // 2, on the way back down.
    float m = std::fmod(std::fabs(t), length * 2.0f);
    return length - std::fabs(m - length);
}
inline float repeat(float t, float length) {
    // floor() rounds down, so negative t wraps upwards: t = -1 with length 3 gives -1 + 3 = 2.
    return length <= 0 ? 0 : t - std::floor(t / length) * length;
}

inline constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;
inline constexpr float kRad2Deg = 180.0f / 3.14159265358979323846f;

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {}; }
    constexpr bool operator==(const Quat&) const = default;

    // The right-hand rotation is applied first: (p * q) * v equals p * (q * v) for unit
    // quaternions.
    constexpr Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Vec3 operator*(Vec3 v) const {
        // v' = v + 2w(u × v) + 2u × (u × v)
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    // For a unit quaternion this is the inverse rotation.
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : identity();
    }

    static Quat axisAngle(Vec3 axis, float degrees) {
        Vec3 a = axis.normalized();
        // A quaternion holds half the angle: 90 degrees gives s and w of about 0.707.
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation about z, then x, then y (degrees), as scene files give them.
    static Quat euler(float xDeg, float yDeg, float zDeg) {
        return axisAngle(Vec3::up(), yDeg) * axisAngle(Vec3::right(), xDeg) *
               axisAngle(Vec3::forward(), zDeg);
    }
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    Vec3 eulerAngles() const;

    // Rotation whose forward (z) axis points along `forward`, with `up` as the up hint.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
};

// Component-wise interpolation of two rotations, normalised afterwards (takes the short way round).
inline Quat lerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping b when the dot product is negative blends towards
    // the nearer of the two.
    float s = d < 0 ? -1.0f : 1.0f;
    Quat r{a.x + (b.x * s - a.x) * t, a.y + (b.y * s - a.y) * t, a.z + (b.z * s - a.z) * t,
           a.w + (b.w * s - a.w) * t};
    return r.normalized();
}
Quat slerp(const Quat& a, const Quat& b, float t);
// Angle in degrees between two rotations.
float angle(const Quat& a, const Quat& b);

inline bool approx(float a, float b, float eps = 1e-4f) {
    // The tolerance is absolute, not scaled to the values, and NaN compares as not close.
    return std::fabs(a - b) <= eps;
}
inline bool approx(Vec3 a, Vec3 b, float eps = 1e-4f) {
    return approx(a.x, b.x, eps) && approx(a.y, b.y, eps) && approx(a.z, b.z, eps);
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

} // namespace lp
