// Cost of one frame of a small driving scene: the drive controller with its lever, labels,
// banner, icon and cameras (start signal given, timer and speed watch running), and a train
// of nine followers — the engine and eight coaches' worth — each on its own set of eight
// parallel waypoint lists, running at speed 80 along a route with three junctions.
#include <benchmark/benchmark.h>

#include <vector>

#include "drive/GamePlayManager.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "train/TrainScript.h"

namespace {

// Builds a small driving scene once per run and times single engine steps of it. DriveScene's
// constructor clears the static game state, wires the controller to its widgets, gives each
// follower its own waypoint lists, and then steps the engine until the train is moving at 80.
// BM_DriveFrame steps that scene and, shortly before the lists run out, rewinds the followers with
// the clock stopped, so the timed frames stay in the same steady running state.
constexpr int kFollowers = 9;
constexpr int kWaypoints = 4000;
constexpr float kSpacing = 5.0f; // scene units between waypoints
constexpr float kStep = 1.0f / 60;

// Points run straight along z while x follows a sawtooth that starts again every 50 points. With x
// = 0 and bend = 2, point 49 is at x 9.8, z 245, and point 50 is back at x 0, z 250.
std::vector<lp::Vec3> line(float x, float bend) {
    std::vector<lp::Vec3> v;
    v.reserve(kWaypoints);
    for (int i = 0; i < kWaypoints; ++i) {
        const float z = static_cast<float>(i) * kSpacing;
        v.push_back({x + bend * static_cast<float>(i % 50) * 0.1f, 0, z});
    }
    return v;
}

struct DriveScene {
    lp::Engine engine;
    GamePlayManager* gpm = nullptr;
    std::vector<TrainScript*> followers;

    DriveScene() {
        lp::log::setQuiet(true);
        // Preferences and GameManager are static and shared by the repetitions in one process, so
        // both are cleared before this scene writes its own values.
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::registerEngineTypes();
        lp::registerGameTypes();
        lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
        lp::PlayerPrefs::SetInt(Keys::trainControl(1), 8);
        lp::PlayerPrefs::SetInt(Keys::trainSpeed(1), 120);
        lp::PlayerPrefs::SetInt(Keys::First_Tutorial, 100);

        auto* all = engine.createObject("AllScripts");
        gpm = all->addComponent<GamePlayManager>();
        auto* lever = engine.createObject("SpeedSlider")->addComponent<lp::Slider>();
        lever->maxValue = 120;
        // Ties the lever to the controller: the later setValue(80) is meant to reach
        // trainSpeedslider on AllScripts as a player's move would.
        lever->onValueChanged.push_back(lp::Binding{all, "trainSpeedslider", {}});
        gpm->speedUpSlider = lever;
        gpm->speedLabel = engine.createObject("SpeedLbl")->addComponent<lp::Label>();
        gpm->timerLbl = engine.createObject("TimerLbl")->addComponent<lp::Label>();
        gpm->messageDisplayObject = engine.createObject("MessageDisplay");
        gpm->waitingObject = engine.createObject("Waiting");
        gpm->continuePanel = engine.createObject("ContinuePanel");
        gpm->signalImg = engine.createObject("SignalImg")->addComponent<lp::Image>();
        gpm->signalSprite = {"red", "", "green"};
        gpm->All_Camera_Obj = engine.createObject("AllCameras");
        for (int i = 0; i < 3; ++i)
            gpm->cameraObject.push_back(
                engine.createObject("Station" + std::to_string(i))->addComponent<lp::Camera>());

        auto* look = engine.createObject("Look");
        for (int f = 0; f < kFollowers; ++f) {
            auto* o = engine.createObject(f == 0 ? "Engine_New" : "Coach");
            auto* sound = o->addComponent<lp::AudioSource>();
            sound->loop = true;
            auto* ts = o->addComponent<TrainScript>();
            ts->trainSound = sound;
            ts->Look_Obj = look;
            ts->totalTurns = "1L2R3R";
            // Followers lie 0.01 apart in x, from 0 to 0.08. Each holds eight separate lists of
            // 4,000 points, 288,000 points in all, so no follower reads another's list.
            const float x = static_cast<float>(f) * 0.01f;
            ts->path = line(x, 0);
            ts->firstLeftPath = line(x, -1);
            ts->firstRightPath = line(x, 1);
            ts->secondRightPath = line(x, 2);
            ts->secondLeftPath = line(x, -2);
            ts->thirdLeftPath = line(x, -3);
            ts->thirdRightPath = line(x, 3);
            ts->fourthRightPath = line(x, 4);
            followers.push_back(ts);
        }
        // Past the start signal, with the lever at 80 and the speed there.
        for (int i = 0; i < 60 * 6; ++i)
            engine.step(kStep);
        lever->setValue(80);
        // The loop has no frame limit. It relies on the controller bringing the speed up to 80,
        // which lies below the 120 set for both the train and the lever.
        while (GameManager::speed < 80)
            engine.step(kStep);
        GameManager::isFirstLeftTurn = true; // on the second stage of the route
    }

    // True from point 3,981 on, which leaves a margin before the end of the lists. The first
    // follower speaks for all, as they start together and are rewound together.
    bool nearEnd() const { return followers.front()->currentPoint > kWaypoints - 20; }
    // Index and position go back together; resetting only one would leave a follower far from the
    // waypoint it is heading for.
    void rewind() {
        for (TrainScript* ts : followers) {
            ts->currentPoint = 0;
            ts->transform().setPosition({});
        }
    }
};

void BM_DriveFrame(benchmark::State& state) {
    DriveScene scene;
    for (auto _ : state) {
        scene.engine.step(kStep);
        // The check sits inside the timed loop but costs one comparison; only the rewind is taken
        // off the clock.
        if (scene.nearEnd()) {
            state.PauseTiming();
            scene.rewind();
            state.ResumeTiming();
        }
    }
    state.counters["followers"] = kFollowers;
}
// Each repetition calls the function again and so builds a new scene; only the aggregates over the
// nine are printed.
BENCHMARK(BM_DriveFrame)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
