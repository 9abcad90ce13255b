#pragma once
// 4×4 matrices for the renderer, column-major as OpenGL takes them. World space is the
// game's: left-handed, y up, z forward; a camera looks along its +z.
#include <array>
#include <cmath>

#include "platform/Math.h"

namespace lp::window {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += at(rr, k) * b.at(k, c);
                r.at(rr, c) = s;
            }
        return r;
    }
    // The point in the matrix's four-dimensional (clip) space: x, y, z, w.
    std::array<float, 4> clip(Vec3 p) const {
        std::array<float, 4> c;
        for (int r = 0; r < 4; ++r)
            c[static_cast<size_t>(r)] = at(r, 0) * p.x + at(r, 1) * p.y + at(r, 2) * p.z + at(r, 3);
        return c;
    }
    Vec3 transformPoint(Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }

    // Position, rotation and scale, as a transform's world values give them.
    static Mat4 trs(Vec3 t, const Quat& q, Vec3 s) {
        Mat4 r;
        Vec3 ax = q * Vec3{s.x, 0, 0};
        Vec3 ay = q * Vec3{0, s.y, 0};
        Vec3 az = q * Vec3{0, 0, s.z};
        r.at(0, 0) = ax.x, r.at(1, 0) = ax.y, r.at(2, 0) = ax.z;
        r.at(0, 1) = ay.x, r.at(1, 1) = ay.y, r.at(2, 1) = ay.z;
        r.at(0, 2) = az.x, r.at(1, 2) = az.y, r.at(2, 2) = az.z;
        r.at(0, 3) = t.x, r.at(1, 3) = t.y, r.at(2, 3) = t.z;
        return r;
    }
    // World to camera space for a camera at `eye` with rotation `q`.
    static Mat4 view(Vec3 eye, const Quat& q) {
        Quat inv = q.conjugate();
        Mat4 r;
        Vec3 ax = inv * Vec3{1, 0, 0};
        Vec3 ay = inv * Vec3{0, 1, 0};
        Vec3 az = inv * Vec3{0, 0, 1};
        r.at(0, 0) = ax.x, r.at(1, 0) = ax.y, r.at(2, 0) = ax.z;
        r.at(0, 1) = ay.x, r.at(1, 1) = ay.y, r.at(2, 1) = ay.z;
        r.at(0, 2) = az.x, r.at(1, 2) = az.y, r.at(2, 2) = az.z;
        Vec3 t = inv * (-eye);
        r.at(0, 3) = t.x, r.at(1, 3) = t.y, r.at(2, 3) = t.z;
        return r;
    }
    // Perspective for a camera looking along +z (vertical field of view in degrees).
    static Mat4 perspective(float fovDeg, float aspect, float nearZ, float farZ) {
        Mat4 r;
        float f = 1.0f / std::tan(fovDeg * kDeg2Rad * 0.5f);
        r.at(0, 0) = f / aspect;
        r.at(1, 1) = f;
        r.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
        r.at(2, 3) = -2.0f * farZ * nearZ / (farZ - nearZ);
        r.at(3, 2) = 1;
        r.at(3, 3) = 0;
        return r;
    }
    static Mat4 ortho(float l, float r_, float b, float t) {
        Mat4 r;
        r.at(0, 0) = 2 / (r_ - l);
        r.at(1, 1) = 2 / (t - b);
        r.at(2, 2) = -1;
        r.at(0, 3) = -(r_ + l) / (r_ - l);
        r.at(1, 3) = -(t + b) / (t - b);
        return r;
    }
};

} // namespace lp::window
