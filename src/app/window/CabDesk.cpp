#include "app/window/CabDesk.h"

#include <algorithm>
#include <cmath>

#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/Widgets.h"

namespace lp::window {

namespace {

const Color kDeskTop = rgb(0.25f, 0.31f, 0.31f);
const Color kDeskEdge = rgb(0.15f, 0.19f, 0.19f);
const Color kFrame = rgb(0.2f, 0.22f, 0.24f);
const Color kMetal = rgb(0.62f, 0.63f, 0.66f);
const Color kBlack = rgb(0.06f, 0.06f, 0.07f);
const Color kDialFace = rgb(0.95f, 0.93f, 0.86f);

// Where things stand on the desk (cab frame).
constexpr float kSillY = -0.56f, kSillZ = 1.4f; // the foot of the windscreen
constexpr float kNearY = -0.7f, kNearZ = 0.45f; // the desk's edge at the driver
constexpr float kDeskHalfWidth = 2.2f;          // wider than any view
constexpr float kDialRadius = 0.085f;
const Vec3 kLeverPivot{-0.47f, 0, 1.02f};
const Vec3 kBrakePivot{0.24f, 0, 1.02f};

// Height of the desk top at a depth z.
float deskY(float z) {
    return kNearY + (z - kNearZ) / (kSillZ - kNearZ) * (kSillY - kNearY);
}

Vec3 onDesk(Vec3 p) {
    return {p.x, deskY(p.z), p.z};
}

// A disc in the xy-plane facing −z (towards the eye), raised `dz` towards it.
void disc(MeshData& m, float r, float dz, int seg, Color c, float paint) {
    for (int i = 0; i < seg; ++i) {
        const float a0 = 360 * kDeg2Rad * static_cast<float>(i) / static_cast<float>(seg);
        const float a1 = 360 * kDeg2Rad * static_cast<float>(i + 1) / static_cast<float>(seg);
        m.triangle({0, 0, -dz}, {r * std::sin(a0), r * std::cos(a0), -dz},
                   {r * std::sin(a1), r * std::cos(a1), -dz}, {0, 0, -1}, c, paint);
    }
}

// A thin mark on the dial from radius r0 to r1 at `deg` clockwise from up.
void mark(MeshData& m, float deg, float r0, float r1, float w, float dz, Color c, float paint = kPaintFixed) {
    const float a = deg * kDeg2Rad;
    const Vec3 dir{std::sin(a), std::cos(a), 0}, side{std::cos(a), -std::sin(a), 0};
    const Vec3 lift{0, 0, -dz};
    m.quad(dir * r0 - side * w + lift, dir * r1 - side * w + lift, dir * r1 + side * w + lift,
           dir * r0 + side * w + lift, {0, 0, -1}, c, paint);
}

MeshData makeDesk() {
    MeshData m;
    // The desk top, sloping down towards the driver, wider than any view.
    const float w = kDeskHalfWidth;
    m.quad({-w, kNearY, kNearZ}, {-w, kSillY, kSillZ}, {w, kSillY, kSillZ}, {w, kNearY, kNearZ},
           {0, 1, -0.1f}, kDeskTop, kPaintFixed);
    // Its edge at the driver's knees.
    m.quad({-w, kNearY - 0.25f, kNearZ - 0.02f}, {-w, kNearY, kNearZ}, {w, kNearY, kNearZ},
           {w, kNearY - 0.25f, kNearZ - 0.02f}, {0, 0, -1}, kDeskEdge, kPaintFixed);
    // The windscreen's sill: a rail along the foot of the glass.
    m.box({0, kSillY + 0.015f, kSillZ}, {w, 0.02f, 0.03f}, kFrame, kPaintFixed);
    // A raised instrument panel behind the dial and a row of indicator lamps.
    m.box(onDesk({-0.18f, 0, 1.26f}) + Vec3{0, 0.01f, 0}, {0.15f, 0.012f, 0.12f}, kDeskEdge, kPaintFixed);
    const Color lamps[] = {rgb(0.2f, 0.85f, 0.3f), rgb(0.95f, 0.7f, 0.1f), rgb(0.9f, 0.2f, 0.15f),
                           rgb(0.3f, 0.6f, 0.95f)};
    for (int i = 0; i < 4; ++i) {
        const Vec3 at = onDesk({0.0f + 0.05f * static_cast<float>(i), 0, 1.3f}) + Vec3{0, 0.012f, 0};
        m.box(at, {0.012f, 0.008f, 0.012f}, lamps[i], kPaintSelfLit);
    }
    // The speed lever's quadrant: a slotted plate with a scale.
    m.box(onDesk(kLeverPivot) + Vec3{0, 0.012f, 0}, {0.05f, 0.012f, 0.13f}, kFrame, kPaintFixed);
    m.box(onDesk(kLeverPivot) + Vec3{0, 0.025f, 0}, {0.008f, 0.002f, 0.11f}, kBlack, kPaintFixed);
    for (int i = 0; i <= 4; ++i) {
        const float z = kLeverPivot.z - 0.1f + 0.05f * static_cast<float>(i);
        m.box(onDesk({kLeverPivot.x - 0.03f, 0, z}) + Vec3{0, 0.025f, 0}, {0.012f, 0.002f, 0.003f},
              i == 4 ? rgb(0.9f, 0.3f, 0.2f) : kMetal, kPaintFixed);
    }
    // The brake valve's base.
    m.cylinder(onDesk(kBrakePivot), {0, 1, 0}, 0.055f, 0.03f, 16, kFrame, kPaintFixed);
    for (int i = 0; i < 3; ++i) {
        const float a = (-70.0f + 35.0f * static_cast<float>(i)) * kDeg2Rad;
        const Vec3 at = onDesk(kBrakePivot) + Vec3{0.075f * std::sin(a), 0.032f, 0.075f * std::cos(a)};
        m.box(at, {0.008f, 0.003f, 0.008f}, i == 0 ? rgb(0.9f, 0.25f, 0.2f) : kMetal, kPaintFixed);
    }
    return m;
}

// The speedometer in its own frame: facing −z, "up" the dial's 0-to-top middle.
MeshData makeDial() {
    MeshData m;
    disc(m, kDialRadius + 0.014f, 0, 32, kBlack, kPaintFixed); // bezel
    disc(m, kDialRadius, 0.002f, 32, kDialFace, kPaintSelfLit);
    // The red band past 120 km/h.
    for (int s = 120; s < CabDesk::kDialTop; s += 5)
        mark(m, CabDesk::needleAngle(s) + 3.75f, kDialRadius * 0.86f, kDialRadius * 0.97f, 0.0075f, 0.003f,
             rgb(0.85f, 0.15f, 0.1f), kPaintSelfLit);
    for (int s = 0; s <= CabDesk::kDialTop; s += 10) {
        const bool major = s % 20 == 0;
        mark(m, CabDesk::needleAngle(s), kDialRadius * (major ? 0.74f : 0.82f), kDialRadius * 0.97f,
             major ? 0.0028f : 0.0015f, 0.004f, kBlack);
    }
    return m;
}

MeshData makeNeedle() {
    MeshData m;
    m.triangle({-0.004f, -0.012f, -0.006f}, {0, kDialRadius * 0.9f, -0.006f}, {0.004f, -0.012f, -0.006f},
               {0, 0, -1}, rgb(0.95f, 0.3f, 0.1f), kPaintSelfLit);
    disc(m, 0.009f, 0.007f, 12, kBlack, kPaintFixed);
    return m;
}

// The speed lever: a stick from its pivot up (+y) with a red knob.
MeshData makeLever() {
    MeshData m;
    m.cylinder({0, 0, 0}, {0, 1, 0}, 0.009f, 0.13f, 8, kMetal, kPaintFixed);
    m.box({0, 0.14f, 0}, {0.035f, 0.016f, 0.016f}, rgb(0.8f, 0.12f, 0.08f), kPaintFixed);
    return m;
}

// The brake handle: a column with an arm reaching towards the driver (−z) and a grip.
MeshData makeBrake() {
    MeshData m;
    m.cylinder({0, 0, 0}, {0, 1, 0}, 0.018f, 0.06f, 10, kMetal, kPaintFixed);
    m.box({0, 0.065f, -0.05f}, {0.012f, 0.008f, 0.06f}, kMetal, kPaintFixed);
    m.cylinder({0, 0.06f, -0.11f}, {0, 1, 0}, 0.014f, 0.045f, 10, kBlack, kPaintFixed);
    return m;
}

// A wiper: the arm from its pivot along +y and the rubber blade on its outer part.
MeshData makeWiper() {
    MeshData m;
    m.cylinder({0, 0, 0.005f}, {0, 0, -1}, 0.03f, 0.03f, 12, kFrame, kPaintFixed);
    m.box({0, 0.31f, -0.02f}, {0.008f, 0.31f, 0.006f}, rgb(0.1f, 0.1f, 0.11f), kPaintFixed);
    m.box({0, 0.38f, -0.03f}, {0.012f, 0.25f, 0.008f}, kBlack, kPaintFixed);
    return m;
}

// A window pillar of the frame (s: -1 left, 1 right): its centre, half size and axes.
struct Pillar {
    Vec3 centre, half, ax, ay, az;
};
Pillar pillar(float s) {
    // The pillar leans back a little towards the roof.
    const Vec3 foot{s * 1.24f, kSillY, kSillZ - 0.05f}, head{s * 1.18f, 0.8f, 1.15f};
    const Vec3 up = (head - foot).normalized();
    return {(foot + head) * 0.5f,
            {0.06f, (head - foot).length() / 2, 0.05f},
            Vec3::right(),
            up,
            cross(Vec3::right(), up).normalized()};
}
const Vec3 kRoofEdge{0, 0.86f, 1.2f}, kRoofEdgeHalf{1.4f, 0.1f, 0.08f};

// The window frame: the corner pillars at the edges of the view and the roof's edge above.
MeshData makeFrame() {
    MeshData m;
    for (float s : {-1.0f, 1.0f}) {
        const Pillar p = pillar(s);
        m.box(p.centre, p.half, kFrame, kPaintFixed, p.ax, p.ay, p.az);
        // The side wall below the side window.
        m.box({s * 1.7f, kSillY - 0.1f, 0.9f}, {0.4f, 0.12f, 0.6f}, kDeskEdge, kPaintFixed);
    }
    // Roof edge with a sun visor.
    m.box(kRoofEdge, kRoofEdgeHalf, kFrame, kPaintFixed);
    m.box({0, 0.76f, 1.1f}, {0.5f, 0.01f, 0.12f}, rgb(0.12f, 0.14f, 0.16f), kPaintFixed);
    return m;
}

bool isDescendant(const GameObject& o, const GameObject& of) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (&t->gameObject() == &of) return true;
    return false;
}

// A shape moved into place: positions by `m`, normals by its rotation.
void placeInto(MeshData& into, const MeshData& part, const Mat4& m) {
    const uint32_t base = static_cast<uint32_t>(into.vertices.size());
    for (Vertex v : part.vertices) {
        const Vec3 p = m.transformPoint({v.px, v.py, v.pz});
        const Vec3 n = m.transformPoint({v.nx, v.ny, v.nz}) - m.transformPoint({});
        v.px = p.x, v.py = p.y, v.pz = p.z;
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
        into.vertices.push_back(v);
    }
    for (uint32_t i : part.indices)
        into.indices.push_back(base + i);
}

// Everything of the cab that does not move, in one shape: the desk, the window frame and the
// speedometer's dial.
MeshData makeCab() {
    MeshData m = makeDesk();
    m.append(makeFrame());
    placeInto(m, makeDial(), Mat4::trs(CabDesk::dialCentre(), CabDesk::dialFacing(), Vec3::one()));
    return m;
}

} // namespace

MeshData cabMesh(const std::string& name) {
    if (name == "cab_body") return makeCab();
    if (name == "cab_desk") return makeDesk();
    if (name == "cab_dial") return makeDial();
    if (name == "cab_needle") return makeNeedle();
    if (name == "cab_lever") return makeLever();
    if (name == "cab_brake") return makeBrake();
    if (name == "cab_wiper") return makeWiper();
    if (name == "cab_frame") return makeFrame();
    return {};
}

float CabDesk::needleAngle(int speedKmh) {
    const float f = std::clamp(static_cast<float>(speedKmh) / kDialTop, 0.0f, 1.0f);
    return -120.0f + 240.0f * f;
}

float CabDesk::leverTilt(float lever01) {
    return -30.0f + 60.0f * std::clamp(lever01, 0.0f, 1.0f);
}

float CabDesk::brakeSwing(bool braking) {
    return braking ? -70.0f : 0.0f;
}

Vec3 CabDesk::dialCentre() {
    return {-0.18f, deskY(1.22f) + kDialRadius + 0.03f, 1.22f};
}

Quat CabDesk::dialFacing() {
    // Square to the eye: its back (+z) points away from the driver.
    return Quat::lookRotation(dialCentre().normalized(), Vec3::up());
}

std::vector<Occluder> CabDesk::occluders(const Inputs& in) {
    std::vector<Occluder> out;
    for (float s : {-1.0f, 1.0f}) {
        const Pillar p = pillar(s);
        out.push_back(boxFace(p.centre, p.half, p.ax, p.ay, p.az, 2, -1));
    }
    out.push_back(boxFace(kRoofEdge, kRoofEdgeHalf, Vec3::right(), Vec3::up(), Vec3::forward(), 2, -1));
    for (Occluder& o : out) {
        for (Vec3& c : o.corner)
            c = in.frame.transformPoint(c);
        o.outward = (in.frame.transformPoint(o.outward) - in.frame.transformPoint({})).normalized();
    }
    return out;
}

float CabDesk::coveredBelow(const Inputs& in, const Mat4& viewProj) {
    // The desk top's corners (as makeDesk lays it) on the screen: near left, far left (at the
    // sill), far right, near right.
    const float w = kDeskHalfWidth;
    const Vec3 corners[4] = {{-w, kNearY, kNearZ}, {-w, kSillY, kSillZ}, {w, kSillY, kSillZ}, {w, kNearY, kNearZ}};
    float sx[4], sy[4];
    for (int i = 0; i < 4; ++i) {
        const auto c = viewProj.clip(in.frame.transformPoint(corners[i]));
        if (c[3] < 0.05f) return -1; // behind the eye or at it: no sure band
        sx[i] = c[0] / c[3];
        sy[i] = c[1] / c[3];
    }
    // The sill's edge crosses the screen from side to side: the band reaches up to where it is
    // lowest at the screen's edges (a straight line on the screen).
    if (std::fabs(sx[2] - sx[1]) < 1e-6f) return -1;
    auto sillAt = [&](float x) { return sy[1] + (sy[2] - sy[1]) * (x - sx[1]) / (sx[2] - sx[1]); };
    float top = std::min(sillAt(-1), sillAt(1));
    if (top <= -1) return -1;
    top = std::min(top, 1.0f);
    // And the band's corners lie within the desk's outline (convex): then all of it does.
    const float bx[4] = {-1, 1, 1, -1}, by[4] = {-1, -1, top, top};
    for (int k = 0; k < 4; ++k) {
        int sign = 0;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const float cr = (sx[j] - sx[i]) * (by[k] - sy[i]) - (sy[j] - sy[i]) * (bx[k] - sx[i]);
            const int s = cr > 0 ? 1 : (cr < 0 ? -1 : 0);
            if (s == 0) continue;
            if (sign == 0) sign = s;
            if (s != sign) return -1;
        }
    }
    return top;
}

std::vector<CabDesk::Part> CabDesk::parts(const Inputs& in) {
    std::vector<Part> out;
    const Mat4& f = in.frame;
    const Mat4 one = Mat4::trs({}, Quat::identity(), Vec3::one());
    out.push_back({"cab_body", f * one}); // the desk, the frame and the dial
    const Mat4 dial = f * Mat4::trs(dialCentre(), dialFacing(), Vec3::one());
    // Clockwise as the driver sees it: about the dial's axis away from the eye, negative.
    out.push_back(
        {"cab_needle",
         dial * Mat4::trs({}, Quat::axisAngle(Vec3::forward(), -needleAngle(in.speed)), Vec3::one())});
    out.push_back(
        {"cab_lever", f * Mat4::trs(onDesk(kLeverPivot) + Vec3{0, 0.025f, 0},
                                    Quat::axisAngle(Vec3::right(), leverTilt(in.lever)), Vec3::one())});
    out.push_back(
        {"cab_brake", f * Mat4::trs(onDesk(kBrakePivot) + Vec3{0, 0.03f, 0},
                                    Quat::axisAngle(Vec3::up(), brakeSwing(in.braking)), Vec3::one())});
    for (size_t i = 0; i < in.wiper.size(); ++i)
        if (in.wiperKnown[i]) out.push_back({"cab_wiper", in.wiper[i]});
    return out;
}

std::vector<CabDesk::Figure> CabDesk::figures(const Inputs& in) {
    std::vector<Figure> out;
    const Mat4 dial = in.frame * Mat4::trs(dialCentre(), dialFacing(), Vec3::one());
    for (int s = 0; s <= kDialTop; s += 40) {
        const float a = needleAngle(s) * kDeg2Rad;
        const Vec3 at{std::sin(a) * kDialRadius * 0.52f, std::cos(a) * kDialRadius * 0.52f - 0.006f, -0.005f};
        out.push_back({dial * Mat4::trs(at, Quat::identity(), Vec3::one()), std::to_string(s), 0.018f});
    }
    out.push_back({dial * Mat4::trs({0, -kDialRadius * 0.55f, -0.005f}, Quat::identity(), Vec3::one()),
                   "km/h", 0.015f});
    return out;
}

bool CabDesk::hides(const GameObject& o) const {
    if (!shown_) return false;
    // Called for every object of the scene each frame: the blades are the arms' children.
    const Transform* p = o.transform().parent();
    if (!p) return false;
    const GameObject* parent = &p->gameObject();
    return parent == wiperNow_[0] || parent == wiperNow_[1];
}

bool CabDesk::update(const Engine& engine, const game::View& view, const Camera& cam) {
    shown_ = false;
    const GameObject* train = view.drive.train;
    if (!view.drive.present || !train || !train->activeInHierarchy()) return false;
    const GameObject& eye = cam.gameObject();
    if (!isDescendant(eye, *train)) return false;
    // In the cab: inside the engine's width and height, at its front.
    const Vec3 local = train->transform().inverseTransformPoint(eye.transform().position());
    if (std::abs(local.x) > 1.6f || local.y < 1.0f || local.y > 4.6f || local.z < 0) return false;

    if (engine_ != &engine || (!brakePad_ && view.frame - lookedFor_ >= 60) || view.frame < lookedFor_) {
        engine_ = &engine;
        lookedFor_ = view.frame;
        brakePad_ = ObjectRef(engine.find("BreakBtn"));
        const Transform* wipers = train->transform().find("Wipers");
        for (size_t i = 0; i < wipers_.size(); ++i) {
            const Transform* w = wipers ? wipers->find("Wiper" + std::to_string(i + 1)) : nullptr;
            wipers_[i] = ObjectRef(w ? &w->gameObject() : nullptr);
        }
    }

    const Transform& ct = eye.transform();
    const Transform* parent = ct.parent();
    const Mat4 base = parent ? Mat4::trs(parent->position(), parent->rotation(), Vec3::one()) : Mat4();
    in_.frame = base * Mat4::trs(ct.localPosition(), Quat::identity(), Vec3::one());
    in_.speed = view.drive.speed;
    const game::LeverView& lv = view.drive.lever;
    in_.lever = lv.max > lv.min ? (lv.value - lv.min) / (lv.max - lv.min) : 0;
    const GameObject* pad = brakePad_.get();
    const TouchPad* touch = pad ? pad->getComponent<TouchPad>() : nullptr;
    in_.braking = touch && touch->isTouching();
    for (size_t i = 0; i < wipers_.size(); ++i) {
        const GameObject* w = wipers_[i].get();
        wiperNow_[i] = w;
        in_.wiperKnown[i] = w != nullptr;
        if (w) {
            // The arm's pivot on the sill in front of the driver, swung as the game swings it.
            const Vec3 pivot = w->transform().position();
            in_.wiper[i] = Mat4::trs(pivot, w->transform().rotation(), Vec3::one());
        }
    }
    shown_ = true;
    return true;
}

} // namespace lp::window
