// The driver's desk of the cab view (its needle and handles follow the drive, it shows only
// from the cab) and the stop boards the driver sees at both ends of every stopping zone.
#ifdef LP_HAVE_WINDOW
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "app/window/CabDesk.h"
#include "app/window/Meshes.h"
#include "content/FirstRun.h"
#include "content/RouteBuilder.h"
#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneFile.h"
#include "platform/Triggers.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "train/TrainScript.h"

namespace lp::window {
namespace {

const CabDesk::Part* part(const std::vector<CabDesk::Part>& parts, const std::string& mesh) {
    for (const auto& p : parts)
        if (p.mesh == mesh) return &p;
    return nullptr;
}

// Where the needle's tip points, as the driver sees the dial: degrees clockwise from up.
float needleSeen(const CabDesk::Inputs& in) {
    const auto parts = CabDesk::parts(in);
    const CabDesk::Part* needle = part(parts, "cab_needle");
    EXPECT_NE(needle, nullptr);
    if (!needle) return NAN;
    const Vec3 centre = needle->model.transformPoint({0, 0, 0});
    const Vec3 tip = needle->model.transformPoint({0, 0.05f, 0}) - centre;
    // The dial's own right and up as the eye sees them.
    const Quat face = CabDesk::dialFacing();
    const Vec3 right = face * Vec3::right(), up = face * Vec3::up();
    return std::atan2(dot(tip, right), dot(tip, up)) * kRad2Deg;
}

TEST(CabDesk, NeedleAndHandlesFollowTheDrive) {
    CabDesk::Inputs in;
    struct Case {
        int speed;
        float angle;
    } cases[] = {{0, -120}, {40, -60}, {80, 0}, {160, 120}, {250, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        in.speed = c.speed;
        EXPECT_NEAR(needleSeen(in), c.angle, 0.5f);
    }
    // At 0 km/h the needle points down to the left, at the top of the dial down to the right.
    in.speed = 0;
    const Vec3 zero = part(CabDesk::parts(in), "cab_needle")->model.transformPoint({0, 0.05f, 0});
    in.speed = 160;
    const Vec3 top = part(CabDesk::parts(in), "cab_needle")->model.transformPoint({0, 0.05f, 0});
    EXPECT_LT(zero.x, top.x);

    // The speed lever's knob goes forward with the lever; the brake handle swings when held.
    auto knob = [&](float lever) {
        in.lever = lever;
        return part(CabDesk::parts(in), "cab_lever")->model.transformPoint({0, 0.14f, 0});
    };
    EXPECT_GT(knob(1).z, knob(0.5f).z + 0.02f);
    EXPECT_GT(knob(0.5f).z, knob(0).z + 0.02f);
    auto grip = [&](bool braking) {
        in.braking = braking;
        return part(CabDesk::parts(in), "cab_brake")->model.transformPoint({0, 0.06f, -0.11f});
    };
    EXPECT_GT(distance(grip(true), grip(false)), 0.08f);

    // The desk's shapes are all there to draw.
    for (const auto& p : CabDesk::parts(in)) {
        SCOPED_TRACE(p.mesh);
        const MeshData* m = namedMesh(p.mesh);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->empty());
    }
}

// The band across the bottom of the view that the desk covers (not drawn into again): there
// looking ahead, lower or gone when looking round, gone looking up or back.
TEST(CabDesk, CoversABandOfTheViewOnlyWhereItLies) {
    CabDesk::Inputs in; // the cab's frame at the world's origin, looking along +z
    auto band = [&](float pitchDown, float yaw) {
        const Quat look = Quat::euler(pitchDown, yaw, 0);
        const Mat4 viewProj = Mat4::perspective(60, 16.0f / 9, 0.1f, 2000) * Mat4::view({0, 0, 0}, look);
        return CabDesk::coveredBelow(in, viewProj);
    };
    const float ahead = band(0, 0);
    EXPECT_GT(ahead, -1);
    EXPECT_LT(ahead, -0.3f); // the track ahead stays in sight
    // Looking down the desk fills more of the view; looking aside the band is no higher.
    EXPECT_GT(band(15, 0), ahead);
    for (float yaw : {-30.0f, 30.0f})
        EXPECT_LE(band(0, yaw), ahead + 1e-4f) << yaw;
    struct Away {
        float pitchDown, yaw;
    } away[] = {{-60, 0}, {0, 180}, {0, 90}};
    for (const Away& a : away)
        EXPECT_EQ(band(a.pitchDown, a.yaw), -1) << a.pitchDown << " " << a.yaw;
}

// Level 0 as the window shows it.
struct LevelZero {
    std::unique_ptr<app::GameSession> session;
    Engine* e = nullptr;

    LevelZero() {
        app::registerAllTypes();
        PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        TrainScript::SavePoint = 0;
        app::SessionOptions o;
        o.contentRoot = LP_CONTENT_DIR;
        o.memoryProfile = true;
        std::string error;
        session = app::makeSession(o, &error);
        if (!session) {
            ADD_FAILURE() << error;
            return;
        }
        e = &session->engine;
        content::applyFirstRunValues();
        PlayerPrefs::SetInt(Keys::First_Tutorial, 100);
        PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 100);
        if (!e->loadSceneNow("level0", &error)) ADD_FAILURE() << error;
        e->step(1.0f / 60);
    }
    ~LevelZero() {
        if (session) session->engine.quit();
    }
    GameObject* at(const std::string& path) { return SceneFiles::findPath(*e->currentScene(), path); }
};

TEST(CabDesk, ShowsFromTheCabOnlyAndStandsInForTheWiperBlades) {
    LevelZero d;
    ASSERT_NE(d.e, nullptr);
    const game::View view = game::readView();
    ASSERT_TRUE(view.drive.present);
    GameObject* cabCam = d.at("Train/DrivingCameras/DriveCam0");
    GameObject* chaseCam = d.at("Train/DrivingCameras/DriveCam1");
    GameObject* blade = d.at("Train/Wipers/Wiper1/Blade");
    ASSERT_TRUE(cabCam && chaseCam && blade);

    CabDesk desk;
    EXPECT_TRUE(desk.update(*d.e, view, *cabCam->getComponent<Camera>()));
    EXPECT_TRUE(desk.hides(*blade));
    EXPECT_FALSE(desk.hides(*d.at("Train")));
    // The wipers are drawn where the game's arms are.
    ASSERT_TRUE(desk.inputs().wiperKnown[0]);
    EXPECT_LT(distance(desk.inputs().wiper[0].transformPoint({}),
                       d.at("Train/Wipers/Wiper1")->transform().position()),
              1e-4f);

    EXPECT_FALSE(desk.update(*d.e, view, *chaseCam->getComponent<Camera>()));
    EXPECT_FALSE(desk.hides(*blade));
    for (auto& o : d.e->currentScene()->objects())
        if (Camera* c = o->getComponent<Camera>(); c && o->name().rfind("StationCam", 0) == 0) {
            SCOPED_TRACE(o->name());
            EXPECT_FALSE(desk.update(*d.e, view, *c));
        }
}

// Every stopping zone of levels 0 to 2 has a board at its near end and one at its far end, on
// its own line's side, and the striped line between them.
TEST(StopBoards, StandAtBothEndsOfEveryStoppingZone) {
    for (int level = 0; level <= 2; ++level) {
        SCOPED_TRACE(level);
        Engine engine;
        app::registerAllTypes();
        GameManager::resetAll();
        std::string error;
        content::addRouteSource(engine, LP_CONTENT_DIR);
        ASSERT_TRUE(engine.loadSceneNow("level" + std::to_string(level), &error)) << error;
        int zones = 0;
        for (auto& o : engine.currentScene()->objects()) {
            if (o->name() != "TrainEndPoint") continue;
            ++zones;
            const Transform* station = o->transform().parent();
            ASSERT_NE(station, nullptr);
            SCOPED_TRACE(station->gameObject().name());
            const BoxCollider* zone = o->getComponent<BoxCollider>();
            ASSERT_NE(zone, nullptr);
            const float half = zone->size.z / 2;
            struct End {
                const char* name;
                float z;
                const char* mesh;
            } ends[] = {{"StopBoard_Start", zone->center.z - half, "stopboard_start"},
                        {"StopBoard_End", zone->center.z + half, "stopboard_end"}};
            for (const End& end : ends) {
                SCOPED_TRACE(end.name);
                const Transform* b = station->find(end.name);
                ASSERT_NE(b, nullptr);
                const Vec3 local = o->transform().inverseTransformPoint(b->position());
                EXPECT_NEAR(local.z, end.z, 0.01f);
                EXPECT_GT(local.x, 1.6f) << "clear of the train";
                EXPECT_LT(local.x, 4.0f) << "on the platform's edge";
                const Renderer* r = b->gameObject().getComponent<Renderer>();
                ASSERT_NE(r, nullptr);
                EXPECT_EQ(r->mesh, end.mesh);
                EXPECT_NE(namedMesh(r->mesh), nullptr);
            }
            const Transform* line = station->find("StopLine");
            ASSERT_NE(line, nullptr);
            EXPECT_NEAR(line->lossyScale().z, zone->size.z, 0.01f);
        }
        EXPECT_GE(zones, 2);
    }
}

} // namespace
} // namespace lp::window
#endif
