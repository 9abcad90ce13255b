/*
 * Turns directions into quaternions and quaternions back into angles, and blends and compares
 * rotations. lookRotation() builds three perpendicular axes and converts that matrix;
 * eulerAngles() goes the other way, rotating the basis vectors and measuring where they land.
 * slerp() hands nearly equal rotations to lerp(), and both slerp() and angle() treat q and -q as
 * the same rotation. Their inputs are expected to be unit quaternions.
 */
#include "platform/Math.h"

namespace lp {

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() == 0) return identity();
    Vec3 r = cross(up, f);
    if (r.sqrLength() < 1e-10f) {
        // Looking straight along the up hint: pick any perpendicular right axis.
        r = cross(std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::right(), f);
    }
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    // Each branch takes the root for a component that is large, so that s, which the others are
    // divided by, stays well above zero. With no rotation the trace is 3, s is 4 and w is 1.
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat slerp(const Quat& a, const Quat& b0, float t) {
    t = clamp01(t);
    Quat b = b0;
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0) {
        d = -d;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // sin(th) nears zero here, and the weights below would divide by it.
    if (d > 0.9995f) return lerp(a, b, t);
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

float angle(const Quat& a, const Quat& b) {
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // Rounding can push d just over 1, where acos gives NaN.
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): y (yaw), x (pitch), z (roll).
    Vec3 f = *this * Vec3::forward();
    Vec3 u = *this * Vec3::up();
    float pitch = std::asin(clamp(-f.y, -1.0f, 1.0f));
    float yaw = std::atan2(f.x, f.z);
    Quat noRoll = euler(pitch * kRad2Deg, yaw * kRad2Deg, 0);
    Vec3 u0 = noRoll * Vec3::up();
    Vec3 r0 = noRoll * Vec3::right();
    // Roll is how far the real up axis has turned from the up axis of the same yaw and pitch
    // without roll.
    float roll = std::atan2(-dot(u, r0), dot(u, u0));
    auto norm = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
    return {norm(pitch * kRad2Deg), norm(yaw * kRad2Deg), norm(roll * kRad2Deg)};
}

} // namespace lp
