/*
 * Draws people and road vehicles as simple block models, many at a time. init() must succeed
 * first: it compiles the shader and uploads each shape in each variant (sex and level of detail),
 * built by figureMesh() from the joint positions of pose(). Each frame draw() drops the figures
 * out of reach or view, asks figureShape() for the shape of the moment, takes clothes and skin
 * from the object's id, and sorts the instances into batch_. One instanced call then draws each
 * batch that is not empty; batch_ and shapes_ share the same two indices, variant and shape.
 */
#include "app/window/CrowdRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <tuple>

#include "platform/Object.h"

namespace lp::window {

using namespace gl;

namespace {

// Paint channels of the figures' vertices: what colours a part.
constexpr float kFixed = 0, kShirt = 1, kLegs = 2, kSkin = 3, kLit = 4;

// Parts in these colours are built with kFixed, so they look the same on every figure; parts meant
// to vary are built white with another channel and take their colour from the instance.
const Color kHair = rgb(0.08f, 0.06f, 0.05f);
const Color kShoe = rgb(0.16f, 0.12f, 0.1f);
const Color kTyre = rgb(0.07f, 0.07f, 0.08f);
const Color kGlass = rgb(0.16f, 0.22f, 0.28f);
const Color kChrome = rgb(0.7f, 0.7f, 0.72f);

// A limb or any bar from a to b, `t` thick either side; its ends are left open (they lie in the
// joints).
void bar(MeshData& m, Vec3 a, Vec3 b, float t, Color c, float paint) {
    Vec3 d = b - a;
    float len = std::sqrt(dot(d, d));
    // Two joints at the same place give no direction, and dividing by the length below would spoil
    // the axes.
    if (len < 1e-4f) return;
    Vec3 ay = d / len;
    // The cross product with the reference vanishes when both point the same way, so a bar running
    // nearly along z is measured against x instead.
    Vec3 ref = std::fabs(ay.z) < 0.9f ? Vec3::forward() : Vec3::right();
    Vec3 ax = cross(ay, ref).normalized();
    Vec3 az = cross(ax, ay);
    // The box takes half sizes about its middle, hence half the length along the bar's own y axis;
    // the two y faces are the open ends.
    m.box((a + b) * 0.5f, {t, len * 0.5f, t}, c, paint, ax, ay, az,
          MeshData::kAll & ~(MeshData::kPosY | MeshData::kNegY));
}

// A person, as joint positions (facing +z, feet at y = 0 when standing, 1.7 tall).
struct Body {
    Vec3 pelvis{0, 0.9f, 0};
    // Torso, head and shoulders are placed from the pelvis along this direction, so a pose tips
    // the whole upper body by changing it; knees, feet, elbows and hands are absolute positions
    // and must be moved separately.
    Vec3 up = Vec3::up();                                 // along the spine
    Vec3 knee[2] = {{-0.1f, 0.48f, 0}, {0.1f, 0.48f, 0}}; // left, right
    Vec3 foot[2] = {{-0.1f, 0.05f, 0}, {0.1f, 0.05f, 0}};
    Vec3 elbow[2] = {{-0.27f, 1.13f, 0}, {0.27f, 1.13f, 0}};
    Vec3 hand[2] = {{-0.28f, 0.86f, 0.03f}, {0.28f, 0.86f, 0.03f}};
    bool skirt = true; // a woman's sari falls straight (standing and walking)
};

// `detail` 1: the same pose in fewer triangles, for figures a long way off (no hands, shoes or
// neck, a box for the head); 2: further still, legs, body and head one block each.
MeshData buildPerson(const Body& b, bool female, int detail) {
    MeshData m;
    const bool far = detail > 0;
    const Vec3 side = Vec3::right();
    // Standing, this is +z. For a figure lying with its spine along -z it comes out as +y, which
    // turns the face and the front of the body upwards.
    const Vec3 front = cross(side, b.up);
    // Blocks without the face underneath, which is never seen (all faces for one lying down).
    const int faces = b.up.y > 0.9f ? MeshData::kAll & ~MeshData::kNegY : MeshData::kAll;
    // Half sizes are given as side, along the spine, and front, so the same numbers serve standing
    // and lying figures.
    auto block = [&](Vec3 c, Vec3 half, Color col, float paint) {
        m.box(c, half, col, paint, side, b.up, front, faces);
    };
    // This level leaves before the limbs are built, so the arms and the bend of the knees have no
    // effect on it.
    if (detail >= 2) {
        // Both legs one bar from the hips to between the feet (forward for one sitting).
        bar(m, b.pelvis, (b.foot[0] + b.foot[1]) * 0.5f, female ? 0.18f : 0.14f, Color::white(),
            female ? kShirt : kLegs);
        block(b.pelvis + b.up * 0.27f, {0.22f, 0.29f, 0.11f}, Color::white(), kShirt);
        block(b.pelvis + b.up * 0.73f, {0.1f, 0.12f, 0.1f}, Color::white(), kSkin);
        m.computeBounds();
        return m;
    }
    const Vec3 hip[2] = {b.pelvis - side * 0.1f, b.pelvis + side * 0.1f};
    const float legPaint = female ? kShirt : kLegs;
    const Vec3 shoulder[2] = {b.pelvis + b.up * 0.5f - side * 0.23f, b.pelvis + b.up * 0.5f + side * 0.23f};
    for (int s = 0; s < 2; ++s) {
        // Knees and elbows are skipped here: a seated figure's leg becomes one slanting bar from
        // hip to foot.
        if (far) {
            // Far off, a leg and an arm are each one bar.
            bar(m, hip[s], b.foot[s], 0.07f, Color::white(), legPaint);
            bar(m, shoulder[s], b.hand[s], 0.05f, Color::white(), kShirt);
            continue;
        }
        bar(m, hip[s], b.knee[s], 0.075f, Color::white(), legPaint);
        // A woman's shins are skin-coloured, which shows when she sits; the sari's blocks cover
        // most of them when she stands.
        bar(m, b.knee[s], b.foot[s], 0.065f, Color::white(), female ? kSkin : legPaint);
        block(b.foot[s] + front * 0.05f, {0.055f, 0.04f, 0.11f}, kShoe, kFixed);
        bar(m, shoulder[s], b.elbow[s], 0.055f, Color::white(), kShirt);
        bar(m, b.elbow[s], b.hand[s], 0.045f, Color::white(), kSkin);
    }
    // For a standing figure the upper block spans heights 0.46 to 0.94 and the lower one 0.1 to
    // 0.5, so they overlap and leave no gap. At the far level only the upper one is kept, and the
    // leg bars in the same colour carry on below it.
    if (female && b.skirt) {
        // The sari: a wrap from the waist to the ankles, wider at the hem.
        block(b.pelvis - b.up * 0.2f, {0.2f, 0.24f, 0.13f}, Color::white(), kShirt);
        if (!far) block(b.pelvis - b.up * 0.6f, {0.23f, 0.2f, 0.15f}, Color::white(), kShirt);
    }
    // Torso and shoulders.
    block(b.pelvis + b.up * 0.27f, {0.18f, 0.29f, 0.11f}, Color::white(), kShirt);
    if (female && !far) // the sari's drape over one shoulder
        bar(m, b.pelvis + side * 0.16f + front * 0.12f,
            b.pelvis + b.up * 0.52f - side * 0.15f + front * 0.12f, 0.05f, Color::white(), kLegs);
    // Neck, head and hair: a cap over the crown and the back of the head, the face left clear.
    const Vec3 head = b.pelvis + b.up * 0.72f;
    if (far) {
        block(head, {0.1f, 0.11f, 0.1f}, Color::white(), kSkin);
        block(head + b.up * 0.11f, {0.11f, 0.02f, 0.105f}, kHair, kFixed);
    } else {
        bar(m, b.pelvis + b.up * 0.56f, head, 0.04f, Color::white(), kSkin);
        m.sphere(head, 0.11f, 3, 6, Color::white(), kSkin);
        // Set back by 0.035, the cap reaches 0.055 in front of the head's centre while the head's
        // radius is 0.11, so the face stays visible before it.
        block(head + b.up * 0.05f - front * 0.035f, {0.115f, 0.085f, 0.09f}, kHair, kFixed);
        if (female) block(head - b.up * 0.12f - front * 0.09f, {0.09f, 0.12f, 0.035f}, kHair, kFixed);
    }
    m.computeBounds();
    return m;
}

Body pose(FigureShape s) {
    // Each case starts from the standing body and overrides only the joints that differ, so a
    // shape without a case, such as Stand, is the plain standing figure.
    Body b;
    switch (s) {
    case FigureShape::WalkA:
    case FigureShape::WalkB: {
        // WalkA puts the right leg (index 1) in front and WalkB the left. sx is the x of the
        // leading side, so one set of numbers serves both steps, mirrored.
        int fwd = s == FigureShape::WalkA ? 1 : 0, back = 1 - fwd;
        float sx = fwd ? 0.1f : -0.1f;
        b.knee[fwd] = {sx, 0.5f, 0.13f};
        b.foot[fwd] = {sx, 0.06f, 0.26f};
        b.knee[back] = {-sx, 0.5f, -0.08f};
        b.foot[back] = {-sx, 0.12f, -0.26f};
        // The arm on the side of the leading leg swings back and the other one forward, as in a
        // real stride.
        b.elbow[fwd] = {sx * 2.6f, 1.14f, -0.1f};
        b.hand[fwd] = {sx * 2.7f, 0.89f, -0.17f};
        b.elbow[back] = {-sx * 2.6f, 1.14f, 0.1f};
        b.hand[back] = {-sx * 2.7f, 0.91f, 0.2f};
        break;
    }
    case FigureShape::Talk:
        b.elbow[1] = {0.28f, 1.15f, 0.06f};
        b.hand[1] = {0.24f, 1.3f, 0.3f};
        b.elbow[0] = {-0.29f, 1.15f, 0.05f};
        b.hand[0] = {-0.2f, 1.05f, 0.28f};
        break;
    case FigureShape::Phone:
        b.elbow[1] = {0.32f, 1.24f, 0.06f};
        // The hand ends at height 1.55, just beside the head, whose centre is at 1.62.
        b.hand[1] = {0.15f, 1.55f, 0.06f};
        break;
    case FigureShape::Akimbo:
        for (int s2 = 0; s2 < 2; ++s2) {
            float sx = s2 ? 1.0f : -1.0f;
            b.elbow[s2] = {0.42f * sx, 1.16f, -0.02f};
            b.hand[s2] = {0.2f * sx, 0.95f, 0.05f};
        }
        break;
    case FigureShape::Sit:
    case FigureShape::SitTalk:
        b.pelvis = {0, 0.56f, -0.05f};
        // The sari's blocks hang 0.8 below the pelvis along the spine; from a seat at 0.56 they
        // would reach 0.24 under the ground.
        b.skirt = false;
        for (int s2 = 0; s2 < 2; ++s2) {
            float sx = s2 ? 1.0f : -1.0f;
            b.knee[s2] = {0.12f * sx, 0.58f, 0.38f};
            b.foot[s2] = {0.12f * sx, 0.05f, 0.44f};
            b.elbow[s2] = {0.27f * sx, 0.8f, 0.08f};
            b.hand[s2] = {0.16f * sx, 0.64f, 0.3f};
        }
        // Only the right arm differs from Sit, so alternating the two shapes looks like a gesture
        // while the rest of the body keeps still.
        if (s == FigureShape::SitTalk) {
            b.elbow[1] = {0.28f, 0.82f, 0.12f};
            b.hand[1] = {0.26f, 1.02f, 0.36f};
        }
        break;
    case FigureShape::Floor:
        b.pelvis = {0, 0.12f, 0};
        b.skirt = false;
        for (int s2 = 0; s2 < 2; ++s2) {
            float sx = s2 ? 1.0f : -1.0f;
            b.knee[s2] = {0.27f * sx, 0.22f, 0.28f};
            // The sign is turned against that of the knee, so each foot lies on the other side of
            // the middle and the legs are crossed.
            b.foot[s2] = {-0.06f * sx, 0.06f, 0.42f};
            b.elbow[s2] = {0.29f * sx, 0.4f, 0.1f};
            b.hand[s2] = {0.25f * sx, 0.27f, 0.28f};
        }
        break;
    case FigureShape::LieGround:
    case FigureShape::LieBench: {
        // Both lying shapes are the same pose at two heights: every joint is set from y, so a
        // change here lifts the whole figure.
        float y = s == FigureShape::LieBench ? 0.62f : 0.12f;
        b.pelvis = {0, y, 0.1f};
        b.up = {0, 0, -1}; // head towards -z, face up
        b.skirt = false;
        for (int s2 = 0; s2 < 2; ++s2) {
            float sx = s2 ? 1.0f : -1.0f;
            b.knee[s2] = {0.1f * sx, y, 0.52f};
            b.foot[s2] = {0.1f * sx, y + 0.02f, 0.92f};
            b.elbow[s2] = {0.29f * sx, y - 0.02f, -0.15f};
            b.hand[s2] = {0.27f * sx, y - 0.02f, 0.12f};
        }
        break;
    }
    case FigureShape::DanceA:
    case FigureShape::DanceB: {
        bool a = s == FigureShape::DanceA;
        for (int s2 = 0; s2 < 2; ++s2) {
            float sx = s2 ? 1.0f : -1.0f;
            b.elbow[s2] = {0.4f * sx, 1.55f, 0.04f};
            b.hand[s2] = {0.46f * sx, 1.82f, 0.08f};
        }
        // DanceA lifts the right leg with both arms up, DanceB the left one.
        int lift = a ? 1 : 0;
        b.knee[lift] = {lift ? 0.14f : -0.14f, 0.62f, 0.28f};
        b.foot[lift] = {lift ? 0.12f : -0.12f, 0.3f, 0.16f};
        // This has to follow the loop above, which raises both arms; here the right one is brought
        // down and out to the side.
        if (!a) {
            b.elbow[1] = {0.42f, 1.2f, 0.1f};
            b.hand[1] = {0.62f, 1.3f, 0.2f};
        }
        break;
    }
    default:
        break;
    }
    return b;
}

// Road vehicles, facing +z, wheels on y = 0.
void wheel(MeshData& m, Vec3 c, float r, float w) {
    // The point given is the wheel's middle, so each cylinder starts half its length to the left.
    // The hub is a tenth longer than the tyre and stands out on both sides: by 0.011 for a car's
    // wheel, 0.22 wide.
    m.cylinder(c - Vec3::right() * (w * 0.5f), Vec3::right(), r, w, 10, kTyre, kFixed);
    m.cylinder(c - Vec3::right() * (w * 0.55f), Vec3::right(), r * 0.5f, w * 1.1f, 8, kChrome, kFixed);
}

MeshData buildCar() {
    MeshData m;
    // The body and the cabin use the kShirt channel, which for vehicles carries the paint colour
    // chosen in draw().
    m.box({0, 0.58f, 0}, {0.86f, 0.3f, 2.1f}, Color::white(), kShirt);
    m.box({0, 1.13f, -0.25f}, {0.76f, 0.26f, 1.1f}, Color::white(), kShirt);
    // The glass sits at 0.77 while the cabin's side is at 0.76; in the same plane the two surfaces
    // would flicker through each other.
    for (float x : {-0.77f, 0.77f})
        m.panel({x, 1.14f, -0.25f}, {0.005f, 0.18f, 0.95f}, {x > 0 ? 1.0f : -1.0f, 0, 0}, kGlass, kFixed);
    m.panel({0, 1.14f, 0.86f}, {0.66f, 0.18f, 0.005f}, Vec3::forward(), kGlass, kFixed);
    m.panel({0, 1.14f, -1.36f}, {0.66f, 0.16f, 0.005f}, -Vec3::forward(), kGlass, kFixed);
    for (float x : {-0.6f, 0.6f}) {
        m.panel({x, 0.66f, 2.1f}, {0.16f, 0.07f, 0.005f}, Vec3::forward(), rgb(1, 0.95f, 0.8f), kLit);
        m.panel({x, 0.7f, -2.1f}, {0.16f, 0.06f, 0.005f}, -Vec3::forward(), rgb(0.8f, 0.08f, 0.05f), kLit);
    }
    m.box({0, 0.36f, 2.12f}, {0.86f, 0.07f, 0.05f}, kChrome, kFixed);
    // The centre's height equals the radius, which rests the wheels on y = 0; the other vehicles
    // keep to the same rule.
    for (float x : {-0.82f, 0.82f})
        for (float z : {-1.35f, 1.35f})
            wheel(m, {x, 0.32f, z}, 0.32f, 0.22f);
    m.computeBounds();
    return m;
}

MeshData buildAutorickshaw() {
    MeshData m;
    const Color black = rgb(0.1f, 0.1f, 0.1f);
    m.box({0, 0.55f, -0.25f}, {0.68f, 0.3f, 0.85f}, Color::white(), kShirt); // passenger tub
    m.box({0, 0.62f, 0.85f}, {0.36f, 0.4f, 0.28f}, Color::white(), kShirt);  // the nose
    m.box({0, 1.55f, -0.2f}, {0.7f, 0.07f, 1.0f}, black, kFixed);            // the canopy
    m.box({0, 1.2f, -1.12f}, {0.7f, 0.36f, 0.05f}, black, kFixed);           // its back
    for (float x : {-0.66f, 0.66f}) {
        bar(m, {x, 0.85f, 0.62f}, {x, 1.5f, 0.7f}, 0.025f, black, kFixed);
        m.box({x, 1.12f, -0.65f}, {0.03f, 0.42f, 0.42f}, black, kFixed); // side flaps
    }
    m.panel({0, 1.25f, 0.7f}, {0.55f, 0.22f, 0.005f}, Vec3::forward(), kGlass, kFixed);
    m.panel({0, 0.9f, 1.13f}, {0.1f, 0.07f, 0.005f}, Vec3::forward(), rgb(1, 0.95f, 0.8f), kLit);
    // One wheel under the nose, and the pair at the back below.
    wheel(m, {0, 0.24f, 0.95f}, 0.24f, 0.14f);
    for (float x : {-0.62f, 0.62f})
        wheel(m, {x, 0.24f, -0.6f}, 0.24f, 0.16f);
    m.computeBounds();
    return m;
}

MeshData buildBus() {
    MeshData m;
    const Color cream = rgb(0.93f, 0.88f, 0.74f);
    m.box({0, 1.75f, 0}, {1.25f, 1.3f, 5.5f}, Color::white(), kShirt);
    m.box({0, 3.1f, 0}, {1.15f, 0.06f, 5.3f}, cream, kFixed); // roof
    for (float x : {-1.26f, 1.26f}) {
        // The panel needs its outward direction, which is opposite on the two sides of the bus.
        Vec3 out{x > 0 ? 1.0f : -1.0f, 0, 0};
        m.panel({x, 2.25f, -0.3f}, {0.005f, 0.42f, 4.7f}, out, kGlass, kFixed);
        m.panel({x, 1.6f, 0}, {0.005f, 0.1f, 5.45f}, out, cream, kFixed);
    }
    m.panel({0, 2.2f, 5.5f}, {1.1f, 0.55f, 0.005f}, Vec3::forward(), kGlass, kFixed);
    m.panel({0, 2.9f, 5.5f}, {0.8f, 0.14f, 0.005f}, Vec3::forward(), rgb(1, 0.6f, 0.1f), kLit); // route board
    for (float x : {-0.9f, 0.9f}) {
        m.panel({x, 0.9f, 5.5f}, {0.15f, 0.1f, 0.005f}, Vec3::forward(), rgb(1, 0.95f, 0.8f), kLit);
        m.panel({x, 0.9f, -5.5f}, {0.15f, 0.1f, 0.005f}, -Vec3::forward(), rgb(0.8f, 0.08f, 0.05f), kLit);
    }
    for (float x : {-1.1f, 1.1f})
        for (float z : {-3.6f, 3.4f})
            wheel(m, {x, 0.5f, z}, 0.5f, 0.3f);
    m.computeBounds();
    return m;
}

// Small stable numbers from an object's identity: which clothes, which skin, when it steps.
uint64_t mix(uint64_t z) {
    // These are the finishing steps of SplitMix64: they spread each input bit over the whole
    // result, so that neighbouring ids do not end up in similar clothes.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

const Color kShirts[] = {rgb(0.93f, 0.45f, 0.1f),  rgb(0.85f, 0.12f, 0.15f), rgb(0.18f, 0.35f, 0.75f),
                         rgb(0.92f, 0.92f, 0.88f), rgb(0.15f, 0.55f, 0.3f),  rgb(0.9f, 0.35f, 0.6f),
                         rgb(0.95f, 0.8f, 0.2f),   rgb(0.55f, 0.75f, 0.9f),  rgb(0.5f, 0.2f, 0.55f),
                         rgb(0.2f, 0.65f, 0.65f),  rgb(0.96f, 0.96f, 0.96f), rgb(0.75f, 0.6f, 0.4f)};
const Color kLegsColours[] = {rgb(0.12f, 0.15f, 0.3f), rgb(0.1f, 0.1f, 0.12f), rgb(0.6f, 0.55f, 0.45f),
                              rgb(0.88f, 0.86f, 0.8f), rgb(0.3f, 0.3f, 0.32f), rgb(0.35f, 0.25f, 0.18f)};
const Color kSkins[] = {rgb(0.55f, 0.38f, 0.26f), rgb(0.45f, 0.3f, 0.2f), rgb(0.66f, 0.48f, 0.34f),
                        rgb(0.38f, 0.25f, 0.17f)};
const Color kCars[] = {rgb(0.95f, 0.95f, 0.95f), rgb(0.72f, 0.74f, 0.78f), rgb(0.12f, 0.12f, 0.14f),
                       rgb(0.7f, 0.1f, 0.1f),    rgb(0.15f, 0.3f, 0.6f),   rgb(0.95f, 0.78f, 0.1f)};
const Color kAutos[] = {rgb(0.95f, 0.8f, 0.1f), rgb(0.2f, 0.55f, 0.25f)};
const Color kBuses[] = {rgb(0.78f, 0.12f, 0.1f), rgb(0.2f, 0.42f, 0.7f)};

// The array's length is taken from its type, so a palette can grow without other changes, though
// figures will then change colour, as the remainder is different.
template <class T, size_t N> const T& choose(const T (&a)[N], uint64_t h) {
    return a[h % N];
}

void put(float* out, Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = 1;
}

// Light and fog are worked out per vertex. The alpha of aColor holds the paint channel, compared
// halfway between the whole values so that small inaccuracies do not matter. Lit parts skip the
// lighting but are still fogged. Fog grows with the square of distance times density: at a density
// of 0.005, a point 200 away gives 1 and is about 63 percent fog.
const char* kCrowdVs = R"(
in vec3 aPos;
in vec3 aNormal;
in vec4 aColor;
in vec4 iM0;
in vec4 iM1;
in vec4 iM2;
in vec4 iM3;
in vec4 iShirt;
in vec4 iLegs;
in vec4 iSkin;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uEye;
uniform float uFogDensity;
uniform vec3 uFogColor;
out vec3 vColor;
void main() {
    mat4 model = mat4(iM0, iM1, iM2, iM3);
    vec4 w = model * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(model) * aNormal);
    float p = aColor.a;
    vec3 base = aColor.rgb;
    vec3 emit = vec3(0.0);
    if (p > 3.5) { emit = base; base = vec3(0.0); }
    else if (p > 2.5) base = iSkin.rgb;
    else if (p > 1.5) base = iLegs.rgb;
    else if (p > 0.5) base = iShirt.rgb;
    float diff = max(dot(n, uSunDir), 0.0);
    vec3 amb = mix(vec3(0.3, 0.28, 0.24), vec3(0.46, 0.5, 0.58), n.y * 0.5 + 0.5);
    float d = length(w.xyz - uEye) * uFogDensity;
    vColor = mix(base * (amb + vec3(0.78, 0.74, 0.66) * diff) + emit, uFogColor, clamp(1.0 - exp(-d * d), 0.0, 1.0));
    gl_Position = uViewProj * w;
}
)";

const char* kCrowdFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

bool among(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

} // namespace

FigureShape figureShape(const game::FigureView& f, double time, float phase) {
    // Vehicles are settled by their model before the pose is looked at, so a pose name on a car
    // has no effect.
    if (f.model == "car") return FigureShape::Car;
    if (f.model == "autorickshaw") return FigureShape::Autorickshaw;
    if (f.model == "bus") return FigureShape::Bus;
    const std::string& p = f.pose;
    // True and false alternate `rate` times a second, and the phase shifts a figure by up to 8
    // beats so that a crowd does not move in step. At time 1, rate 3.2 and phase 0.25 the sum is
    // 5.2, floor 5, odd: false, which for a walker means WalkB.
    auto beat = [&](double rate) {
        return static_cast<int64_t>(std::floor(time * rate + phase * 8)) % 2 == 0;
    };
    // A walker who is not moving stands still instead of stepping on the spot.
    if (among(p, {"walk", "walking"}))
        return f.moving ? (beat(3.2) ? FigureShape::WalkA : FigureShape::WalkB) : FigureShape::Stand;
    if (among(p, {"sit_talk", "seat_talk", "seat_talk1", "seat_talk2", "laughing_seating"}))
        return beat(0.8) ? FigureShape::SitTalk : FigureShape::Sit;
    if (among(p, {"sitting", "seat_idle", "idle_seating"})) return FigureShape::Sit;
    if (among(p, {"sleeping_on_banch", "laying_on_banch"})) return FigureShape::LieBench;
    if (p == "laying_on_ground_idle") return FigureShape::LieGround;
    if (among(p, {"seat_on_floor1", "seat_on_floor2", "seat_floor_idle"})) return FigureShape::Floor;
    if (among(p, {"dancing1", "dancing2"})) return beat(2.5) ? FigureShape::DanceA : FigureShape::DanceB;
    if (among(p, {"talk", "stand_talk", "stand_tank", "meeting"}))
        return beat(0.7) ? FigureShape::Talk : FigureShape::Stand;
    if (among(p, {"talk_on_phone", "talk_phone"})) return FigureShape::Phone;
    if (p == "stand_anger") return FigureShape::Akimbo;
    // Pose names not listed above fall back to standing.
    return FigureShape::Stand;
}

const MeshData& figureMesh(FigureShape s, bool female, int detail) {
    // Meshes are built on first use and kept until the program ends. The map holds pointers and
    // nothing is removed from it, so a returned reference stays valid as more are added.
    static std::map<std::tuple<int, bool, int>, std::unique_ptr<MeshData>> cache;
    // Vehicles have neither sex nor detail levels; levelling the key makes all requests for one
    // share a single entry.
    if (s == FigureShape::Car || s == FigureShape::Autorickshaw || s == FigureShape::Bus)
        female = false, detail = 0;
    auto& slot = cache[{static_cast<int>(s), female, detail}];
    if (!slot) {
        MeshData m = s == FigureShape::Car            ? buildCar()
                     : s == FigureShape::Autorickshaw ? buildAutorickshaw()
                     : s == FigureShape::Bus          ? buildBus()
                                                      : buildPerson(pose(s), female, detail);
        slot = std::make_unique<MeshData>(std::move(m));
    }
    return *slot;
}

CrowdRenderer::~CrowdRenderer() {
    // Without a program init() has uploaded nothing, so there is nothing to free. Otherwise the GL
    // context must still be current here.
    if (!program_) return;
    for (auto& row : shapes_)
        for (Shape& s : row) {
            if (s.vao) DeleteVertexArrays(1, &s.vao);
            if (s.vbo) DeleteBuffers(1, &s.vbo);
            if (s.ibo) DeleteBuffers(1, &s.ibo);
            if (s.instances) DeleteBuffers(1, &s.instances);
        }
    DeleteProgram(program_);
}

bool CrowdRenderer::init(std::string& error) {
    // upload() addresses the attributes by number, so their order here must match its locations 0
    // to 9; iM0 to iM3 are the columns of one matrix.
    const char* attrs[] = {"aPos", "aNormal", "aColor", "iM0",   "iM1",
                           "iM2",  "iM3",     "iShirt", "iLegs", "iSkin"};
    program_ = buildProgram(kCrowdVs, kCrowdFs, attrs, 10, error);
    if (!program_) return false;
    auto U = [&](const char* n) { return GetUniformLocation(program_, n); };
    // The values fill u_ in the order of its fields, so the two have to be changed together.
    u_ = {U("uViewProj"), U("uSunDir"), U("uEye"), U("uFogDensity"), U("uFogColor")};
    // The lowest bit of the variant is the sex and the rest the detail: variant 5 is a woman at
    // detail 2. draw() computes the same index when it fills the batches.
    for (int v = 0; v < kVariants; ++v)
        for (int s = 0; s < static_cast<int>(FigureShape::Count); ++s)
            shapes_[v][s] = upload(figureMesh(static_cast<FigureShape>(s), (v & 1) != 0, v / 2));
    return true;
}

CrowdRenderer::Shape CrowdRenderer::upload(const MeshData& m) {
    Shape g;
    GenVertexArrays(1, &g.vao);
    GenBuffers(1, &g.vbo);
    GenBuffers(1, &g.ibo);
    // The vertex array must be bound before the index buffer, because it records that binding and
    // draw() relies on it.
    BindVertexArray(g.vao);
    BindBuffer(ARRAY_BUFFER, g.vbo);
    BufferData(ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
               STATIC_DRAW);
    BindBuffer(ELEMENT_ARRAY_BUFFER, g.ibo);
    BufferData(ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
               m.indices.data(), STATIC_DRAW);
    for (GLuint i = 0; i < 10; ++i)
        EnableVertexAttribArray(i);
    VertexAttribPointer(0, 3, FLOAT, 0, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, px)));
    VertexAttribPointer(1, 3, FLOAT, 0, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
    VertexAttribPointer(2, 4, FLOAT, 0, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    // An attribute pointer remembers the buffer bound when it is set, so the instance buffer is
    // bound before locations 3 to 9. It has no contents yet; draw() refills this same buffer each
    // frame, which leaves the pointers valid.
    GenBuffers(1, &g.instances);
    BindBuffer(ARRAY_BUFFER, g.instances);
    for (GLuint c = 0; c < 4; ++c)
        VertexAttribPointer(3 + c, 4, FLOAT, 0, sizeof(Instance),
                            reinterpret_cast<void*>(offsetof(Instance, model) + c * 4 * sizeof(float)));
    VertexAttribPointer(7, 4, FLOAT, 0, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, shirt)));
    VertexAttribPointer(8, 4, FLOAT, 0, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, legs)));
    VertexAttribPointer(9, 4, FLOAT, 0, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, skin)));
    // A divisor of 1 moves these attributes on once per figure instead of once per vertex.
    for (GLuint i = 3; i < 10; ++i)
        VertexAttribDivisor(i, 1);
    BindVertexArray(0);
    g.count = static_cast<GLsizei>(m.indices.size());
    return g;
}

void CrowdRenderer::draw(const std::vector<game::FigureView>& figures, const Mat4& viewProj,
                         const CrowdLight& light, double time) {
    // The counters are reset before the early return, so a frame with no figures reports zero and
    // not the last frame's numbers.
    drawn_ = drawCalls_ = 0;
    triangles_ = 0;
    if (!program_ || figures.empty()) return;
    for (auto& row : batch_)
        for (auto& b : row)
            b.clear();
    // The sides of what the camera sees, as planes a·x + d >= 0 inside.
    float planes[4][4];
    // In clip space a point is in view when x and y lie between -w and w. Adding or subtracting
    // row 0 or 1 of the matrix to or from row 3 gives the left, right, bottom and top planes in
    // world space; near and far are not tested.
    for (int i = 0; i < 4; ++i) {
        int row = i / 2;
        float sgn = i % 2 ? -1.0f : 1.0f;
        for (int k = 0; k < 4; ++k)
            planes[i][k] = viewProj.at(3, k) + sgn * viewProj.at(row, k);
        // Scaling the normal to length 1 makes the plane's value a distance in world units, which
        // the test against the radius below depends on.
        float len = std::sqrt(planes[i][0] * planes[i][0] + planes[i][1] * planes[i][1] +
                              planes[i][2] * planes[i][2]);
        if (len > 0)
            for (float& v : planes[i])
                v /= len;
    }
    for (const game::FigureView& f : figures) {
        if (!f.object) continue;
        const Transform& t = f.object->transform();
        Vec3 pos = t.position();
        Vec3 to = pos - light.eye;
        float dist2 = dot(to, to);
        const bool person = f.model == "person";
        // People are small: past this they are a few pixels in the fog.
        const float reach = person ? std::min(light.drawDistance, kPersonDistance) : light.drawDistance;
        if (dist2 > reach * reach) continue;
        const float radius = f.model == "bus" ? 7.0f : person ? 1.2f : 3.0f;
        // A person's sphere of 1.2 is centred 0.6 above the feet and so covers heights from -0.6
        // to 1.8; a bus's of 7 reaches past its 5.5 half length.
        Vec3 c = pos + Vec3::up() * (radius * 0.5f);
        bool inside = true;
        // A figure is dropped only when its whole sphere lies outside one of the planes, so one
        // that is partly in view is kept.
        for (const auto& pl : planes)
            inside = inside && pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] >= -radius;
        if (!inside) continue;
        // The look depends on the id alone, so a figure keeps it from frame to frame. Different
        // bits serve different choices: bit 0 the sex, those from 3 up the shirt or paint, from 8
        // the phase, from 19 the legs and from 29 the skin.
        const uint64_t h = mix(f.object->id() * 0x9E3779B97F4A7C15ull + 17);
        const bool female = f.model == "person" && (h & 1) != 0;
        // Far away a gesture or a step is not seen: the plain pose is enough.
        FigureShape s =
            figureShape(f, dist2 > 160.0f * 160.0f ? 0.0 : time, static_cast<float>((h >> 8) % 1000) / 1000);
        // A figure going back is mirrored along its depth; the shapes are symmetric, so it is
        // drawn turned round instead (which keeps its faces the right way out).
        Vec3 sc = t.lossyScale();
        Quat q = t.rotation();
        if (sc.z < 0) q = q * Quat::euler(0, 180, 0);
        // The signs are dropped because a mirrored matrix would turn the triangles' winding round.
        Vec3 absScale{std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
        Instance in{};
        Mat4 model = Mat4::trs(pos, q, absScale);
        for (int i = 0; i < 16; ++i)
            in.model[i] = model.m[i];
        if (f.model == "car")
            put(in.shirt, choose(kCars, h >> 3));
        else if (f.model == "autorickshaw")
            put(in.shirt, choose(kAutos, h >> 3));
        else if (f.model == "bus")
            put(in.shirt, choose(kBuses, h >> 3));
        else
            put(in.shirt, choose(kShirts, h >> 3));
        // For a woman the legs channel colours the drape of the sari, so it is picked from the
        // bright shirt colours and not from the trousers.
        put(in.legs, female ? choose(kShirts, h >> 19) : choose(kLegsColours, h >> 19));
        put(in.skin, choose(kSkins, h >> 29));
        // The larger distance has to be tested first, or the far figures would stop at detail 1.
        const int detail = !person                                        ? 0
                           : dist2 > kDistantFigure * kDistantFigure ? 2
                           : dist2 > kNearDistance * kNearDistance   ? 1
                                                                     : 0;
        batch_[(female ? 1 : 0) + 2 * detail][static_cast<int>(s)].push_back(in);
    }
    UseProgram(program_);
    UniformMatrix4fv(u_.viewProj, 1, 0, viewProj.m);
    Uniform3f(u_.sunDir, light.sunDirection.x, light.sunDirection.y, light.sunDirection.z);
    Uniform3f(u_.eye, light.eye.x, light.eye.y, light.eye.z);
    Uniform1f(u_.fogDensity, light.fogDensity);
    Uniform3f(u_.fogColor, light.fog.r, light.fog.g, light.fog.b);
    for (int v = 0; v < kVariants; ++v)
        for (int s = 0; s < static_cast<int>(FigureShape::Count); ++s) {
            const auto& b = batch_[v][s];
            if (b.empty()) continue;
            const Shape& g = shapes_[v][s];
            // The whole buffer is replaced, which lets the driver hand out fresh storage instead
            // of waiting for the previous frame's draw to finish with it.
            BindBuffer(ARRAY_BUFFER, g.instances);
            BufferData(ARRAY_BUFFER, static_cast<GLsizeiptr>(b.size() * sizeof(Instance)), b.data(),
                       STREAM_DRAW);
            BindVertexArray(g.vao);
            DrawElementsInstanced(TRIANGLES, g.count, UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.size()));
            ++drawCalls_;
            // Three indices make a triangle, and the mesh is drawn once per instance: 300 indices
            // and 20 figures count as 2000.
            triangles_ += static_cast<int64_t>(g.count / 3) * static_cast<int64_t>(b.size());
            drawn_ += static_cast<int>(b.size());
        }
    // Unbinding keeps later buffer bindings elsewhere from changing the last shape's vertex array.
    BindVertexArray(0);
}

} // namespace lp::window
