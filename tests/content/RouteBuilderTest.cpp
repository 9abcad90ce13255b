// The scenes the route builder makes of content/routes/level0..2.json: the objects and names
// the scripts rely on, the branch lists at each junction, zone lengths, determinism, and short
// drives through the real scripts (a few seconds on the line, a missed and a taken junction).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/GameSetup.h"
#include "content/Route.h"
#include "content/RouteBuilder.h"
#include "content/RouteInfo.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/LevelTable.h"
#include "drive/Station_Distance_Count.h"
#include "drive/TrainDetectingScript.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneFile.h"
#include "platform/Triggers.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "train/AITrainScript.h"
#include "train/TrainScript.h"
#include "train/Train_Coach_CHECK.h"

namespace lp::content {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = LP_CONTENT_DIR;

void resetGame() {
    app::registerAllTypes();
    PlayerPrefs::DeleteAll();
    GameManager::resetAll();
    GamePlayManager::instance = nullptr;
    GeneralFunctions::instance = nullptr;
    TrainScript::SavePoint = 0;
}

// A player whose train type 1 is ready and who has seen the first-drive tutorial.
void readyPlayer() {
    PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
    PlayerPrefs::SetInt(Keys::TRAIN_n_SPEED.key(1), 200);
    PlayerPrefs::SetInt(Keys::TRAIN_n_CONTROL.key(1), 30);
    PlayerPrefs::SetInt(Keys::TRAIN_n_BRAKE.key(1), 15);
    PlayerPrefs::SetInt(Keys::First_Tutorial, 100);
    PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 100);
}

Route load(int level) {
    Route r;
    std::vector<std::string> errors;
    EXPECT_TRUE(loadRoute(kContent, "level" + std::to_string(level), r, errors)) << errors.front();
    return r;
}

// A level's scene built into an engine of its own, as the game builds it.
struct Built {
    Engine engine;
    log::Capture log;
    Route route;
    std::string error;
    bool ok = false;

    explicit Built(int level) {
        resetGame();
        route = load(level);
        addRouteSource(engine, kContent);
        ok = engine.loadSceneNow("level" + std::to_string(level), &error);
    }
    GameObject* at(const std::string& path) const {
        return SceneFiles::findPath(*engine.currentScene(), path);
    }
    std::vector<GameObject*> named(const std::string& name) const {
        std::vector<GameObject*> out;
        for (auto& o : engine.currentScene()->objects())
            if (o->name() == name) out.push_back(o.get());
        return out;
    }
    TrainScript& train() const { return *at("Train")->getComponent<TrainScript>(); }
    const RouteInfo& info() const { return *at("RouteInfo")->getComponent<RouteInfo>(); }
};

class RouteBuilderLevels : public ::testing::TestWithParam<int> {};

TEST_P(RouteBuilderLevels, SceneHoldsWhatTheScriptsNeed) {
    Built b(GetParam());
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_TRUE(b.log.warnings().empty()) << b.log.warnings().front();
    const Route& r = b.route;
    const LevelDetails* row = LevelTable::find(GetParam());
    ASSERT_NE(row, nullptr);

    // One station per stop of the level table, named as the table names the ends.
    ASSERT_EQ(static_cast<int>(r.stations.size()), row->totalStartion);
    EXPECT_EQ(r.stations.front().name, row->fromStationName);
    EXPECT_EQ(r.stations.back().name, row->toStationName);

    // A stopping point under every station after the departure (where the train starts
    // standing), and a station camera for every station.
    EXPECT_EQ(b.named("TrainEndPoint").size(), r.stations.size() - 1);
    for (size_t i = 1; i < r.stations.size(); ++i) {
        GameObject* stop = b.at(r.stations[i].name + "/TrainEndPoint");
        ASSERT_NE(stop, nullptr) << r.stations[i].name;
        EXPECT_NE(stop->getComponent<TrainDetectingScript>(), nullptr);
        EXPECT_LT(distance(stop->transform().position(), b.info().stationStops[i]), 0.01f);
    }
    EXPECT_EQ(b.at(r.stations.front().name + "/TrainEndPoint"), nullptr);
    auto* gpm = b.at("AllScripts")->getComponent<GamePlayManager>();
    ASSERT_EQ(gpm->cameraObject.size(), r.stations.size());
    for (auto* c : gpm->cameraObject)
        EXPECT_NE(c, nullptr);

    // "Complet" lies between the last two stops.
    ASSERT_EQ(b.named("Complet").size(), 1u);
    float complet = b.info().distanceOf(b.named("Complet")[0]->transform().position());
    EXPECT_GT(complet, r.stations[r.stations.size() - 2].distance + kStopZoneLength / 2);
    EXPECT_LT(complet, r.stations.back().distance - kStopZoneLength / 2);

    // Three driving cameras; element 2 is the tunnel view.
    auto* gf = b.at("AllScripts")->getComponent<GeneralFunctions>();
    ASSERT_EQ(gf->variousTrainCamera.size(), 3u);
    for (auto* c : gf->variousTrainCamera)
        EXPECT_NE(c, nullptr);
    EXPECT_EQ(gf->variousTrainCamera[2]->gameObject().name(), "DriveCam2");

    // The train: its trigger volume, a moving body, the crash body, the route's turn code.
    GameObject* trainObj = b.at("Train");
    EXPECT_NE(trainObj->getComponent<BoxCollider>(), nullptr);
    EXPECT_NE(trainObj->getComponent<Rigidbody>(), nullptr);
    EXPECT_NE(b.at("Train/Engine_New"), nullptr);
    EXPECT_EQ(b.train().totalTurns, r.turnCode);
    EXPECT_TRUE(isKnownTurnCode(b.train().totalTurns));

    // Distance counter: the stops after the departure and the km of each stretch.
    auto* counter = b.at("DistanceCounter")->getComponent<Station_Distance_Count>();
    ASSERT_EQ(counter->Station.size(), r.stations.size() - 1);
    double km = 0;
    for (float k : counter->STATION_KM)
        km += k;
    EXPECT_NEAR(km, r.lengthKm(), 0.01);
    EXPECT_NEAR(counter->Station.back().x, b.info().stationStops.back().x, 0.01);

    // Every zone the train passes is at least 10 units long along the track.
    for (auto& o : b.engine.currentScene()->objects()) {
        for (auto* box : o->getComponents<BoxCollider>()) {
            if (!box->isMoving()) {
                EXPECT_GE(box->size.z * o->transform().lossyScale().z, kMinZoneLength) << o->name();
            }
        }
    }

    // A limit zone per sign, named by the limit; horn and wiper windows as the table counts them.
    for (const auto& l : r.limits)
        EXPECT_FALSE(b.named(std::to_string(l.limit)).empty());
    EXPECT_EQ(b.named("ACCU_BONUS_START").size() + b.named("WIPER_BONUS_START").size(),
              static_cast<size_t>(row->totalHorn_Wiper));
    EXPECT_EQ(b.named("ACCU_BONUS_STOP").size(), r.horn.size());
    EXPECT_EQ(b.named("WIPER_BONUS_STOP").size(), r.wiper.size());

    // The checks validate runs find nothing either.
    std::vector<std::string> problems = checkBuiltScene(b.engine, r);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// Level 1's signal as built: its computer train among the controller's, standing ahead of the
// post facing the player, with "SignalOn" on its way; validate's scene check finds a signal
// that no computer train clears.
TEST(RouteBuilderSignals, TheSignalIsClearedByAComputerTrainOfTheController) {
    Built b(1);
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.route.traffic.signals.size(), 1u);
    const RouteSignal& sg = b.route.traffic.signals[0];
    auto* gpm = b.at("AllScripts")->getComponent<GamePlayManager>();
    ASSERT_EQ(static_cast<int>(gpm->totalAITrain.size()), b.route.traffic.computerTrains());
    AITrainScript* m = gpm->totalAITrain[static_cast<size_t>(sg.train)]->getComponent<AITrainScript>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->greenLight, b.at("SignalPost1/SignalGreen1"));
    EXPECT_FALSE(m->greenLight->activeSelf()) << "the signal stands at red";
    EXPECT_EQ(m->Coach.size(), 5u);
    EXPECT_EQ(b.named(startZoneName(sg.train)).size(), 1u);
    EXPECT_GT(b.info().distanceOf(m->transform().position()), sg.distance) << "it stands ahead of the post";
    EXPECT_LT(b.info().distanceOf(m->path.back()), sg.clear) << "and runs past the zone that clears it";
    EXPECT_EQ(b.at("AllScripts")->getComponent<GamePlayManager>()->FlyingPlaneObj, b.at("Plane"));
    EXPECT_TRUE(checkBuiltScene(b.engine, b.route).empty());

    m->greenLight = nullptr;
    std::vector<std::string> problems = checkBuiltScene(b.engine, b.route);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0],
              "ROUTE: [level1.json] built scene: no computer train of the controller clears the signal of SignalCheck1");
}

TEST_P(RouteBuilderLevels, BranchListsCoincideBeforeEachJunctionAndPartAfterIt) {
    Built b(GetParam());
    ASSERT_TRUE(b.ok) << b.error;
    const Route& r = b.route;
    ASSERT_FALSE(r.junctions.empty());
    const TrainScript& ts = b.train();
    const TurnCodeRow* row = findTurnCode(r.turnCode);
    ASSERT_NE(row, nullptr);
    for (int k = 0; k <= row->turns; ++k)
        EXPECT_GE(ts.list(row->lists[k]).size(), ts.path.size()) << pathName(row->lists[k]);

    std::vector<GameObject*> obstructs = b.named("Obstruct");
    ASSERT_EQ(obstructs.size(), r.junctions.size());
    for (size_t j = 0; j < r.junctions.size(); ++j) {
        const RouteJunction& jn = r.junctions[j];
        SCOPED_TRACE("junction " + std::to_string(j) + " at " + std::to_string(jn.km) + " km");
        const auto& before = ts.list(jn.before);
        const auto& after = ts.list(jn.after);
        // The two stages' lists are the same waypoints up to the fork...
        size_t fork = static_cast<size_t>(jn.fork / kWaypointSpacing);
        for (size_t i = 0; i <= fork; ++i)
            ASSERT_LT(distance(before[i], after[i]), 1e-4f) << "waypoint " << i;
        // ... then the later stage's list leads on along the line, the earlier one onto a siding.
        size_t beyond = static_cast<size_t>((jn.fork + kSidingLength) / kWaypointSpacing);
        EXPECT_GT(distance(before[beyond], after[beyond]), 8.0f);
        // The siding ends at a buffer stop the engine cannot pass: a crash body "Obstruct".
        Vec3 end = before.back();
        GameObject* nearest =
            *std::min_element(obstructs.begin(), obstructs.end(), [&](GameObject* a, GameObject* c) {
                return distance(a->transform().position(), end) < distance(c->transform().position(), end);
            });
        EXPECT_LT(distance(nearest->transform().position(), end), kSidingLength / 8);
        EXPECT_NE(nearest->getComponent<TrainDetectingScript>(), nullptr);
        // The window zones carry the name of the turn code's flag, in front of the fork.
        std::vector<GameObject*> windows = b.named(jn.window);
        EXPECT_GE(windows.size(), 2u);
        EXPECT_EQ(b.info().junctionButton[j], jn.button);
        EXPECT_LT(jn.windowOpen, jn.windowClose);
        EXPECT_LT(jn.windowClose, jn.fork);
        EXPECT_FALSE(b.named(jn.button == "RBtn" ? "RightTurnAhead" : "LeftTurnAhead").empty());
    }
}

TEST_P(RouteBuilderLevels, SameRouteSameScene) {
    Route r = load(GetParam());
    nlohmann::json first = sceneDocument(r);
    // Another route in between must not change what this one becomes.
    sceneDocument(load((GetParam() + 1) % 3));
    EXPECT_EQ(first, sceneDocument(r));
    // A different seed moves the line.
    Route other = r;
    other.seed += 1;
    EXPECT_NE(layTrack(r).points.back(), layTrack(other).points.back());
}

TEST_P(RouteBuilderLevels, DriveAtTheLimitsTakesRoughlyTheTargetTime) {
    Route r = load(GetParam());
    double target = targetSeconds(GetParam());
    ASSERT_GT(target, 0);
    // Train type 1's first control rating.
    double t = estimateDriveSeconds(r, 6);
    EXPECT_GT(t, target / 2);
    EXPECT_LT(t, target * 2);
}

TEST_P(RouteBuilderLevels, TrackIsSmoothAndGentle) {
    Route r = load(GetParam());
    TrackLine line = layTrack(r);
    ASSERT_EQ(static_cast<int>(line.points.size()), r.waypointCount());
    for (size_t i = 1; i < line.points.size(); ++i) {
        Vec3 d = line.points[i] - line.points[i - 1];
        float flat = std::sqrt(d.x * d.x + d.z * d.z);
        ASSERT_NEAR(flat, kWaypointSpacing, 0.01f) << i;
        ASSERT_LT(std::fabs(d.y) / flat, 0.03f) << "gradient at waypoint " << i;
        if (i + 1 < line.points.size()) {
            ASSERT_LT(std::fabs(line.headings[i + 1] - line.headings[i]), 0.6f) << "kink at waypoint " << i;
        }
    }
}

// Distance from `p` to the polyline `line` (on the ground plane and in height alike).
float offTrack(Vec3 p, const std::vector<Vec3>& line) {
    float best = 1e30f;
    for (size_t i = 1; i < line.size(); ++i) {
        Vec3 a = line[i - 1], ab = line[i] - a;
        float t = std::clamp(dot(p - a, ab) / std::max(1e-6f, dot(ab, ab)), 0.0f, 1.0f);
        best = std::min(best, distance(p, a + ab * t));
    }
    return best;
}

// The coach checker sets every coach on its marker as the train enters a stopping point and
// when it stands in it: wherever the engine is in the stop, every coach lands on the track
// (on level 1 the stop after the fork has the siding's bend behind it).
TEST_P(RouteBuilderLevels, CoachesSnapOntoTheTrackAtEveryStop) {
    Built b(GetParam());
    ASSERT_TRUE(b.ok) << b.error;
    const TrackLine line = layTrack(b.route);
    GameObject* trainObj = b.at("Train");
    auto* check = b.at("Coaches")->getComponent<Train_Coach_CHECK>();
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(check->Coach_Obj.size(), static_cast<size_t>(kCoachCount));
    // The engine's origin as its trigger volume (6 long) meets the stop, at the stop's centre,
    // and at its far end.
    const float where[] = {-kStopZoneLength / 2 - 3, 0, kStopZoneLength / 2};
    for (size_t k = 1; k < b.route.stations.size(); ++k)
        for (float offset : where) {
            const float d = b.route.stations[k].distance + offset;
            trainObj->transform().setPosition(line.at(d));
            trainObj->transform().setRotation(Quat::euler(0, line.headingAt(d), 0));
            check->Coach_POS_Reset();
            for (int c = 0; c < kCoachCount; ++c) {
                const Vec3 p = check->Coach_Obj[static_cast<size_t>(c)]->transform().position();
                EXPECT_LT(offTrack(p, line.points), 0.25f)
                    << b.route.stations[k].name << ", engine " << offset << " from the stop, coach " << c + 1;
            }
        }
}

// Every station's name board reads its name, and below it the name in Devanagari.
TEST_P(RouteBuilderLevels, NameBoardsCarryTheNameInDevanagari) {
    Built b(GetParam());
    ASSERT_TRUE(b.ok) << b.error;
    for (const RouteStation& s : b.route.stations) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(s.devanagari.empty());
        GameObject* board = b.at(s.name + "/NameBoard");
        ASSERT_NE(board, nullptr);
        ASSERT_NE(board->getComponent<Label>(), nullptr);
        EXPECT_EQ(board->getComponent<Label>()->text, s.name + "\n" + s.devanagari);
    }
}

// A named river has its board ahead of its bridge, and the long-distance lines' bridges are long
// enough to read as long girder bridges.
TEST_P(RouteBuilderLevels, NamedRiversHaveTheirBoardAtTheBridge) {
    Built b(GetParam());
    ASSERT_TRUE(b.ok) << b.error;
    const RouteTraffic& t = b.route.traffic;
    ASSERT_EQ(t.waterNames.size(), t.water.size());
    std::vector<std::string> boards;
    if (GameObject* group = b.at("BridgeNames"))
        for (GameObject* c : group->transform().children())
            boards.push_back(c->getComponent<Label>()->text);
    std::vector<std::string> named;
    for (size_t i = 0; i < t.water.size(); ++i) {
        if (t.waterNames[i].empty()) continue;
        named.push_back(t.waterNames[i]);
        if (GetParam() >= 3) {
            EXPECT_GE(t.water[i].second - t.water[i].first, 150) << t.waterNames[i];
        }
    }
    EXPECT_EQ(boards, named);
    if (GetParam() >= 3) {
        EXPECT_FALSE(named.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RouteBuilderLevels, ::testing::Range(0, 9),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

// A route within the length limit whose scene does not fit in the memory left is refused
// with its file named; the game goes on. Built in a child process held to a small address space.
TEST(RouteBuilderContent, RunningOutOfMemoryIsAnErrorOfTheRouteFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the cap leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the cap leaves";
#endif
#endif
    resetGame();
    nlohmann::json doc;
    {
        std::ifstream in(fs::path(LP_TEST_FIXTURES) / "routes" / "good.json");
        doc = nlohmann::json::parse(in);
    }
    doc["stations"].back()["km"] = kMaxTrackLength / doc["scale"].get<double>() - 1;
    Route route;
    std::vector<std::string> errors;
    ASSERT_TRUE(parseRoute(doc, "level1.json", route, errors)) << errors.front();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Engine e;
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t room = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (256u << 20);
        rlimit lim{room, room};
        ::setrlimit(RLIMIT_AS, &lim);
        std::string error;
        bool built = buildRouteScene(e, kContent, route, error);
        ::_exit(!built && error == "ROUTE: [level1.json] not enough memory to build the scene of the route"
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the builder died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RouteBuilderContent, ValidateFindsNothingInTheContentFolder) {
    app::registerAllTypes();
    std::vector<std::string> errors = SceneFiles::validate(kContent);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Every figure across the top of the driving HUD says what it is: a caption next to it and,
// for speeds, the unit just after it, labels of their own that overlap neither the figure nor
// one another.
TEST(RouteBuilderContent, HudFiguresHaveCaptionsAndUnits) {
    Built b(1);
    ASSERT_TRUE(b.ok) << b.error;
    struct Case {
        const char* figure;
        const char* caption;
        const char* unit; // nullptr: the figure carries its own ("6 km", "100%", "00:04")
    };
    const Case cases[] = {{"SpeedLbl", "SPEED", "km/h"},          {"SpeedLimitTxt", "LIMIT", "km/h"},
                          {"NEXT_SpeedLimitTxt", "NEXT", "km/h"}, {"TimerLbl", "TIME", nullptr},
                          {"DistanceLbl", "DISTANCE", nullptr},   {"AccuracyLbl", "ACCURACY", nullptr},
                          {"Exc_Percent_TXT", "LEVER", nullptr}};
    auto rectOf = [&](GameObject* o) { return o->getComponent<RectTransform>()->canvasRect(); };
    auto overlap = [](const Rect& a, const Rect& c) {
        return a.x < c.x + c.w && c.x < a.x + a.w && a.y < c.y + c.h && c.y < a.y + a.h;
    };
    // The label with this text whose rectangle's point `at` (0..1 across, 0..1 up) is nearest `to`.
    auto labelled = [&](const std::string& text, Vec2 to, Vec2 at) -> GameObject* {
        GameObject* best = nullptr;
        float bestD = 1e9f;
        for (auto& o : b.engine.currentScene()->objects())
            if (auto* l = o->getComponent<Label>();
                l && l->text == text && o->getComponent<RectTransform>()) {
                const Rect r = rectOf(o.get());
                const float d = std::hypot(r.x + at.x * r.w - to.x, r.y + at.y * r.h - to.y);
                if (d < bestD) best = o.get(), bestD = d;
            }
        return best;
    };
    std::vector<std::pair<std::string, Rect>> placed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure);
        GameObject* fig = b.at(std::string("HUD/") + c.figure);
        ASSERT_NE(fig, nullptr);
        const Rect f = rectOf(fig);
        placed.push_back({c.figure, f});
        GameObject* cap = labelled(c.caption, f.center(), {0.5f, 0.5f});
        ASSERT_NE(cap, nullptr) << "no caption \"" << c.caption << "\"";
        const Rect r = rectOf(cap);
        EXPECT_LT(distance(Vec3{r.center().x, r.center().y, 0}, Vec3{f.center().x, f.center().y, 0}), 120.0f);
        placed.push_back({c.caption, r});
        if (c.unit) {
            GameObject* unit = labelled(c.unit, {f.x + f.w, f.center().y}, {0, 0.5f});
            ASSERT_NE(unit, nullptr) << "no unit";
            const Rect u = rectOf(unit);
            EXPECT_GE(u.x, f.x + f.w - 0.5f);
            EXPECT_LT(u.x, f.x + f.w + 12);
            EXPECT_LT(std::fabs(u.center().y - f.center().y), f.h / 2);
            EXPECT_EQ(unit->getComponent<Label>()->alignment, "left");
            EXPECT_EQ(fig->getComponent<Label>()->alignment, "right");
            placed.push_back({std::string(c.figure) + " unit", u});
        }
    }
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(overlap(placed[i].second, placed[j].second))
                << placed[i].first << " overlaps " << placed[j].first;
}

// ---- short drives through the real scripts ----

struct Drive {
    std::unique_ptr<app::GameSession> session;
    Engine* e = nullptr;

    explicit Drive(int level) {
        resetGame();
        app::SessionOptions o;
        o.contentRoot = kContent;
        o.memoryProfile = true;
        std::string error;
        session = app::makeSession(o, &error);
        if (!session) ADD_FAILURE() << error;
        e = &session->engine;
        readyPlayer();
        if (!e->loadSceneNow("level" + std::to_string(level), &error)) ADD_FAILURE() << error;
    }
    GameObject* at(const std::string& path) const { return SceneFiles::findPath(*e->currentScene(), path); }
    TrainScript& train() const { return *at("Train")->getComponent<TrainScript>(); }
    const RouteInfo& info() const { return *RouteInfo::find(); }
    Route route() const { return load(info().level); }
    void lever(float v) { at("HUD/Lever")->getComponent<Slider>()->setValue(v); }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            e->step(1.0f / 60);
    }
    float where() const {
        return info().distanceOf(at("Train")->transform().position(), train().currentPoint);
    }
    // Puts the train on its current list at track distance d, aiming at the next waypoint.
    void placeAt(float d) {
        int index = static_cast<int>(std::ceil(d / kWaypointSpacing)) + 1;
        at("Train")->transform().setPosition(info().pathPoints[index - 1]);
        train().currentPoint = index;
    }
};

TEST(RouteBuilderDrive, TrainRunsAlongTheLineOfLevel0) {
    Drive d(0);
    d.lever(40);
    Vec3 start = d.at("Train")->transform().position();
    d.run(20);
    EXPECT_FALSE(GameManager::isGameOver) << GameManager::failReason;
    EXPECT_EQ(GameManager::failReason, "");
    EXPECT_EQ(GameManager::speed, 40);
    EXPECT_EQ(GameManager::speedLimit, 50); // the sign at the departure
    // 40 km/h is 20 units a second: about 19 s of running after the first speed steps.
    float along = d.where();
    EXPECT_GT(along, 330);
    EXPECT_LT(along, 400);
    EXPECT_GT(distance(start, d.at("Train")->transform().position()), 300);
    // On the line, not beside it.
    Vec3 p = d.at("Train")->transform().position();
    float off = 1e9f;
    for (const Vec3& q : d.info().pathPoints)
        off = std::min(off, distance(p, q));
    EXPECT_LT(off, kWaypointSpacing);
}

// The route progress bar fills from the left end of its track in the direction of travel.
TEST(RouteBuilderDrive, RouteProgressFillsFromTheLeft) {
    Drive d(1);
    d.run(1.2f);
    const float first = d.route().stations[1].distance;
    const Rect track = d.at("HUD/RouteProgress")->getComponent<RectTransform>()->canvasRect();
    const RectTransform& bar = *d.at("HUD/RouteProgress/RouteProgressBar")->getComponent<RectTransform>();
    float lastRight = track.x;
    for (float part : {0.3f, 0.7f}) {
        d.placeAt(first * part);
        d.run(4);
        const Rect r = bar.canvasRect();
        EXPECT_NEAR(r.x, track.x, 0.5f) << part;
        EXPECT_GT(r.x + r.w, lastRight + 3) << part;
        EXPECT_LT(r.x + r.w, track.x + track.w / 2) << part;
        lastRight = r.x + r.w;
    }
}

// Every junction of every level: running on through the window ends in the buffer stop of the
// siding; the turn taken inside the window keeps the train on the line past it.
TEST(RouteBuilderDrive, JunctionsCrashWhenMissedAndRunOnWhenTaken) {
    for (int level = 0; level <= 2; ++level) {
        Route r = load(level);
        const TurnCodeRow* row = findTurnCode(r.turnCode);
        for (size_t j = 0; j < r.junctions.size(); ++j) {
            const RouteJunction& jn = r.junctions[j];
            for (bool take : {false, true}) {
                SCOPED_TRACE("level " + std::to_string(level) + ", junction " + std::to_string(j) +
                             (take ? ", turn taken" : ", turn missed"));
                Drive d(level);
                // The first drive's hints were seen before: none freezes the game here.
                for (const char* k : {Keys::First_Tutorial_TURN, Keys::First_Tutorial_TURN_NOTIFY})
                    PlayerPrefs::SetInt(k, 100);
                d.run(1.2f); // the follower has taken its save point
                // The earlier turns are taken already.
                BranchFlags flags;
                for (size_t k = 0; k < j; ++k)
                    flags.set(row->flags[k]);
                GameManager::isFirstRightTurn = flags.isFirstRightTurn;
                GameManager::isSecondRightTurn = flags.isSecondRightTurn;
                GameManager::isFirstLeftTurn = flags.isFirstLeftTurn;
                GameManager::isSecondLeftTurn = flags.isSecondLeftTurn;
                d.placeAt(jn.announce - 20);
                GameManager::speed = 50;
                d.lever(50);
                bool pressed = false;
                for (int f = 0; f < 60 * 30 && !GameManager::isGameOver; ++f) {
                    d.e->step(1.0f / 60);
                    float s = d.where();
                    if (take && !pressed && s > jn.windowOpen + kZoneLength &&
                        s < jn.windowClose - kZoneLength) {
                        GeneralFunctions::instance->buttonClicked(jn.button);
                        pressed = true;
                    }
                    if (s > jn.fork + kSidingLength + 40) break;
                }
                if (take) {
                    EXPECT_TRUE(pressed);
                    EXPECT_FALSE(GameManager::isGameOver) << GameManager::failReason;
                    EXPECT_GT(d.where(), jn.fork + kSidingLength + 40);
                } else {
                    EXPECT_TRUE(GameManager::isGameOver);
                    d.run(1.5f); // the explosion, then the failure
                    EXPECT_EQ(GameManager::failReason, "Train Crash");
                }
            }
        }
    }
}

} // namespace
} // namespace lp::content
