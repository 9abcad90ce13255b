#include "app/window/Meshes.h"

#include "app/window/CabDesk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>

namespace lp::window {

namespace {
constexpr float kPi = 3.14159265358979f;

Vertex vert(Vec3 p, Vec3 n, Color c, float paint) {
    return {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, paint};
}

// Perpendicular unit vectors u, v with cross(u, v) = axis.
void basis(Vec3 axis, Vec3& u, Vec3& v) {
    Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3::up() : Vec3::right();
    u = cross(helper, axis).normalized();
    v = cross(axis, u).normalized();
}
} // namespace

void MeshData::computeBounds() {
    if (vertices.empty()) {
        center = {};
        radius = 0;
        return;
    }
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const Vertex& v : vertices) {
        lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
        hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
    }
    center = (lo + hi) * 0.5f;
    radius = 0;
    for (const Vertex& v : vertices)
        radius = std::max(radius, distance(center, Vec3{v.px, v.py, v.pz}));
}

void MeshData::append(const MeshData& o) {
    uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), o.vertices.begin(), o.vertices.end());
    for (uint32_t i : o.indices)
        indices.push_back(base + i);
}

Occluder boxFace(Vec3 center, Vec3 half, Vec3 ax, Vec3 ay, Vec3 az, int axis, float sign) {
    const Vec3 axes[3] = {ax * half.x, ay * half.y, az * half.z};
    const Vec3 n = axes[axis] * sign, u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
    const Vec3 c = center + n;
    return {{c - u - v, c + u - v, c + u + v, c - u + v}, n.normalized()};
}

MeshData withoutSmall(const MeshData& m, float minSize) {
    MeshData out;
    std::vector<uint32_t> moved(m.vertices.size(), UINT32_MAX);
    auto pos = [&](uint32_t i) { return Vec3{m.vertices[i].px, m.vertices[i].py, m.vertices[i].pz}; };
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t* k = &m.indices[t];
        const Vec3 a = pos(k[0]), b = pos(k[1]), c = pos(k[2]);
        const float twiceArea = cross(b - a, c - a).length();
        const float longest = std::max({(b - a).length(), (c - b).length(), (a - c).length()});
        if (longest <= 0 || twiceArea < minSize * longest) continue; // its least height: 2·area / longest side
        for (int j = 0; j < 3; ++j) {
            uint32_t& to = moved[k[j]];
            if (to == UINT32_MAX) {
                to = static_cast<uint32_t>(out.vertices.size());
                out.vertices.push_back(m.vertices[k[j]]);
            }
            out.indices.push_back(to);
        }
    }
    out.computeBounds();
    return out;
}

void MeshData::triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Color col, float paint) {
    Vec3 n = cross(b - a, c - a);
    if (dot(n, outward) < 0) std::swap(b, c), n = -n;
    n = n.normalized();
    uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(vert(a, n, col, paint));
    vertices.push_back(vert(b, n, col, paint));
    vertices.push_back(vert(c, n, col, paint));
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void MeshData::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Color col, float paint) {
    Vec3 n = cross(b - a, c - a);
    if (dot(n, outward) < 0) std::swap(b, d), n = -n;
    n = n.normalized();
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (Vec3 p : {a, b, c, d})
        vertices.push_back(vert(p, n, col, paint));
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshData::box(Vec3 c, Vec3 h, Color col, float paint, Vec3 ax, Vec3 ay, Vec3 az, int faces) {
    Vec3 X = ax * h.x, Y = ay * h.y, Z = az * h.z;
    if (faces & kPosX) quad(c + X - Y - Z, c + X + Y - Z, c + X + Y + Z, c + X - Y + Z, ax, col, paint);
    if (faces & kNegX) quad(c - X - Y - Z, c - X + Y - Z, c - X + Y + Z, c - X - Y + Z, -ax, col, paint);
    if (faces & kPosY) quad(c + Y - X - Z, c + Y + X - Z, c + Y + X + Z, c + Y - X + Z, ay, col, paint);
    if (faces & kNegY) quad(c - Y - X - Z, c - Y + X - Z, c - Y + X + Z, c - Y - X + Z, -ay, col, paint);
    if (faces & kPosZ) quad(c + Z - X - Y, c + Z + X - Y, c + Z + X + Y, c + Z - X + Y, az, col, paint);
    if (faces & kNegZ) quad(c - Z - X - Y, c - Z + X - Y, c - Z + X + Y, c - Z - X + Y, -az, col, paint);
}

void MeshData::panel(Vec3 c, Vec3 h, Vec3 outward, Color col, float paint) {
    int face = outward.x > 0.5f    ? kPosX
               : outward.x < -0.5f ? kNegX
               : outward.y > 0.5f  ? kPosY
               : outward.y < -0.5f ? kNegY
               : outward.z > 0.5f  ? kPosZ
                                   : kNegZ;
    box(c + outward * 0.012f, h, col, paint, Vec3::right(), Vec3::up(), Vec3::forward(), face);
}

void MeshData::cylinder(Vec3 base, Vec3 axis, float r, float height, int seg, Color col, float paint) {
    Vec3 u, v;
    basis(axis, u, v);
    Vec3 top = base + axis * height;
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
        Vec3 d0 = u * std::cos(a0) + v * std::sin(a0);
        Vec3 d1 = u * std::cos(a1) + v * std::sin(a1);
        // Smooth side: per-vertex normals along the radius.
        uint32_t b = static_cast<uint32_t>(vertices.size());
        vertices.push_back(vert(base + d0 * r, d0, col, paint));
        vertices.push_back(vert(base + d1 * r, d1, col, paint));
        vertices.push_back(vert(top + d1 * r, d1, col, paint));
        vertices.push_back(vert(top + d0 * r, d0, col, paint));
        Vec3 n = cross(d1 * r - d0 * r, axis * height);
        if (dot(n, d0 + d1) >= 0)
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        else
            indices.insert(indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
        triangle(top, top + d0 * r, top + d1 * r, axis, col, paint);
        triangle(base, base + d0 * r, base + d1 * r, -axis, col, paint);
    }
}

void MeshData::cone(Vec3 base, float r, float height, int seg, Color col, float paint) {
    Vec3 tip = base + Vec3{0, height, 0};
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
        Vec3 p0 = base + Vec3{std::cos(a0) * r, 0, std::sin(a0) * r};
        Vec3 p1 = base + Vec3{std::cos(a1) * r, 0, std::sin(a1) * r};
        Vec3 mid = (p0 + p1) * 0.5f - base;
        triangle(p0, p1, tip, mid + Vec3{0, r * 0.5f, 0}, col, paint);
        triangle(base, p0, p1, Vec3{0, -1, 0}, col, paint);
    }
}

void MeshData::sphere(Vec3 c, float r, int rings, int seg, Color col, float paint) {
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i <= rings; ++i) {
        float t = kPi * i / rings;
        for (int j = 0; j <= seg; ++j) {
            float p = 2 * kPi * j / seg;
            Vec3 n{std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p)};
            vertices.push_back(vert(c + n * r, n, col, paint));
        }
    }
    auto at = [&](int i, int j) { return base + static_cast<uint32_t>(i * (seg + 1) + j); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < seg; ++j) {
            uint32_t a = at(i, j), b = at(i + 1, j), cc = at(i + 1, j + 1), d = at(i, j + 1);
            // Orient by the outward normal of the first corner.
            Vec3 pa{vertices[a].px, vertices[a].py, vertices[a].pz};
            Vec3 pb{vertices[b].px, vertices[b].py, vertices[b].pz};
            Vec3 pc{vertices[cc].px, vertices[cc].py, vertices[cc].pz};
            Vec3 pd{vertices[d].px, vertices[d].py, vertices[d].pz};
            Vec3 out = (pa + pb + pc + pd) * 0.25f - c;
            Vec3 n = cross(pb - pa, pc - pa);
            if (i == 0) n = cross(pc - pb, pd - pb);
            if (dot(n, out) >= 0)
                indices.insert(indices.end(), {a, b, cc, a, cc, d});
            else
                indices.insert(indices.end(), {a, cc, b, a, d, cc});
        }
}

// ------------------------------------------------------------------ named shapes

namespace {

const Color kSteel = rgb(0.55f, 0.56f, 0.6f);
const Color kDark = rgb(0.12f, 0.12f, 0.13f);
const Color kGlass = rgb(0.16f, 0.22f, 0.3f);
const Color kWhite = rgb(1, 1, 1);
const Color kYellow = rgb(0.95f, 0.78f, 0.1f);
const Color kConcrete = rgb(0.72f, 0.7f, 0.66f);

// ---- rolling stock: shared parts ----

const Color kBogie = rgb(0.17f, 0.17f, 0.19f);
const Color kWheel = rgb(0.3f, 0.3f, 0.32f);
const Color kRoof = rgb(0.5f, 0.51f, 0.54f);
const Color kCream = rgb(0.93f, 0.88f, 0.74f);
const Color kDoorway = rgb(0.07f, 0.07f, 0.08f);
const Color kBellows = rgb(0.1f, 0.1f, 0.11f);

// A two-axle bogie centred at z: side frames, springs, axle boxes and four wheels on the rails
// (wheel radius 0.45, rail head at y 0, gauge 1.56).
void bogie(MeshData& m, float z, float axle = 1.0f) {
    for (float s : {-1.0f, 1.0f}) {
        m.box({s * 0.98f, 0.58f, z}, {0.08f, 0.16f, axle + 0.55f}, kBogie, kPaintFixed);
        for (float dz : {-axle, axle}) {
            m.cylinder({s * 0.74f, 0.45f, z + dz}, {s, 0, 0}, 0.45f, 0.12f, 9, kWheel, kPaintFixed);
            m.box({s * 1.02f, 0.45f, z + dz}, {0.1f, 0.13f, 0.16f}, kDark, kPaintFixed);
        }
        m.cylinder({s * 1.0f, 0.78f, z}, {0, 1, 0}, 0.12f, 0.2f, 6, kSteel, kPaintFixed); // spring
    }
    m.box({0, 0.66f, z}, {0.9f, 0.07f, 0.25f}, kBogie, kPaintFixed); // bolster
}

// Rubber bellows of the gangway at an end (s = +1 front, −1 rear) of a body whose face is at
// z = s·zEnd: reaches half the gap to the next car.
void vestibule(MeshData& m, float zEnd, float s) {
    m.box({0, 2.45f, s * (zEnd + 0.25f)}, {0.62f, 1.15f, 0.25f}, kBellows, kPaintFixed);
    m.box({0, 1.05f, s * (zEnd + 0.2f)}, {0.18f, 0.12f, 0.2f}, kDark, kPaintFixed); // coupler
}

// Rows of window panels along both sides between z0 and z1, skipping the door bays.
void sideWindows(MeshData& m, float x, float z0, float z1, float y, float halfH,
                 const std::vector<float>& doors, float doorHalf) {
    const float pitch = 1.45f, half = 0.5f;
    for (float z = z0 + half; z <= z1 - half + 1e-3f; z += pitch) {
        bool inDoor = false;
        for (float d : doors)
            if (std::abs(z - d) < doorHalf + half + 0.1f) inDoor = true;
        if (inDoor) continue;
        for (float s : {-1.0f, 1.0f})
            m.panel({s * x, y, z}, {0, halfH, half}, {s, 0, 0}, kGlass, kPaintFixed);
    }
}

// The body of a suburban car from z0 (rear) to z1 (front): livery below and above a cream window
// band, doorways open to the dark inside with a grab pole, a rounded roof with ventilators.
void suburbanBody(MeshData& m, float z0, float z1, const std::vector<float>& doors) {
    const float len = (z1 - z0) / 2, mid = (z1 + z0) / 2;
    m.box({0, 1.0f, mid}, {1.3f, 0.2f, len - 0.1f}, kDark, kPaintFixed); // underframe
    m.box({0, 2.55f, mid}, {1.5f, 1.35f, len}, kWhite, kPaintBody);      // body
    for (float s : {-1.0f, 1.0f}) {
        m.panel({s * 1.505f, 2.85f, mid}, {0, 0.5f, len - 0.02f}, {s, 0, 0}, kCream, kPaintFixed);
        m.panel({s * 1.507f, 1.42f, mid}, {0, 0.06f, len - 0.02f}, {s, 0, 0}, kCream, kPaintFixed);
        // Roof shoulders.
        m.quad({s * 1.5f, 3.9f, z0}, {s * 1.5f, 3.9f, z1}, {s * 1.15f, 4.2f, z1}, {s * 1.15f, 4.2f, z0},
               {s * 0.7f, 0.7f, 0}, kRoof, kPaintFixed);
        for (float d : doors) {
            m.panel({s * 1.51f, 2.35f, d}, {0, 1.05f, 0.62f}, {s, 0, 0}, kDoorway, kPaintFixed);
            m.box({s * 1.46f, 2.35f, d}, {0.025f, 0.95f, 0.025f}, kYellow, kPaintFixed); // grab pole
            m.box({s * 1.4f, 1.28f, d}, {0.12f, 0.04f, 0.62f}, kSteel, kPaintFixed);     // step
        }
    }
    sideWindows(m, 1.51f, z0 + 0.3f, z1 - 0.3f, 2.85f, 0.36f, doors, 0.62f);
    m.box({0, 4.2f, mid}, {1.15f, 0.02f, len}, kRoof, kPaintFixed, Vec3::right(), Vec3::up(), Vec3::forward(),
          MeshData::kPosY);
    for (float z = z0 + 2.0f; z < z1 - 1.5f; z += 3.2f)
        m.box({0, 4.3f, z}, {0.35f, 0.1f, 0.45f}, rgb(0.42f, 0.43f, 0.46f), kPaintFixed); // ventilators
}

// ---- the suburban motor car: the driver's cab at the front (+z), a pantograph on the roof ----
MeshData makeMotorCar() {
    MeshData m;
    const float z1 = 8.0f, z0 = -8.0f;
    suburbanBody(m, z0, z1 - 1.6f, {-4.6f, 1.4f});
    // The cab: a flat front with two windscreens either side of a slim divider, the head lamp
    // pair above them beside the destination board, marker lamps low, and the cab door.
    m.box({0, 2.55f, z1 - 0.8f}, {1.5f, 1.35f, 0.8f}, kWhite, kPaintBody);
    m.box({0, 4.05f, z1 - 0.8f}, {1.3f, 0.15f, 0.8f}, kRoof, kPaintFixed);
    m.panel({0, 1.9f, z1}, {1.45f, 0.5f, 0}, {0, 0, 1}, kCream, kPaintFixed); // front panel
    m.panel({0, 1.55f, z1 + 0.005f}, {1.45f, 0.12f, 0}, {0, 0, 1}, kYellow, kPaintFixed);
    for (float s : {-1.0f, 1.0f}) {
        m.panel({s * 0.72f, 3.0f, z1}, {0.62f, 0.48f, 0}, {0, 0, 1}, kGlass, kPaintFixed);
        m.panel({s * 0.9f, 3.75f, z1}, {0.2f, 0.13f, 0}, {0, 0, 1}, rgb(1, 0.96f, 0.8f), kPaintSelfLit);
        m.panel({s * 1.1f, 1.9f, z1 + 0.005f}, {0.12f, 0.09f, 0}, {0, 0, 1}, rgb(0.95f, 0.9f, 0.7f),
                kPaintSelfLit);
        m.panel({s * 1.505f, 2.9f, z1 - 0.75f}, {0, 0.45f, 0.45f}, {s, 0, 0}, kGlass, kPaintFixed);
        m.panel({s * 1.51f, 2.35f, z1 - 1.9f}, {0, 1.0f, 0.35f}, {s, 0, 0}, rgb(0.3f, 0.3f, 0.33f),
                kPaintFixed); // cab door
    }
    m.panel({0, 3.75f, z1}, {0.55f, 0.14f, 0}, {0, 0, 1}, rgb(0.12f, 0.08f, 0.04f), kPaintFixed);
    m.panel({0, 3.75f, z1 + 0.005f}, {0.45f, 0.07f, 0}, {0, 0, 1}, rgb(1.0f, 0.6f, 0.1f), kPaintSelfLit);
    m.box({0, 1.05f, z1 + 0.15f}, {0.2f, 0.14f, 0.15f}, kDark, kPaintFixed); // coupler
    // The pantograph: a base on insulators, a folded arm and the pan head.
    const float pz = -2.5f;
    m.box({0, 4.35f, pz}, {0.7f, 0.05f, 0.9f}, kDark, kPaintFixed);
    for (float x : {-0.6f, 0.6f})
        m.box({x, 4.28f, pz}, {0.06f, 0.1f, 0.06f}, rgb(0.6f, 0.3f, 0.2f), kPaintFixed);
    const Vec3 knee{0, 5.0f, pz - 0.9f}, head{0, 5.55f, pz};
    const Vec3 lower = (knee - Vec3{0, 4.4f, pz + 0.6f}).normalized(), upper = (head - knee).normalized();
    m.box((knee + Vec3{0, 4.4f, pz + 0.6f}) * 0.5f, {0.45f, 0.4f, 0.03f}, kSteel, kPaintFixed, Vec3::right(),
          lower, cross(Vec3::right(), lower).normalized());
    m.box((knee + head) * 0.5f, {0.03f, 0.48f, 0.03f}, kSteel, kPaintFixed, Vec3::right(), upper,
          cross(Vec3::right(), upper).normalized());
    m.box(head, {0.75f, 0.03f, 0.08f}, kDark, kPaintFixed);
    // Traction equipment under the floor.
    m.box({0, 0.6f, -0.5f}, {1.0f, 0.3f, 2.2f}, rgb(0.22f, 0.22f, 0.24f), kPaintFixed);
    for (float z : {-5.3f, 5.3f})
        bogie(m, z);
    vestibule(m, -z0, -1);
    return m;
}

// ---- the suburban trailer car, 20 long: three doorways a side, a gangway at both ends ----
MeshData makeTrailerCar() {
    MeshData m;
    suburbanBody(m, -10.0f, 10.0f, {-6.2f, 0, 6.2f});
    for (float s : {-1.0f, 1.0f}) {
        m.panel({0, 2.55f, s * 10.0f}, {1.45f, 1.3f, 0}, {0, 0, s}, kWhite, kPaintBody);
        vestibule(m, 10.0f, s);
    }
    m.box({0, 0.62f, 0}, {0.9f, 0.25f, 1.6f}, rgb(0.22f, 0.22f, 0.24f), kPaintFixed);
    for (float z : {-7.0f, 7.0f})
        bogie(m, z);
    return m;
}

// ---- far forms: the same envelope in a few boxes, for cars far down the line ----
MeshData makeCarFar(float z0, float z1, bool cab, bool suburban) {
    MeshData m;
    const float len = (z1 - z0) / 2, mid = (z1 + z0) / 2;
    m.box({0, 0.7f, mid}, {1.2f, 0.45f, len - 1.0f}, kDark, kPaintFixed);
    m.box({0, 2.5f, mid}, {1.5f, 1.35f, len}, kWhite, kPaintBody);
    m.box({0, 4.0f, mid}, {1.25f, 0.2f, len - 0.05f}, kRoof, kPaintFixed);
    for (float s : {-1.0f, 1.0f})
        m.panel({s * 1.505f, 2.85f, mid}, {0, 0.5f, len - 0.02f}, {s, 0, 0}, suburban ? kCream : kGlass,
                kPaintFixed);
    if (cab) {
        m.panel({0, 3.0f, z1}, {1.35f, 0.48f, 0}, {0, 0, 1}, kGlass, kPaintFixed);
        m.panel({0, 3.75f, z1}, {1.1f, 0.13f, 0}, {0, 0, 1}, rgb(1, 0.96f, 0.8f), kPaintSelfLit);
    }
    return m;
}
MeshData makeMotorCarFar() {
    return makeCarFar(-8, 8, true, true);
}
MeshData makeTrailerCarFar() {
    return makeCarFar(-10, 10, false, true);
}
MeshData makeEngineFar() {
    return makeCarFar(-8, 8, true, false);
}
MeshData makeCoachFar() {
    return makeCarFar(-10, 10, false, false);
}

// ---- the locomotive of an express ----
MeshData makeEngine() {
    MeshData m;
    // Underframe, fuel tank and two three-axle bogies.
    m.box({0, 0.95f, 0}, {1.35f, 0.2f, 7.6f}, kDark, kPaintFixed);
    m.box({0, 0.6f, 0}, {1.0f, 0.3f, 1.6f}, rgb(0.2f, 0.2f, 0.22f), kPaintFixed);
    for (float z : {-5.0f, 5.0f}) {
        bogie(m, z - 0.7f, 0.7f);
        bogie(m, z + 0.7f, 0.7f);
    }
    // Body in the livery, with a lighter band, louvres and a cab at each end.
    m.box({0, 2.55f, 0}, {1.5f, 1.4f, 8.0f}, kWhite, kPaintBody);
    m.box({0, 2.1f, 0}, {1.52f, 0.18f, 8.02f}, kYellow, kPaintFixed, Vec3::right(), Vec3::up(),
          Vec3::forward(), MeshData::kPosX | MeshData::kNegX | MeshData::kPosZ | MeshData::kNegZ);
    m.box({0, 4.05f, 0}, {1.3f, 0.15f, 7.6f}, rgb(0.45f, 0.45f, 0.48f), kPaintFixed);
    for (float x : {-1.51f, 1.51f})
        for (int i = 0; i < 4; ++i)
            m.panel({x, 3.0f, -3.6f + 2.4f * static_cast<float>(i)}, {0, 0.45f, 0.8f}, {x, 0, 0},
                    rgb(0.22f, 0.22f, 0.25f), kPaintFixed);
    // Front and rear windscreens, side windows of the cabs.
    for (float s : {1.0f, -1.0f}) {
        m.panel({-0.7f, 3.15f, s * 8.0f}, {0.55f, 0.45f, 0}, {0, 0, s}, kGlass, kPaintFixed);
        m.panel({0.7f, 3.15f, s * 8.0f}, {0.55f, 0.45f, 0}, {0, 0, s}, kGlass, kPaintFixed);
        for (float x : {-1.5f, 1.5f})
            m.panel({x, 3.15f, s * 7.0f}, {0, 0.4f, 0.55f}, {x, 0, 0}, kGlass, kPaintFixed);
        // Head lamp pair (front) and tail lamps.
        for (float x : {-0.45f, 0.45f})
            m.panel({x, 3.8f, s * 8.0f}, {0.16f, 0.11f, 0}, {0, 0, s},
                    s > 0 ? rgb(1, 0.95f, 0.75f) : rgb(0.9f, 0.1f, 0.05f), kPaintSelfLit);
        // Buffers.
        for (float x : {-0.9f, 0.9f})
            m.cylinder({x, 1.1f, s * 7.6f}, {0, 0, s}, 0.18f, 0.6f, 10, kSteel, kPaintFixed);
    }
    // Roof equipment: pantographs folded down and the resistor housing.
    m.box({0, 4.3f, 2.5f}, {0.6f, 0.15f, 1.5f}, kDark, kPaintFixed);
    m.box({0, 4.3f, -2.5f}, {0.6f, 0.15f, 1.5f}, kDark, kPaintFixed);
    return m;
}

// ---- the passenger coach of an express ----
MeshData makeCoach() {
    MeshData m;
    m.box({0, 0.95f, 0}, {1.35f, 0.2f, 9.6f}, kDark, kPaintFixed);
    m.box({0, 0.6f, 0}, {0.9f, 0.25f, 2.0f}, rgb(0.22f, 0.22f, 0.24f), kPaintFixed); // tanks
    for (float z : {-7.0f, 7.0f})
        bogie(m, z);
    m.box({0, 2.5f, 0}, {1.5f, 1.35f, 10.0f}, kWhite, kPaintBody);
    m.box({0, 3.9f, 0}, {1.35f, 0.15f, 9.9f}, kRoof, kPaintFixed);
    for (float z = -8.0f; z <= 8.0f; z += 3.2f)
        m.box({0, 4.1f, z}, {0.3f, 0.08f, 0.4f}, rgb(0.42f, 0.43f, 0.46f), kPaintFixed);
    for (float x : {-1.51f, 1.51f}) {
        Vec3 out{x, 0, 0};
        for (int i = 0; i < 8; ++i)
            m.panel({x, 2.85f, -7.7f + i * 2.2f}, {0, 0.4f, 0.6f}, out, kGlass, kPaintFixed);
        for (float z : {-9.0f, 9.0f})
            m.panel({x, 2.2f, z}, {0, 1.0f, 0.45f}, out, rgb(0.25f, 0.25f, 0.28f), kPaintFixed);
        m.panel({x, 1.6f, 0}, {0, 0.08f, 9.9f}, out, kYellow, kPaintFixed);
        m.panel({x, 3.45f, 0}, {0, 0.05f, 9.9f}, out, kCream, kPaintFixed);
    }
    for (float s : {-1.0f, 1.0f})
        vestibule(m, 10.0f, s);
    return m;
}

MeshData makePlatform() {
    MeshData m;
    m.box({0, 0.45f, 0}, {2.5f, 0.45f, 20.0f}, kConcrete, kPaintBody);
    for (float x : {-2.2f, 2.2f})
        m.box({x, 0.905f, 0}, {0.12f, 0.005f, 20.0f}, kYellow, kPaintFixed);
    // Awning on posts over the middle of the platform.
    for (int i = 0; i < 5; ++i)
        m.box({0, 2.4f, -10.0f + i * 5.0f}, {0.08f, 1.5f, 0.08f}, kSteel, kPaintFixed);
    m.box({0, 3.95f, 0}, {2.0f, 0.06f, 11.5f}, rgb(0.55f, 0.2f, 0.15f), kPaintFixed);
    // A bench or two.
    for (float z : {-6.0f, 6.0f})
        m.box({0.8f, 1.15f, z}, {0.25f, 0.25f, 1.0f}, rgb(0.35f, 0.25f, 0.15f), kPaintFixed);
    return m;
}

MeshData makeBufferStop() {
    MeshData m;
    const Color red = rgb(0.8f, 0.12f, 0.1f);
    m.box({0, 0.9f, 0}, {1.5f, 0.25f, 0.2f}, red, kPaintBody);
    m.box({0, 0.9f, -0.01f}, {0.35f, 0.26f, 0.2f}, kWhite, kPaintFixed);
    for (float x : {-1.0f, 1.0f}) {
        m.box({x, 0.5f, 0.6f}, {0.12f, 0.5f, 0.9f}, red, kPaintBody);
        m.cylinder({x * 0.9f, 1.0f, -0.2f}, {0, 0, -1}, 0.2f, 0.5f, 10, kSteel, kPaintFixed);
    }
    m.box({0, 1.5f, 0}, {0.2f, 0.2f, 0.05f}, rgb(0.9f, 0.1f, 0.05f), kPaintLamp);
    return m;
}

// A colour-light signal: a tall mast with a ladder, and a black head on a black target plate
// with a white rim (so that it stands out against the sky), a hood over each lens. The lit
// lens (the middle one, where the post's Lamp is) shows the colour of the post's Light;
// the others are dark glass.
MeshData makeSignal() {
    MeshData m;
    const Color black = rgb(0.05f, 0.05f, 0.06f), lensOff = rgb(0.08f, 0.09f, 0.1f);
    m.box({0, 0.15f, 0}, {0.45f, 0.15f, 0.45f}, kConcrete, kPaintFixed);
    m.cylinder({0, 0.3f, 0}, {0, 1, 0}, 0.1f, 3.9f, 10, kSteel, kPaintFixed);
    // Black and white bands at the foot, where the driver looks for the post.
    for (int i = 0; i < 3; ++i)
        m.cylinder({0, 0.5f + i * 0.6f, 0}, {0, 1, 0}, 0.11f, 0.3f, 10, black, kPaintFixed);
    // Ladder on the back and the maintainer's platform under the head.
    for (float x : {-0.18f, 0.18f})
        m.box({x, 2.3f, 0.3f}, {0.02f, 2.0f, 0.02f}, kSteel, kPaintFixed);
    for (int i = 0; i < 8; ++i)
        m.box({0, 0.6f + i * 0.5f, 0.3f}, {0.18f, 0.015f, 0.015f}, kSteel, kPaintFixed);
    m.box({0, 4.2f, 0.1f}, {0.45f, 0.04f, 0.35f}, kSteel, kPaintFixed);
    m.box({0, 4.4f, 0.44f}, {0.45f, 0.2f, 0.01f}, kSteel, kPaintFixed);
    // Head, target plate and its rim.
    m.box({0, 5.33f, 0}, {0.3f, 1.0f, 0.16f}, black, kPaintFixed);
    m.box({0, 5.33f, 0.18f}, {0.55f, 1.2f, 0.02f}, black, kPaintFixed);
    m.box({0, 5.33f, 0.21f}, {0.62f, 1.27f, 0.01f}, kWhite, kPaintFixed);
    for (float y : {6.1f, 5.3f, 4.55f}) {
        const bool lit = y == 5.3f;
        m.box({0, y, -0.17f}, {0.17f, 0.17f, 0.01f}, lit ? rgb(0.5f, 0.5f, 0.5f) : lensOff,
              lit ? kPaintLamp : kPaintFixed);
        // Hood: a roof and two cheeks over the lens.
        m.box({0, y + 0.22f, -0.32f}, {0.22f, 0.02f, 0.16f}, black, kPaintFixed);
        for (float x : {-0.22f, 0.22f})
            m.box({x, y + 0.06f, -0.3f}, {0.02f, 0.16f, 0.14f}, black, kPaintFixed);
    }
    return m;
}

// Far down the line: the base, the post, the head on its plate and the three lenses, no
// ladder, hoods or bands (under a pixel there).
MeshData makeSignalFar() {
    MeshData m;
    const Color black = rgb(0.05f, 0.05f, 0.06f), lensOff = rgb(0.08f, 0.09f, 0.1f);
    m.box({0, 0.15f, 0}, {0.45f, 0.15f, 0.45f}, kConcrete, kPaintFixed);
    m.box({0, 2.25f, 0}, {0.1f, 1.95f, 0.1f}, kSteel, kPaintFixed);
    m.box({0, 5.33f, 0.02f}, {0.55f, 1.2f, 0.18f}, black, kPaintFixed);
    m.box({0, 5.33f, 0.21f}, {0.62f, 1.27f, 0.01f}, kWhite, kPaintFixed, Vec3::right(), Vec3::up(),
          Vec3::forward(), MeshData::kPosZ | MeshData::kNegZ);
    for (float y : {6.1f, 5.3f, 4.55f}) {
        const bool lit = y == 5.3f;
        m.panel({0, y, -0.17f}, {0.17f, 0.17f, 0}, {0, 0, -1}, lit ? rgb(0.5f, 0.5f, 0.5f) : lensOff,
                lit ? kPaintLamp : kPaintFixed);
    }
    return m;
}

MeshData makeLamp() {
    MeshData m;
    m.sphere({0, 0, 0}, 0.25f, 6, 10, kWhite, kPaintLamp);
    return m;
}

// A lamp far off is a glow a few pixels across: six-sided, a little larger to show as much.
MeshData makeLampFar() {
    MeshData m;
    m.sphere({0, 0, 0}, 0.27f, 3, 6, kWhite, kPaintLamp);
    return m;
}

MeshData makeTree() {
    MeshData m;
    m.cylinder({0, 0, 0}, {0, 1, 0}, 0.22f, 2.6f, 5, rgb(0.4f, 0.27f, 0.15f), kPaintFixed);
    m.sphere({0, 3.9f, 0}, 1.9f, 5, 8, rgb(0.2f, 0.5f, 0.18f), kPaintBody);
    m.sphere({0.6f, 5.2f, 0.3f}, 1.3f, 4, 7, rgb(0.25f, 0.56f, 0.2f), kPaintBody);
    return m;
}

MeshData makeBuilding() {
    MeshData m;
    m.box({0, 3.0f, 0}, {4.0f, 3.0f, 4.0f}, rgb(0.86f, 0.8f, 0.68f), kPaintBody);
    // Flat roof with a parapet.
    m.box({0, 6.1f, 0}, {4.1f, 0.12f, 4.1f}, rgb(0.5f, 0.32f, 0.25f), kPaintFixed);
    for (int floor = 0; floor < 2; ++floor)
        for (int i = 0; i < 3; ++i) {
            float y = 1.8f + floor * 2.6f, o = -2.5f + i * 2.5f;
            Color w = (i + floor) % 3 == 0 ? rgb(0.95f, 0.85f, 0.5f) : kGlass;
            float p = (i + floor) % 3 == 0 ? kPaintSelfLit : kPaintFixed;
            m.panel({o, y, -4.0f}, {0.55f, 0.7f, 0}, {0, 0, -1}, w, p);
            m.panel({o, y, 4.0f}, {0.55f, 0.7f, 0}, {0, 0, 1}, kGlass, kPaintFixed);
            m.panel({-4.0f, y, o}, {0, 0.7f, 0.55f}, {-1, 0, 0}, kGlass, kPaintFixed);
            m.panel({4.0f, y, o}, {0, 0.7f, 0.55f}, {1, 0, 0}, kGlass, kPaintFixed);
        }
    m.panel({0, 1.0f, -4.0f}, {0.6f, 1.0f, 0}, {0, 0, -1}, rgb(0.35f, 0.22f, 0.12f), kPaintFixed);
    return m;
}

MeshData makeNameBoard() {
    MeshData m;
    for (float x : {-1.8f, 1.8f})
        m.box({x, 1.2f, 0}, {0.06f, 1.2f, 0.06f}, kSteel, kPaintFixed);
    m.box({0, 2.6f, 0}, {2.0f, 0.45f, 0.05f}, kYellow, kPaintBody);
    m.box({0, 2.6f, 0.01f}, {2.05f, 0.5f, 0.045f}, kDark, kPaintFixed);
    return m;
}

// Stop boards on a platform's edge at the ends of a stopping zone, facing −z (the coming
// train): a post and a board 1.3 wide whose face (white, the text's ground) sits in a
// coloured rim: yellow where the zone begins, red where it ends.
MeshData makeStopBoard(Color rim) {
    MeshData m;
    // The post stands behind the board, clear of its face.
    m.cylinder({0, 0, 0.11f}, {0, 1, 0}, 0.06f, 2.9f, 8, kSteel, kPaintFixed);
    m.box({0, 0.04f, 0.11f}, {0.2f, 0.04f, 0.2f}, kConcrete, kPaintFixed);
    m.box({0, 2.45f, 0}, {0.68f, 0.42f, 0.04f}, rim, kPaintFixed);
    m.panel({0, 2.45f, -0.045f}, {0.56f, 0.3f, 0}, {0, 0, -1}, kWhite, kPaintBody);
    // A reflective strip under the board catches the head lamp.
    m.panel({0, 1.9f, -0.045f}, {0.3f, 0.07f, 0}, {0, 0, -1}, rim, kPaintSelfLit);
    m.box({0, 1.9f, 0}, {0.3f, 0.07f, 0.03f}, rim, kPaintFixed);
    return m;
}
MeshData makeStopBoardStart() {
    return makeStopBoard(rgb(0.98f, 0.78f, 0.05f));
}
MeshData makeStopBoardEnd() {
    return makeStopBoard(rgb(0.85f, 0.1f, 0.08f));
}

// The stopping zone painted on the platform's edge: red and white blocks 0.3 wide along
// z from −0.5 to 0.5 (the object's depth scale stretches it to the zone's length).
MeshData makeStopLine() {
    MeshData m;
    const int blocks = 20;
    for (int i = 0; i < blocks; ++i) {
        const float z0 = -0.5f + static_cast<float>(i) / blocks, z1 = z0 + 1.0f / blocks;
        const Color c = i % 2 == 0 ? rgb(0.85f, 0.12f, 0.1f) : kWhite;
        m.quad({-0.15f, 0, z0}, {0.15f, 0, z0}, {0.15f, 0, z1}, {-0.15f, 0, z1}, Vec3::up(), c, kPaintFixed);
    }
    return m;
}

MeshData makeTunnel() {
    MeshData m;
    const Color rock = rgb(0.45f, 0.42f, 0.38f);
    // Portal wall with an opening 6 wide and 6.5 high, and the tube walls and roof.
    m.box({-5.5f, 4.5f, 0}, {2.5f, 4.5f, 0.5f}, rock, kPaintBody);
    m.box({5.5f, 4.5f, 0}, {2.5f, 4.5f, 0.5f}, rock, kPaintBody);
    m.box({0, 7.75f, 0}, {3.0f, 1.25f, 0.5f}, rock, kPaintBody);
    m.box({-3.25f, 3.25f, 5.0f}, {0.25f, 3.25f, 5.0f}, rgb(0.3f, 0.3f, 0.3f), kPaintFixed);
    m.box({3.25f, 3.25f, 5.0f}, {0.25f, 3.25f, 5.0f}, rgb(0.3f, 0.3f, 0.3f), kPaintFixed);
    m.box({0, 6.75f, 5.0f}, {3.5f, 0.25f, 5.0f}, rgb(0.3f, 0.3f, 0.3f), kPaintFixed);
    return m;
}

MeshData makeUnit(const std::string& name) {
    MeshData m;
    if (name == "box" || name == "cube") {
        m.box({}, {0.5f, 0.5f, 0.5f}, kWhite, kPaintBody);
    } else if (name == "sphere") {
        m.sphere({}, 0.5f, 12, 18, kWhite, kPaintBody);
    } else if (name == "cylinder") {
        m.cylinder({0, -1, 0}, {0, 1, 0}, 0.5f, 2, 18, kWhite, kPaintBody);
    } else if (name == "plane") {
        m.quad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, Vec3::up(), kWhite, kPaintBody);
    } else if (name == "quad") {
        m.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1}, kWhite,
               kPaintBody);
    }
    return m;
}

struct Entry {
    const char* name;
    MeshData (*make)();
};

MeshData byName(const std::string& n) {
    static const std::vector<Entry> table = {
        {"engine", makeEngine},     {"locomotive", makeEngine}, {"train", makeEngine},
        {"coach", makeCoach},       {"platform", makePlatform}, {"bufferstop", makeBufferStop},
        {"signal", makeSignal},     {"lamp", makeLamp},         {"tree", makeTree},
        {"building", makeBuilding}, {"house", makeBuilding},    {"nameboard", makeNameBoard},
        {"tunnel", makeTunnel},
    };
    // The suburban cars, the far forms of the cars and the stop markers.
    static const std::vector<Entry> more = {
        {"motorcar", makeMotorCar},
        {"trailercar", makeTrailerCar},
        {"motorcar_far", makeMotorCarFar},
        {"trailercar_far", makeTrailerCarFar},
        {"engine_far", makeEngineFar},
        {"coach_far", makeCoachFar},
        {"signal_far", makeSignalFar},
        {"lamp_far", makeLampFar},
        {"stopboard_start", makeStopBoardStart},
        {"stopboard_end", makeStopBoardEnd},
        {"stopline", makeStopLine},
    };
    for (const Entry& e : table)
        if (n == e.name) return e.make();
    for (const Entry& e : more)
        if (n == e.name) return e.make();
    if (n.rfind("cab_", 0) == 0) return cabMesh(n);
    return makeUnit(n);
}
} // namespace

const std::vector<std::string>& meshNames() {
    static const std::vector<std::string> names = {
        "box",        "cube",     "sphere", "cylinder",  "plane",      "quad",   "engine",
        "locomotive", "train",    "coach",  "platform",  "bufferstop", "signal", "lamp",
        "tree",       "building", "house",  "nameboard", "tunnel"};
    // The suburban cars, the far forms of the cars and the stop markers.
    static const std::vector<std::string> more = {"motorcar",        "trailercar",    "motorcar_far",
                                                  "trailercar_far",  "engine_far",    "coach_far",
                                                  "signal_far",      "lamp_far",
                                                  "stopboard_start", "stopboard_end", "stopline"};
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v = names;
        v.insert(v.end(), more.begin(), more.end());
        return v;
    }();
    return all;
}

const MeshData* namedMesh(const std::string& name) {
    static std::map<std::string, std::unique_ptr<MeshData>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second.get();
    MeshData m = byName(name);
    if (m.empty()) {
        cache[name] = nullptr;
        return nullptr;
    }
    m.computeBounds();
    auto& slot = cache[name];
    slot = std::make_unique<MeshData>(std::move(m));
    return slot.get();
}

// ------------------------------------------------------------------ track and lineside

namespace {

struct PieceGrid {
    using Cell = std::pair<int, int>;
    float size;
    std::map<Cell, MeshData> pieces;
    Cell cellOf(Vec3 p) const {
        return {static_cast<int>(std::floor(p.x / size)), static_cast<int>(std::floor(p.z / size))};
    }
    MeshData& at(Vec3 p) {
        return pieces[cellOf(p)];
    }
    std::vector<MeshData> take() {
        std::vector<MeshData> out;
        for (auto& [k, m] : pieces)
            if (!m.empty()) {
                m.computeBounds();
                out.push_back(std::move(m));
            }
        return out;
    }
};

using Key = std::tuple<int, int, int>;
Key quantise(Vec3 p) {
    return {static_cast<int>(std::lround(p.x * 10)), static_cast<int>(std::lround(p.y * 10)),
            static_cast<int>(std::lround(p.z * 10))};
}

// How far p lies from the segment a-b.
float distanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float len2 = dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return distance(p, a + ab * t);
}

Vec3 flatRight(Vec3 dir) {
    Vec3 r = cross(Vec3::up(), Vec3{dir.x, 0, dir.z});
    r = r.normalized();
    return r.sqrLength() > 0 ? r : Vec3::right();
}

} // namespace

std::vector<MeshData> buildTrack(const std::vector<const std::vector<Vec3>*>& lists, float pieceLength,
                                 std::optional<float> groundY, std::vector<MeshData>* distant,
                                 std::vector<MeshData>* furthest, std::vector<MeshData>* sleeperPieces) {
    // Each piece holds its rails and sleepers (or their band) first and its ballast after them,
    // so that the bed under a sleeper fails the depth test instead of being shaded and then covered.
    PieceGrid grid{pieceLength, {}}, sleepers{sleeperPieces ? pieceLength / 3 : pieceLength, {}},
        bed{pieceLength, {}}, far{pieceLength, {}}, strip{pieceLength, {}};
    std::set<std::pair<Key, Key>> seen;
    const Color ballast = rgb(0.5f, 0.46f, 0.42f);
    const Color sleeper = rgb(0.38f, 0.3f, 0.24f);
    const Color rail = rgb(0.62f, 0.62f, 0.66f);
    const float gauge = 0.76f, sleeperGap = 0.8f;
    constexpr float kRailHalf = 0.05f; // half a rail head's width
    // Ballast from a to b: a flat top and sloping shoulders down to the ground.
    auto ballastBed = [&](MeshData& d, Vec3 a, Vec3 b, Vec3 ra, Vec3 rb) {
        const Vec3 up = Vec3::up();
        const Vec3 ta = a + up * -0.28f, tb = b + up * -0.28f;
        auto foot = [&](Vec3 p) {
            float y = p.y + kGroundLevel;
            if (groundY && *groundY < y) y = *groundY;
            return Vec3{p.x, y, p.z};
        };
        const Vec3 ga = foot(a), gb = foot(b);
        const float wa = 2.4f + (a.y + kGroundLevel - ga.y) * 1.3f, wb = 2.4f + (b.y + kGroundLevel - gb.y) * 1.3f;
        d.quad(ta - ra * 1.6f, ta + ra * 1.6f, tb + rb * 1.6f, tb - rb * 1.6f, up, ballast, kPaintFixed);
        d.quad(ta + ra * 1.6f, ga + ra * wa, gb + rb * wb, tb + rb * 1.6f, ra + up, ballast, kPaintFixed);
        d.quad(ta - ra * 1.6f, ga - ra * wa, gb - rb * wb, tb - rb * 1.6f, up - ra, ballast, kPaintFixed);
    };
    // The sleepers as one band in the colour of sleepers and ballast as they blend, at `y` below
    // the rail heads (their tops are at 0.15).
    auto sleeperBand = [&](MeshData& d, Vec3 a, Vec3 b, Vec3 ra, Vec3 rb, float y) {
        const float k = 0.26f / sleeperGap;
        const Color band{lerp(ballast.r, sleeper.r, k), lerp(ballast.g, sleeper.g, k), lerp(ballast.b, sleeper.b, k), 1};
        const Vec3 sa = a + Vec3{0, -y, 0}, sb = b + Vec3{0, -y, 0};
        d.quad(sa - ra * 1.25f, sa + ra * 1.25f, sb + rb * 1.25f, sb - rb * 1.25f, Vec3::up(), band, kPaintFixed);
    };
    // Both sides of both rails from a to b.
    auto railSides = [&](MeshData& d, Vec3 a, Vec3 b, Vec3 ra, Vec3 rb) {
        const Vec3 h1{0, -0.16f, 0};
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 ca = a + ra * (gauge * s), cb = b + rb * (gauge * s);
            d.quad(ca + ra * kRailHalf, ca + ra * kRailHalf + h1, cb + rb * kRailHalf + h1, cb + rb * kRailHalf, ra,
                   rail, kPaintFixed);
            d.quad(ca - ra * kRailHalf, ca - ra * kRailHalf + h1, cb - rb * kRailHalf + h1, cb - rb * kRailHalf, -ra,
                   rail, kPaintFixed);
        }
    };
    for (const auto* list : lists) {
        if (!list || list->size() < 2) continue;
        const auto& p = *list;
        size_t n = p.size();
        std::vector<Vec3> right(n);
        for (size_t i = 0; i < n; ++i) {
            Vec3 d = p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0];
            right[i] = flatRight(d);
        }
        std::vector<bool> unique(n, false); // the segment from point i is this list's own
        float carry = 0; // distance to the next sleeper
        for (size_t i = 0; i + 1 < n; ++i) {
            Vec3 a = p[i], b = p[i + 1];
            float len = distance(a, b);
            if (len < 1e-4f) continue;
            Key ka = quantise(a), kb = quantise(b);
            auto key = ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka);
            if (!seen.insert(key).second) {
                carry = 0;
                continue;
            }
            MeshData& m = sleepers.at((a + b) * 0.5f);
            unique[i] = true;
            Vec3 up = Vec3::up();
            Vec3 dir = (b - a) / len;
            // Sleepers across the bed: the top and the two long sides (the rest is never seen).
            float t = carry;
            Vec3 r = flatRight(dir);
            while (t < len) {
                Vec3 c = a + dir * t + Vec3{0, -0.15f, 0};
                Vec3 hx = r * 1.25f, hz = dir * 0.13f, hy{0, -0.14f, 0};
                m.quad(c - hx - hz, c + hx - hz, c + hx + hz, c - hx + hz, up, sleeper, kPaintFixed);
                m.quad(c - hx - hz, c + hx - hz, c + hx - hz + hy, c - hx - hz + hy, -dir, sleeper,
                       kPaintFixed);
                m.quad(c - hx + hz, c + hx + hz, c + hx + hz + hy, c - hx + hz + hy, dir, sleeper,
                       kPaintFixed);
                t += sleeperGap;
            }
            carry = t - len;
        }
        // The far forms over longer stretches: the points between two are left out while the
        // line through them strays less than `tolerance` from each (a straight line needs none),
        // and a stretch stays within one piece (its piece and the near form's are the same).
        auto stretches = [&](float tolerance, auto&& draw, PieceGrid& first, PieceGrid& second) {
            size_t from = 0;
            while (from + 1 < n) {
                if (!unique[from]) {
                    ++from;
                    continue;
                }
                const PieceGrid::Cell cell = grid.cellOf((p[from] + p[from + 1]) * 0.5f);
                size_t to = from + 1;
                while (to + 1 < n && unique[to] && grid.cellOf((p[to] + p[to + 1]) * 0.5f) == cell) {
                    bool straight = true;
                    for (size_t k = from + 1; k <= to && straight; ++k)
                        straight = distanceToSegment(p[k], p[from], p[to + 1]) <= tolerance;
                    if (!straight) break;
                    ++to;
                }
                const Vec3 mid = (p[from] + p[from + 1]) * 0.5f;
                draw(first.at(mid), second.at(mid), p[from], p[to], right[from], right[to]);
                from = to;
            }
        };
        // Near, the rails and the ballast follow the line to within a few millimetres.
        stretches(0.005f, [&](MeshData& m, MeshData& mb, Vec3 a, Vec3 b, Vec3 ra, Vec3 rb) {
            for (float s : {-1.0f, 1.0f}) {
                const Vec3 ca = a + ra * (gauge * s), cb = b + rb * (gauge * s);
                m.quad(ca - ra * kRailHalf, ca + ra * kRailHalf, cb + rb * kRailHalf, cb - rb * kRailHalf,
                       Vec3::up(), rail, kPaintFixed);
            }
            railSides(m, a, b, ra, rb);
            // Under the sleepers drawn apart from the piece (on the ballast, below their feet):
            // between them it shows, and past where they are drawn it stands for them.
            if (sleeperPieces) sleeperBand(m, a, b, ra, rb, 0.27f);
            ballastBed(mb, a, b, ra, rb);
        }, grid, bed);
        if (distant)
            stretches(0.02f, [&](MeshData& mf, MeshData&, Vec3 a, Vec3 b, Vec3 ra, Vec3 rb) {
                ballastBed(mf, a, b, ra, rb);
                // Far off the sleepers are less than a pixel apart: one band at their tops.
                sleeperBand(mf, a, b, ra, rb, 0.15f);
                // Seen from a cab a rail's head is a fraction of a pixel there: its sides show.
                railSides(mf, a, b, ra, rb);
            }, far, strip);
        if (furthest)
            stretches(0.15f, [&](MeshData&, MeshData& ms, Vec3 a, Vec3 b, Vec3 ra, Vec3 rb) {
                // Further off still the whole bed is a line a pixel or two high.
                const Color blend{lerp(ballast.r, sleeper.r, 0.25f), lerp(ballast.g, sleeper.g, 0.25f),
                                  lerp(ballast.b, sleeper.b, 0.25f), 1};
                const Vec3 ta = a + Vec3{0, -0.28f, 0}, tb = b + Vec3{0, -0.28f, 0};
                ms.quad(ta - ra * 2.0f, ta + ra * 2.0f, tb + rb * 2.0f, tb - rb * 2.0f, Vec3::up(), blend,
                        kPaintFixed);
            }, far, strip);
    }
    if (sleeperPieces)
        *sleeperPieces = sleepers.take();
    else
        for (auto& [cell, m] : sleepers.pieces)
            grid.pieces[cell].append(m);
    for (auto& [cell, m] : bed.pieces)
        grid.pieces[cell].append(m);
    if (distant) *distant = far.take();
    if (furthest) *furthest = strip.take();
    return grid.take();
}


std::vector<MeshData> buildLineside(const std::vector<const std::vector<Vec3>*>& lists, float pieceLength) {
    PieceGrid grid{pieceLength, {}};
    // Every waypoint in a coarse grid, to keep things clear of the tracks.
    const float cell = 8;
    std::set<std::pair<int, int>> near;
    auto cellOf = [&](float x, float z) {
        return std::make_pair(static_cast<int>(std::floor(x / cell)), static_cast<int>(std::floor(z / cell)));
    };
    for (const auto* l : lists) {
        if (!l) continue;
        for (size_t i = 0; i + 1 < l->size(); ++i) {
            Vec3 a = (*l)[i], b = (*l)[i + 1];
            int steps = std::max(1, static_cast<int>(distance(a, b) / 2));
            for (int s = 0; s <= steps; ++s) {
                Vec3 p = lerp(a, b, static_cast<float>(s) / steps);
                near.insert(cellOf(p.x, p.z));
            }
        }
    }
    auto clear = [&](float x, float z, float radius) {
        for (float dx = -radius; dx <= radius; dx += cell * 0.5f)
            for (float dz = -radius; dz <= radius; dz += cell * 0.5f)
                if (near.count(cellOf(x + dx, z + dz))) return false;
        return true;
    };
    const MeshData* tree = namedMesh("tree");
    const MeshData* house = namedMesh("building");
    std::set<std::pair<int, int>> used;
    uint32_t seed = 1;
    for (const auto* l : lists) {
        if (!l || l->size() < 2) continue;
        for (size_t i = 0; i + 1 < l->size(); ++i) {
            Vec3 a = (*l)[i], b = (*l)[i + 1];
            float len = distance(a, b);
            if (len < 1e-3f) continue;
            Vec3 dir = (b - a) / len;
            Vec3 r = flatRight(dir);
            for (float t = 0; t < len; t += 6) {
                Vec3 p = a + dir * t;
                auto slot = cellOf(p.x, p.z);
                for (int side = -1; side <= 1; side += 2) {
                    uint32_t h = hash32(static_cast<uint32_t>(slot.first * 73856093) ^
                                        static_cast<uint32_t>(slot.second * 19349663) ^
                                        static_cast<uint32_t>(side * 83492791) ^ seed);
                    if (unit(h) > 0.55f) continue;
                    bool isHouse = unit(hash32(h + 1)) < 0.18f;
                    float off = (isHouse ? 22.0f : 11.0f) + unit(hash32(h + 2)) * 40.0f;
                    Vec3 q = p + r * (off * side) + dir * ((unit(hash32(h + 3)) - 0.5f) * 6);
                    auto key = cellOf(q.x, q.z);
                    if (used.count(key) || !clear(q.x, q.z, isHouse ? 8.0f : 4.0f)) continue;
                    used.insert(key);
                    const MeshData* src = isHouse ? house : tree;
                    float sc = 0.8f + unit(hash32(h + 4)) * 0.6f;
                    float ang = unit(hash32(h + 5)) * 6.2831f;
                    Vec3 ax{std::cos(ang), 0, std::sin(ang)}, az{-std::sin(ang), 0, std::cos(ang)};
                    if (isHouse) { // face the line
                        az = r * static_cast<float>(side);
                        ax = cross(Vec3::up(), az);
                    }
                    Color tint = isHouse ? (unit(hash32(h + 6)) < 0.5f ? rgb(0.95f, 0.85f, 0.7f)
                                                                       : rgb(0.8f, 0.85f, 0.95f))
                                         : rgb(0.8f + unit(hash32(h + 7)) * 0.4f, 1, 0.8f);
                    MeshData& m = grid.at(q);
                    uint32_t base = static_cast<uint32_t>(m.vertices.size());
                    for (const Vertex& v : src->vertices) {
                        Vec3 lp{v.px * sc, v.py * sc, v.pz * sc};
                        Vec3 wp = q + Vec3{0, kGroundLevel, 0} + ax * lp.x + Vec3::up() * lp.y + az * lp.z;
                        Vec3 wn = ax * v.nx + Vec3::up() * v.ny + az * v.nz;
                        Vertex o = v;
                        o.px = wp.x, o.py = wp.y, o.pz = wp.z;
                        o.nx = wn.x, o.ny = wn.y, o.nz = wn.z;
                        if (v.paint > 0.5f && v.paint < 1.5f) {
                            o.r *= tint.r, o.g *= tint.g, o.b *= tint.b;
                            o.paint = kPaintFixed;
                        }
                        m.vertices.push_back(o);
                    }
                    for (uint32_t idx : src->indices)
                        m.indices.push_back(base + idx);
                }
            }
        }
        seed = hash32(seed + 17);
    }
    return grid.take();
}

} // namespace lp::window
