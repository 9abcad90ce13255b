// Save points and resume: the station placement of a fresh and of a resumed drive (the train at
// its point, every follower continuing from the station's waypoint, the drive time back), a
// saved station the scene has no entry for, the route progress bar, and a drive left at a
// station and taken up again through `locopilot drive` and `locopilot run` with the profile
// that holds its save record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "../drive/ControllerTestScene.h"
#include "content/Route.h"
#include "content/RouteBuilder.h"
#include "drive/Station_Distance_Count.h"
#include "platform/PrefStore.h"
#include "train/LastSave_Station.h"
#include "train/TrainCoach3.h"
#include "train/TrainScript.h"
#include "train/Train_Location.h"

using drive_test::ControllerScene;
using lp::Vec3;

namespace {

// A controller scene with a train (engine and one coach on a straight line of waypoints 4 apart)
// and a station placement of four stations, each a little behind its waypoint.
struct PlacementScene {
    std::unique_ptr<ControllerScene> s;
    LastSave_Station* placement = nullptr;
    TrainScript* engine = nullptr;
    TrainCoach3* coach = nullptr;
    std::vector<lp::GameObject*> points;

    static constexpr int kIndex[] = {1, 101, 201, 301};

    explicit PlacementScene(int savedStop, int savedTimer = -1) {
        s = std::make_unique<ControllerScene>(ControllerScene::Options{.beforeStart = [&] {
            lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, savedStop);
            if (savedTimer >= 0) lp::PlayerPrefs::SetInt(Keys::LAST_SAVE_TIMER, savedTimer);
        }});
        // Created after the controller: they start after it, as in a driving scene.
        TrainScript::SavePoint = -1;
        {
            std::vector<Vec3> line;
            for (int i = 0; i < 400; ++i)
                line.push_back({0, 0, 4.0f * static_cast<float>(i)});
            lp::GameObject* train = s->engine.createObject("Train");
            engine = train->addComponent<TrainScript>();
            engine->Look_Obj = s->engine.createObject("TrainLook"); // a standing engine keeps its facing
            coach = s->engine.createObject("Coach1")->addComponent<TrainCoach3>();
            for (PathFollower* f : std::initializer_list<PathFollower*>{engine, coach}) {
                f->totalTurns = "100";
                f->path = line;
            }
            coach->gameObject().transform().setPosition({0, 0, -24});
            auto comp = std::make_unique<LastSave_Station>();
            for (int k = 0; k < 4; ++k) {
                lp::GameObject* p = s->engine.createObject("Placement" + std::to_string(k));
                p->transform().setPosition({0, 0, 4.0f * static_cast<float>(kIndex[k] - 1) + 0.5f});
                p->transform().setRotation(lp::Quat::euler(0, 15.0f * static_cast<float>(k), 0));
                points.push_back(p);
                comp->Station_POINT.push_back(p);
                comp->MAPPATH_Index.push_back(kIndex[k]);
            }
            comp->Train_OBJ = train;
            placement = static_cast<LastSave_Station*>(
                s->engine.createObject("SavePoints")->addComponent(std::move(comp)));
        }
    }
    lp::Transform& train() const { return engine->gameObject().transform(); }
};

} // namespace

TEST(SavePointPlacement, TrainStandsAtTheSavedStationAndEveryFollowerContinuesThere) {
    struct Case {
        const char* name;
        int saved, timer;
        int station;       // where the train is put
        const char* shown; // the timer label once the scene has started
        bool warned;
    } cases[] = {
        {"fresh drive", 0, 605, 0, "00:00", false},
        {"resume at station 3", 3, 605, 3, "10:05", false},
        {"resume without a saved time", 2, -1, 2, "00:00", false},
        {"saved station the scene has no entry for", 9, 605, 0, "10:05", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementScene p(c.saved, c.timer);
        p.s->step();
        EXPECT_EQ(p.placement->Save_Index, c.saved);
        EXPECT_TRUE(p.s->log.contains("SSSSS :" + std::to_string(c.saved)));
        const lp::Transform& point = p.points[static_cast<size_t>(c.station)]->transform();
        EXPECT_EQ(p.train().position(), point.position());
        EXPECT_NEAR(lp::angle(p.train().rotation(), point.rotation()), 0, 1e-3f);
        EXPECT_EQ(TrainScript::SavePoint, PlacementScene::kIndex[c.station]);
        EXPECT_EQ(p.s->timerLabel->text, c.shown);
        EXPECT_EQ(p.s->log.contains("TTTTT :"), c.saved > 0);
        bool warned = false;
        for (const auto& w : p.s->log.warnings())
            warned = warned || w.find("saved station 9") != std::string::npos;
        EXPECT_EQ(warned, c.warned);

        // Until the save point is taken the followers aim at waypoint 0; about a second after
        // the scene starts every one aims at the station's waypoint.
        p.s->runUntil(0.9);
        EXPECT_LT(p.engine->currentPoint, 5);
        p.s->runUntil(1.1);
        EXPECT_EQ(p.engine->currentPoint, PlacementScene::kIndex[c.station]);
        EXPECT_EQ(p.coach->currentPoint, PlacementScene::kIndex[c.station]);
    }
}

TEST(RouteProgressBar, LeftEdgeEasesTowardsTwiceTheTravelOfTheDistanceDriven) {
    ControllerScene::resetState();
    lp::Engine e;
    Station_Distance_Count::TOTAL_Dist = 50;
    Station_Distance_Count::Current_Dist_KM = 10;
    lp::GameObject* barObj = e.createObject("Bar");
    auto* rect = barObj->addComponent<lp::RectTransform>();
    rect->pivot = {1, 0};
    rect->size = {0, 8};
    auto* bar = e.createObject("Progress")->addComponent<Train_Location>();
    bar->Track_Slider = rect;
    bar->Move_Value = 500;
    e.step(0.1f);
    EXPECT_FLOAT_EQ(bar->Total_KM, 50);
    EXPECT_FLOAT_EQ(bar->Current_Value, 100);
    EXPECT_FLOAT_EQ(bar->TEMP, 200);
    EXPECT_FALSE(bar->Loc);
    EXPECT_FLOAT_EQ(Train_Location::offsetMin(*rect).x, 0) << "the bar stays until the first refresh";

    for (int i = 0; i < 10; ++i)
        e.step(0.1f); // 1.1 s: refreshed
    ASSERT_TRUE(bar->Loc);
    // Each frame a part Δt of the remaining way: after n frames of 0.1 s, 200 × (1 − 0.9^n).
    const float x0 = Train_Location::offsetMin(*rect).x;
    e.step(0.1f);
    const float x1 = Train_Location::offsetMin(*rect).x;
    EXPECT_NEAR(x1, x0 + (-200 - x0) * 0.1f, 1e-3f);
    for (int i = 0; i < 200; ++i)
        e.step(0.1f);
    EXPECT_NEAR(Train_Location::offsetMin(*rect).x, -200, 0.01f);
    // The right edge stays put; the bar has grown to the left, its bottom edge where it was.
    EXPECT_NEAR(rect->position.x + (1 - rect->pivot.x) * rect->size.x, 0, 1e-3f);
    EXPECT_NEAR(rect->size.x, 200, 0.01f);
    EXPECT_NEAR(Train_Location::offsetMin(*rect).y, 0, 1e-4f);

    // A route of no length leaves the bar where it is rather than sending it off to infinity.
    Station_Distance_Count::TOTAL_Dist = 0;
    auto* none = e.createObject("Progress2")->addComponent<Train_Location>();
    none->Move_Value = 500;
    e.step(0.1f);
    EXPECT_EQ(none->Current_Value, 0);
    EXPECT_EQ(none->TEMP, 0);
}

// ---- a drive left at a station and taken up again, through the command line ----

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kContent = LP_CONTENT_DIR;

struct Command {
    int exit = -1;
    std::string out, err;
};

Command locopilot(const std::string& args, const fs::path& dir) {
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    const std::string cmd = "\"" + std::string(LP_LOCOPILOT_EXE) + "\" " + args + " >\"" + out.string() +
                            "\" 2>\"" + err.string() + "\"";
    const int status = std::system(cmd.c_str());
    Command c;
    c.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    c.out = slurp(out);
    c.err = slurp(err);
    return c;
}

} // namespace

TEST(SavePointResume, DriveLeftAtAStationResumesThere) {
    const fs::path dir = fs::temp_directory_path() / ("lp_resume_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path profile = dir / "profile";
    const std::string prof = " --profile \"" + profile.string() + "\"";

    // Level 1 driven for a minute of game time, then left: the last station stop is saved.
    Command first = locopilot("drive --level 1 --autopilot --json --seconds 60" + prof, dir);
    ASSERT_EQ(first.exit, 3) << first.out << first.err;
    const json cut = json::parse(first.out);
    int savedStop = 0, savedTimer = 0, savedAccuracy = 0, firstLeft = 0;
    {
        lp::PrefStore prefs(profile);
        savedStop = prefs.getInt(Keys::SAVE_LAST_STOP);
        savedTimer = prefs.getInt(Keys::LAST_SAVE_TIMER);
        savedAccuracy = prefs.getInt(Keys::SAVE_LAST_Accuracy);
        firstLeft = prefs.getInt(Keys::FIRST_LT);
        EXPECT_EQ(prefs.getInt(Keys::SAVE_LAST_LVL_EXIT), 1);
    }
    ASSERT_GE(savedStop, 1);
    ASSERT_GT(savedTimer, 0);
    EXPECT_LE(savedTimer, cut.at("driveSeconds").get<int>());

    lp::content::Route route;
    std::vector<std::string> errors;
    ASSERT_TRUE(lp::content::loadRoute(kContent, "level1", route, errors));
    const float stationAt = route.stations[static_cast<size_t>(savedStop)].distance;
    const Vec3 stop = lp::content::layTrack(route).at(stationAt);
    const int waypoint = static_cast<int>(std::floor(stationAt / lp::content::kWaypointSpacing)) + 1;

    // The scene started with that profile: the train stands at the saved station, the coaches
    // behind it on their markers, the followers continue from the station's waypoint, and the
    // branch flags, the accuracy and the drive time are those of the save.
    const fs::path trace = dir / "trace.jsonl";
    Command run = locopilot("run level1 --seconds 2" + prof + " --trace \"" + trace.string() +
                                "\" --watch 'pos:Train,pos:Coach1,pos:CoachMark1,pos:Coach2,pos:CoachMark2,"
                                "TrainScript.SavePoint,GameManager.isFirstLeftTurn,GameManager.accuracy,"
                                "text:TimerLbl,active:Coach3'",
                            dir);
    ASSERT_EQ(run.exit, 0) << run.err;
    std::vector<json> frames;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) frames.push_back(json::parse(line));
    ASSERT_GT(frames.size(), 100u);
    const json& f = frames.back();
    auto vec = [](const json& a) { return Vec3{a[0].get<float>(), a[1].get<float>(), a[2].get<float>()}; };
    EXPECT_LT(lp::distance(vec(f.at("pos:Train")), stop), 0.01f);
    for (const char* c : {"1", "2"})
        EXPECT_LT(lp::distance(vec(f.at(std::string("pos:Coach") + c)),
                               vec(f.at(std::string("pos:CoachMark") + c))),
                  0.01f)
            << "coach " << c;
    EXPECT_FALSE(f.at("active:Coach3")) << "the first-run train has two coaches";
    EXPECT_EQ(f.at("TrainScript.SavePoint"), waypoint);
    EXPECT_EQ(f.at("GameManager.isFirstLeftTurn"), firstLeft == 1);
    EXPECT_EQ(f.at("GameManager.accuracy"), savedAccuracy);
    EXPECT_EQ(f.at("text:TimerLbl"), GamePlayManager::formatDriveTime(savedTimer));

    // Driven on from there, the route completes: only the stops after the saved station are
    // left (and the stand at the saved one), and the drive time runs on from the saved time.
    Command rest = locopilot("drive --level 1 --autopilot --json" + prof, dir);
    ASSERT_EQ(rest.exit, 0) << rest.out << rest.err;
    const json done = json::parse(rest.out);
    EXPECT_EQ(done.at("result"), "completed");
    EXPECT_GE(done.at("accuracy").get<int>(), 95);
    EXPECT_EQ(done.at("stops").get<int>(), static_cast<int>(route.stations.size()) - 1 - savedStop + 1);
    EXPECT_GT(done.at("driveSeconds").get<int>(), savedTimer);
    {
        lp::PrefStore prefs(profile);
        EXPECT_EQ(prefs.getInt(Keys::SAVE_LAST_STOP), 0) << "a completed route leaves nothing to resume";
    }
    fs::remove_all(dir);
}
