/*
 * Runs an Engine frame by frame and checks which trigger callbacks come out, in what order, and
 * which colliders count as overlapping. Recorder components turn each callback into a line in the
 * fixture's log; helpers build static zones (collider only) and moving bodies (collider plus
 * Rigidbody), and step() returns one frame's lines. First frames also log Start calls, so tests
 * that compare whole frames call settle() before they watch. Parameterised suites repeat one
 * scenario over shapes, ways of switching off or ways of removal, and one test calls the box
 * overlap function directly against a sampled reference.
 */
#include "platform/Triggers.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Engine.h"

namespace lp {
namespace {

using Lines = std::vector<std::string>;

// Writes "<own object> <event> <other object>" for every trigger callback it gets.
class Recorder : public ComponentOf<Recorder, Behaviour> {
  public:
    Lines* out = nullptr;
    std::function<void(Recorder&, Collider&)> onEnter;
    void Start() override { write("start", nullptr); }
    void OnTriggerEnter(Collider& o) override {
        // The line is written before the hook runs, because the hook may destroy this very
        // component or its object.
        write("enter", &o);
        if (onEnter) onEnter(*this, o);
    }
    void OnTriggerStay(Collider& o) override { write("stay", &o); }
    void OnTriggerExit(Collider& o) override { write("exit", &o); }

  private:
    void write(const char* what, Collider* o) {
        if (out) out->push_back(gameObject().name() + " " + what + (o ? " " + o->gameObject().name() : ""));
    }
};

class TriggersTest : public ::testing::Test {
  protected:
    Engine e;
    Lines log;

    // Each call adds another Recorder, so an object recorded twice logs its callbacks twice.
    Recorder* record(GameObject* o) {
        auto* r = o->addComponent<Recorder>();
        r->out = &log;
        return r;
    }
    // A zone gets no Rigidbody, which makes it static for the trigger system. The default size of
    // 2 reaches 1 from the centre on each axis.
    GameObject* boxZone(const std::string& name, Vec3 pos, Vec3 size = {2, 2, 2}) {
        GameObject* o = e.createObject(name);
        o->transform().setPosition(pos);
        o->addComponent<BoxCollider>()->size = size;
        record(o);
        return o;
    }
    GameObject* sphereZone(const std::string& name, Vec3 pos, float radius = 1) {
        GameObject* o = e.createObject(name);
        o->transform().setPosition(pos);
        o->addComponent<SphereCollider>()->radius = radius;
        record(o);
        return o;
    }
    // A moving body; the collider goes on before the Rigidbody, as scripts often add them.
    GameObject* body(const std::string& name, Vec3 pos, bool sphere = false) {
        GameObject* o = e.createObject(name);
        o->transform().setPosition(pos);
        if (sphere)
            o->addComponent<SphereCollider>()->radius = 0.5f;
        else
            o->addComponent<BoxCollider>();
        o->addComponent<Rigidbody>();
        record(o);
        return o;
    }
    // One frame; returns the trigger callbacks (and Starts) it produced.
    Lines step() {
        // Clearing first limits the result to this frame; the lines are returned as a copy, so a
        // later step doesn't change them.
        log.clear();
        e.step(1 / 60.f);
        return log;
    }
    // Runs frames until the body is in place: Starts are done before the tests watch.
    void settle() { step(); }
};

struct ShapeCase {
    const char* name;
    bool sphereZone, sphereBody;
};

class TriggersShapes : public TriggersTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(TriggersShapes, EnterStayExitAndEnterAgainGoToBothObjects) {
    const ShapeCase& c = GetParam();
    GameObject* zone = c.sphereZone ? sphereZone("Zone", {0, 0, 0}) : boxZone("Zone", {0, 0, 0});
    GameObject* train = body("Train", {0, 0, -10}, c.sphereBody);
    settle();
    auto at = [&](float z) {
        train->transform().setPosition({0, 0, z});
        return step();
    };
    EXPECT_EQ(at(-5), Lines{});
    // The zone reaches 1 and a sphere body 0.5, so they overlap up to 1.5 apart: 1.2 is inside, 5
    // is not. In each pair the zone's line comes before the body's.
    EXPECT_EQ(at(-1.2f), (Lines{"Zone enter Train", "Train enter Zone"}));
    EXPECT_EQ(at(0), (Lines{"Zone stay Train", "Train stay Zone"}));
    EXPECT_EQ(at(1.2f), (Lines{"Zone stay Train", "Train stay Zone"}));
    EXPECT_EQ(at(5), (Lines{"Zone exit Train", "Train exit Zone"}));
    EXPECT_EQ(at(6), Lines{});
    EXPECT_EQ(at(0), (Lines{"Zone enter Train", "Train enter Zone"}));
    EXPECT_EQ(e.triggers().staticCount(), 1u);
    EXPECT_EQ(e.triggers().movingCount(), 1u);
    (void)zone;
}

INSTANTIATE_TEST_SUITE_P(Triggers, TriggersShapes,
                         ::testing::Values(ShapeCase{"BoxZoneBoxBody", false, false},
                                           ShapeCase{"BoxZoneSphereBody", false, true},
                                           ShapeCase{"SphereZoneBoxBody", true, false},
                                           ShapeCase{"SphereZoneSphereBody", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One frame with a small probe body at a point: does the zone report it?
struct VolumeCase {
    const char* name;
    std::function<void(Engine&, GameObject& zone)> makeZone;
    std::function<void(GameObject& probe)> makeProbe;
    Vec3 probeAt;
    bool inside;
};

void box(GameObject& o, Vec3 size, Vec3 center = {}) {
    auto* b = o.addComponent<BoxCollider>();
    b->size = size;
    b->center = center;
}
void sphere(GameObject& o, float r, Vec3 center = {}) {
    auto* s = o.addComponent<SphereCollider>();
    s->radius = r;
    s->center = center;
}
// Reaches 0.1 from its centre in every direction, so the limits tested with it are the zone's
// surface plus 0.1.
void smallSphere(GameObject& o) {
    sphere(o, 0.1f);
}
// The false argument keeps the zone's local values, so the parent's scale multiplies its size: a
// box of size 1 under a scale of 10 becomes 10 long and reaches 5.
void underScaledParent(Engine& e, GameObject& zone, Vec3 s) {
    GameObject* p = e.createObject("Parent");
    p->transform().setLocalScale(s);
    zone.transform().setParent(&p->transform(), false);
}

class TriggersVolumes : public TriggersTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(TriggersVolumes, ExactShapeDecidesOverlap) {
    const VolumeCase& c = GetParam();
    GameObject* zone = e.createObject("Zone");
    c.makeZone(e, *zone);
    record(zone);
    GameObject* probe = e.createObject("Probe");
    probe->transform().setPosition(c.probeAt);
    c.makeProbe(*probe);
    probe->addComponent<Rigidbody>();
    Lines got = step();
    // The frame also holds the zone's start line, so the enter line is searched for instead of
    // comparing the whole list.
    bool entered = std::find(got.begin(), got.end(), "Zone enter Probe") != got.end();
    EXPECT_EQ(entered, c.inside);
}

// The point (5, 0, 5) lies on the box's long axis, while (5, 0, -5) is about 7.07 away from that
// axis yet still within the bounding square, so only a test of the exact shape can tell them
// apart.
const auto kThinDiagonal = [](Engine&, GameObject& z) {
    z.transform().setEulerAngles({0, 45, 0});
    box(z, {0.2f, 2, 20}); // runs from (-7, -7) to (7, 7) on the ground; its AABB is the whole square
};

INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggersVolumes,
    ::testing::Values(
        VolumeCase{"BoxInside",
                   [](Engine&, GameObject& z) {
                       // The reach is 1 + 0.1 = 1.1, and the probe sits at 0.95; the next case, at
                       // 1.2, is just past it.
                       box(z, {2, 2, 2});
                   },
                   smallSphere,
                   {0.95f, 0, 0},
                   true},
        VolumeCase{"BoxOutside",
                   [](Engine&, GameObject& z) {
                       box(z, {2, 2, 2});
                   },
                   smallSphere,
                   {1.2f, 0, 0},
                   false},
        VolumeCase{"BoxCentreOffset",
                   [](Engine&, GameObject& z) {
                       // The shape spans z from 4 to 6, so a probe at 5.9 is inside only if the
                       // centre offset is applied.
                       box(z, {2, 2, 2}, {0, 0, 5});
                   },
                   smallSphere,
                   {0, 0, 5.9f},
                   true},
        VolumeCase{"BoxCentreOffsetMissesOrigin",
                   [](Engine&, GameObject& z) {
                       box(z, {2, 2, 2}, {0, 0, 5});
                   },
                   smallSphere,
                   {0, 0, 0},
                   false},
        VolumeCase{"BoxScaledByParent",
                   [](Engine& e, GameObject& z) {
                       // Size 1 times scale 10 reaches 5 on x; the probe at 4.5 would be far
                       // outside the unscaled reach of 0.5.
                       box(z, {1, 1, 1});
                       underScaledParent(e, z, {10, 1, 1});
                   },
                   smallSphere,
                   {4.5f, 0, 0},
                   true},
        VolumeCase{"BoxScaledByParentOutside",
                   [](Engine& e, GameObject& z) {
                       box(z, {1, 1, 1});
                       underScaledParent(e, z, {10, 1, 1});
                   },
                   smallSphere,
                   {5.5f, 0, 0},
                   false},
        VolumeCase{"ThinRotatedBoxAlongItsLength", kThinDiagonal, smallSphere, {5, 0, 5}, true},
        VolumeCase{"ThinRotatedBoxCornerOfItsAabb", kThinDiagonal, smallSphere, {5, 0, -5}, false},
        VolumeCase{"ThinRotatedBoxCornerBoxProbe",
                   kThinDiagonal,
                   [](GameObject& p) {
                       // The probe's bounding box lies within the zone's, but towards the diagonal
                       // it covers only about 0.71 of the 7.07 between them.
                       box(p, {1, 1, 1});
                   },
                   {5, 0, -5},
                   false},
        VolumeCase{"ThinRotatedBoxBoxProbeOnIt",
                   kThinDiagonal,
                   [](GameObject& p) {
                       // The probe's centre is about 0.35 off the diagonal; the zone's half
                       // thickness of 0.1 plus the probe's reach of about 0.71 that way covers it.
                       box(p, {1, 1, 1});
                   },
                   {-5, 0, -5.5f},
                   true},
        VolumeCase{"RotatedBoxProbeCornerReaches",
                   [](Engine&, GameObject& z) {
                       box(z, {2, 2, 2});
                   },
                   [](GameObject& p) {
                       // Unrotated, the two boxes would reach only 1 + 1 = 2; the corner makes it
                       // 1 + 1.414 = 2.414, which covers 2.3 but not the 2.5 of the next case.
                       p.transform().setEulerAngles({0, 45, 0});
                       box(p, {2, 2, 2}); // corner sticks out 1.414 towards the zone
                   },
                   {2.3f, 0, 0},
                   true},
        VolumeCase{"RotatedBoxProbeCornerShort",
                   [](Engine&, GameObject& z) {
                       box(z, {2, 2, 2});
                   },
                   [](GameObject& p) {
                       p.transform().setEulerAngles({0, 45, 0});
                       box(p, {2, 2, 2});
                   },
                   {2.5f, 0, 0},
                   false},
        VolumeCase{
            "SphereInside", [](Engine&, GameObject& z) { sphere(z, 1); }, smallSphere, {1.05f, 0, 0}, true},
        VolumeCase{"SphereAabbCornerOnly",
                   [](Engine&, GameObject& z) { sphere(z, 1); },
                   smallSphere,
                   {0.8f, 0.8f, 0},
                   false},
        VolumeCase{"SphereRadiusTimesLargestScale",
                   [](Engine& e, GameObject& z) {
                       // Radius 0.5 times the largest scale, 4, gives 2, although x itself is
                       // scaled by 1. With the probe's 0.1 the reach is 2.1: more than 2.05, less
                       // than the 2.2 of the next case.
                       sphere(z, 0.5f);
                       underScaledParent(e, z, {1, 4, 2});
                   },
                   smallSphere,
                   {2.05f, 0, 0},
                   true},
        VolumeCase{"SphereScaledOutside",
                   [](Engine& e, GameObject& z) {
                       sphere(z, 0.5f);
                       underScaledParent(e, z, {1, 4, 2});
                   },
                   smallSphere,
                   {2.2f, 0, 0},
                   false},
        VolumeCase{"SphereZoneRotatedBoxProbeEdge",
                   [](Engine&, GameObject& z) { sphere(z, 1); },
                   [](GameObject& p) {
                       // The sphere's 1 plus the edge's 1.414 gives 2.414, so 2.3 overlaps and 2.5
                       // in the next case does not.
                       p.transform().setEulerAngles({0, 45, 0});
                       box(p, {2, 2, 2}); // nearest point is an edge 1.414 from its centre
                   },
                   {2.3f, 0, 0},
                   true},
        VolumeCase{"SphereZoneRotatedBoxProbeEdgeShort",
                   [](Engine&, GameObject& z) { sphere(z, 1); },
                   [](GameObject& p) {
                       p.transform().setEulerAngles({0, 45, 0});
                       box(p, {2, 2, 2});
                   },
                   {2.5f, 0, 0},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// The exact box test against an independent reference over many random boxes: a point found
// inside both boxes means they overlap; a direction in which their shadows do not meet means
// they do not. Pairs neither check settles are skipped.
TEST(TriggersBoxTest, AgreesWithSampledReferenceOnRandomBoxes) {
    // The fixed seed lets a failing n be reproduced. All draws come from this one stream, so
    // adding or removing a call changes the pairs after it.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-1, 1);
    auto randomBox = [&](float spread) {
        WorldVolume v;
        // Taking the axes from one rotation keeps them unit length and perpendicular, which the
        // projections below rely on.
        Quat q = Quat::euler(u(rng) * 180, u(rng) * 180, u(rng) * 180);
        v.axis[0] = q * Vec3::right();
        v.axis[1] = q * Vec3::up();
        v.axis[2] = q * Vec3::forward();
        // Half sizes stay positive: x from 0.2 to 1.7, y from 0.05 to 1.05, z from 0.2 to 2.2, so
        // thin slabs occur too.
        v.half = {0.2f + 1.5f * std::fabs(u(rng)), 0.05f + std::fabs(u(rng)), 0.2f + 2 * std::fabs(u(rng))};
        v.center = {u(rng) * spread, u(rng) * spread, u(rng) * spread};
        return v;
    };
    // Measures the point's offset along each of the box's own axes; a point on a face counts as
    // inside.
    auto contains = [](const WorldVolume& b, Vec3 p) {
        Vec3 d = p - b.center;
        return std::fabs(dot(d, b.axis[0])) <= b.half.x && std::fabs(dot(d, b.axis[1])) <= b.half.y &&
               std::fabs(dot(d, b.axis[2])) <= b.half.z;
    };
    // Projects the box onto n: the centre gives the middle, and each half size adds its share by
    // how far its axis leans along n. With n equal to axis[0], r is just half.x.
    auto shadow = [](const WorldVolume& b, Vec3 n, float& lo, float& hi) {
        float c = dot(b.center, n);
        float r = b.half.x * std::fabs(dot(b.axis[0], n)) + b.half.y * std::fabs(dot(b.axis[1], n)) +
                  b.half.z * std::fabs(dot(b.axis[2], n));
        lo = c - r;
        hi = c + r;
    };
    int overlapping = 0, apart = 0;
    for (int n = 0; n < 1500; ++n) {
        // Box a sits at the origin and b's centre within 2.5 of it on each axis, near enough to
        // give both outcomes often.
        WorldVolume a = randomBox(0), b = randomBox(2.5f);
        if (n % 4 == 0) { // turned alike, axes swapped round: the shortcut for aligned boxes
            // Box b keeps its own centre and half sizes; only its axes are replaced, each parallel
            // to one of a's.
            b.axis[0] = a.axis[2];
            b.axis[1] = -a.axis[0];
            b.axis[2] = -a.axis[1];
        }
        bool witness = false;
        // Gives 13 points per axis from face to face, 2197 in box a: i = 0 maps to -1, 6 to 0 and
        // 12 to 1. A thin overlap can slip between them, so finding no witness proves nothing.
        constexpr int k = 12;
        for (int i = 0; i <= k && !witness; ++i)
            for (int j = 0; j <= k && !witness; ++j)
                for (int l = 0; l <= k && !witness; ++l) {
                    float fi = 2.0f * i / k - 1, fj = 2.0f * j / k - 1, fl = 2.0f * l / k - 1;
                    Vec3 p = a.center + a.axis[0] * (fi * a.half.x) + a.axis[1] * (fj * a.half.y) +
                             a.axis[2] * (fl * a.half.z);
                    witness = contains(b, p);
                }
        bool separated = false;
        // Runs even after a witness was found, so that the contradiction check below has both
        // answers. Finding no separating direction is no proof of overlap either.
        for (int d = 0; d < 4000 && !separated; ++d) {
            Vec3 dir = Vec3{u(rng), u(rng), u(rng)}.normalized();
            if (dir.sqrLength() == 0) continue;
            float alo, ahi, blo, bhi;
            shadow(a, dir, alo, ahi);
            shadow(b, dir, blo, bhi);
            // The margin of 0.001 keeps rounding from passing for a gap between boxes that just
            // touch.
            separated = ahi < blo - 1e-3f || bhi < alo - 1e-3f;
        }
        ASSERT_FALSE(witness && separated) << "reference contradicts itself at " << n;
        if (witness) {
            ++overlapping;
            EXPECT_TRUE(volumesOverlap(a, b)) << "missed overlap at " << n;
        } else if (separated) {
            ++apart;
            EXPECT_FALSE(volumesOverlap(a, b)) << "false overlap at " << n;
        }
    }
    // Both outcomes were actually exercised.
    EXPECT_GT(overlapping, 200);
    EXPECT_GT(apart, 200);
}

struct LeaveCase {
    const char* name;
    std::function<void(GameObject& zone, GameObject& train, bool on)> toggle;
};

class TriggersLeaving : public TriggersTest, public ::testing::WithParamInterface<LeaveCase> {};

// Switching off a collider or its object ends the overlap silently: the stored pair is dropped, so
// coming back counts as a new enter and not as a stay.
TEST_P(TriggersLeaving, SwitchedOffInsideGetsNoExitAndEntersAgainLater) {
    GameObject* zone = boxZone("Zone", {0, 0, 0});
    GameObject* train = body("Train", {0, 0, 0});
    settle(); // enter
    EXPECT_EQ(step(), (Lines{"Zone stay Train", "Train stay Zone"}));
    GetParam().toggle(*zone, *train, false);
    EXPECT_EQ(step(), Lines{});
    EXPECT_EQ(step(), Lines{});
    EXPECT_EQ(e.triggers().overlapCount(), 0u);
    GetParam().toggle(*zone, *train, true);
    EXPECT_EQ(step(), (Lines{"Zone enter Train", "Train enter Zone"}));
    EXPECT_EQ(step(), (Lines{"Zone stay Train", "Train stay Zone"}));
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggersLeaving,
    ::testing::Values(
        LeaveCase{"BodyDeactivated", [](GameObject&, GameObject& t, bool on) { t.setActive(on); }},
        LeaveCase{"ZoneDeactivated", [](GameObject& z, GameObject&, bool on) { z.setActive(on); }},
        LeaveCase{"BodyColliderDisabled",
                  [](GameObject&, GameObject& t, bool on) { t.getComponent<BoxCollider>()->setEnabled(on); }},
        LeaveCase{"ZoneColliderDisabled", [](GameObject& z, GameObject&,
                                             bool on) { z.getComponent<BoxCollider>()->setEnabled(on); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A disabled Recorder still hears its triggers, unlike a disabled collider, which takes no part at
// all.
TEST_F(TriggersTest, DisabledBehavioursStillGetTriggerCalls) {
    GameObject* zone = boxZone("Zone", {0, 0, 0});
    zone->getComponent<Recorder>()->setEnabled(false);
    body("Train", {0, 0, 0});
    Lines got = step();
    EXPECT_NE(std::find(got.begin(), got.end(), "Zone enter Train"), got.end());
}

struct RemoveCase {
    const char* name;
    std::function<void(Engine&, GameObject&)> remove;
};

class TriggersRemoving : public TriggersTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(TriggersRemoving, RemovingTheOtherObjectInACallbackStopsItsCalls) {
    GameObject* zone = boxZone("Zone", {0, 0, 0});
    // The trains are 0.5 apart and already overlap during settle(), so the next frame would hold a
    // stay between them.
    body("TrainA", {0, 0, 20});
    body("TrainB", {0.5f, 0, 20});
    settle();
    zone->getComponent<Recorder>()->onEnter = [&](Recorder&, Collider& other) {
        GetParam().remove(e, other.gameObject());
    };
    zone->transform().setPosition({0, 0, 20});
    // A static zone's move has to be announced to be sure of being noticed in the very next step;
    // moving bodies need no such call.
    e.triggers().markMoved(*zone->getComponent<BoxCollider>());
    // Each enter removes that train: its own enter, and the train-train stay, are dropped.
    EXPECT_EQ(step(), (Lines{"Zone enter TrainA", "Zone enter TrainB"}));
    EXPECT_EQ(step(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggersRemoving,
    ::testing::Values(RemoveCase{"Destroyed", [](Engine& e, GameObject& o) { e.destroy(&o); }},
                      RemoveCase{"Deactivated", [](Engine&, GameObject& o) { o.setActive(false); }},
                      RemoveCase{"ColliderDestroyed",
                                 [](Engine& e, GameObject& o) { e.destroy(o.getComponent<BoxCollider>()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggersTest, DestroyingABehaviourOrItsOwnObjectMidDispatchIsSafe) {
    GameObject* zone = boxZone("Zone", {0, 0, 0});
    // With two Recorders on the zone, an undisturbed callback would be logged twice under the same
    // name.
    auto* second = record(zone);
    GameObject* a = body("TrainA", {0, 0, 100});
    GameObject* b = body("TrainB", {0.5f, 0, 100});
    settle();
    // For TrainA the first behaviour frees the second one at once; for TrainB it destroys
    // its own object.
    zone->getComponent<Recorder>()->onEnter = [&, second](Recorder&, Collider& other) {
        if (other.gameObject().name() == "TrainA")
            e.destroy(second);
        else
            e.destroy(zone);
    };
    a->transform().setPosition({0, 0, 0});
    b->transform().setPosition({0.5f, 0, 0});
    // The zone's enter for TrainA shows once because the second Recorder is gone before its turn.
    // TrainB gets no enter for the zone, which is destroyed by then. The trains' own pair carries
    // on as stay.
    EXPECT_EQ(step(), (Lines{"Zone enter TrainA", "TrainA enter Zone", "Zone enter TrainB",
                             "TrainA stay TrainB", "TrainB stay TrainA"}));
    EXPECT_EQ(e.triggers().staticCount(), 0u);
    EXPECT_EQ(step(), (Lines{"TrainA stay TrainB", "TrainB stay TrainA"}));
}

TEST_F(TriggersTest, MovingBodiesMeetEachOtherButNotThemselves) {
    GameObject* a = body("TrainA", {0, 0, 0});
    GameObject* b = body("TrainB", {0, 0, 5});
    // A second collider on a child of TrainA belongs to the same body.
    GameObject* coach = e.createObject("Coach", a);
    coach->transform().setLocalPosition({0, 0, 0.5f});
    coach->addComponent<SphereCollider>();
    record(coach);
    // Two static zones overlapping each other never pair.
    boxZone("ZoneA", {30, 0, 0});
    boxZone("ZoneB", {30.5f, 0, 0});
    settle();
    // The coach has no Rigidbody of its own but counts as moving through its parent's: TrainA,
    // Coach and TrainB make 3.
    EXPECT_EQ(e.triggers().movingCount(), 3u);
    EXPECT_EQ(e.triggers().overlapCount(), 0u);
    // This is 0.9 from TrainA and 0.4 from the coach, so TrainB meets both colliders of that body
    // in one frame.
    b->transform().setPosition({0, 0, 0.9f});
    Lines got = step();
    // Sorting takes out the order between the two pairs; only the set of calls is compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Lines{"Coach enter TrainB", "TrainA enter TrainB", "TrainB enter Coach",
                          "TrainB enter TrainA"}));
    b->transform().setPosition({0, 0, 10});
    got = step();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got,
              (Lines{"Coach exit TrainB", "TrainA exit TrainB", "TrainB exit Coach", "TrainB exit TrainA"}));
}

TEST_F(TriggersTest, RigidbodyAddedOrRemovedResortsTheCollider) {
    GameObject* zone = boxZone("Zone", {0, 0, 0});
    GameObject* cart = boxZone("Cart", {0, 0, 0}); // no Rigidbody yet: two static zones
    settle();
    EXPECT_EQ(e.triggers().staticCount(), 2u);
    auto* rb = cart->addComponent<Rigidbody>();
    // The counts change as soon as the Rigidbody is added or destroyed, with no step in between.
    EXPECT_EQ(e.triggers().movingCount(), 1u);
    EXPECT_EQ(step(), (Lines{"Zone enter Cart", "Cart enter Zone"}));
    e.destroy(rb);
    EXPECT_EQ(e.triggers().staticCount(), 2u);
    EXPECT_EQ(step(), Lines{}); // no moving body left: the pair is dropped quietly
    (void)zone;
}

TEST_F(TriggersTest, MovedStaticZoneIsFoundAtItsNewPlace) {
    GameObject* zone = boxZone("Zone", {0, 0, 0});
    GameObject* other = boxZone("Other", {0, 0, 0});
    body("Train", {0, 0, 500});
    settle();
    zone->transform().setPosition({0, 0, 500});
    e.triggers().markMoved(*zone->getComponent<BoxCollider>());
    EXPECT_EQ(step(), (Lines{"Zone enter Train", "Train enter Zone"}));

    // Without markMoved the zone is picked up by the re-check within a bounded number of frames.
    for (int i = 0; i < 100; ++i)
        boxZone("Filler" + std::to_string(i), {100, 0, float(i) * 10});
    // Deliberately not announced, so only the gradual re-check can notice this move.
    other->transform().setPosition({0, 0, 500});
    int frames = 0;
    bool entered = false;
    // The bound takes kAuditPerStep zones to be re-checked per step. Integer division drops a last
    // partial round, which the added 2 covers with one frame to spare; the fillers make the round
    // longer.
    const int bound = int(e.triggers().staticCount()) / TriggerWorld::kAuditPerStep + 2;
    while (!entered && frames < bound) {
        // Enter is reported in one frame only and then turns into stay, so each frame has to be
        // searched.
        Lines got = step();
        ++frames;
        entered = std::find(got.begin(), got.end(), "Other enter Train") != got.end();
    }
    EXPECT_TRUE(entered) << "not found within " << bound << " frames";
}

// A script that brings a zone in during a frame: the zone takes part from the next frame,
// after its behaviours have started.
class Spawner : public ComponentOf<Spawner, Behaviour> {
  public:
    std::function<void()> onUpdate;
    void Update() override {
        // The hook is emptied before it is called, so it runs in one Update only and may itself
        // set a new one.
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
};

TEST_F(TriggersTest, ZoneMadeDuringAFrameTakesPartFromTheNextAfterStart) {
    body("Train", {0, 0, 0});
    GameObject* director = e.createObject("Director");
    auto* s = director->addComponent<Spawner>();
    settle();
    s->onUpdate = [&] { boxZone("Late", {0, 0, 0}); };
    // Late is created on top of the train during this frame's Update, yet neither its start nor an
    // enter appears until the next.
    EXPECT_EQ(step(), Lines{});
    EXPECT_EQ(step(), (Lines{"Late start", "Late enter Train", "Train enter Late"}));
}

TEST_F(TriggersTest, ZonesFarAlongALongRouteAreFound) {
    for (int i = 0; i < 5000; ++i) {
        GameObject* z = e.createObject("Zone" + std::to_string(i));
        z->transform().setPosition({0, 0, float(i) * 10});
        // Length 10 at a spacing of 10: zone i covers z from 10i - 5 to 10i + 5, so neighbours
        // meet without a gap.
        z->addComponent<BoxCollider>()->size = {10, 10, 10};
    }
    GameObject* train = body("Train", {0, 0, 24995});
    settle();
    EXPECT_EQ(e.triggers().staticCount(), 5000u);
    EXPECT_EQ(e.triggers().overlapCount(), 2u); // the zones at 24990 and 25000 meet under it
    // This is the middle of zone 3, which covers 25 to 35; both old pairs must be gone for the
    // count to be 1.
    train->transform().setPosition({0, 0, 30});
    step();
    EXPECT_EQ(e.triggers().overlapCount(), 1u);
}

} // namespace
} // namespace lp
