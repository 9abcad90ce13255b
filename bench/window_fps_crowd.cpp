// Frames per second of the game window with the crowds drawn: level 0 taken up at DADAR, its
// busiest platform at rush hour, the train standing at the platform with the driver looking
// out along it (docs/crowd.png), 1280×720 off-screen with the software renderer on two threads
// (LP_NUM_THREADS=2). Each iteration is one whole frame: input, engine step (every figure's script), 3D scene
// with the figures, interface, and waiting for the drawing to finish. Counters: "fps", "figures" (people and
// vehicles drawn in the last frame, on screen or near it), "figures_in_scene" (all of the level's), draw
// calls and triangles. With argument 0 the same frame is drawn with the crowds and traffic switched off, for
// their cost.
//
//   build-bench/window_fps_crowd --benchmark_min_time=5 --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/LevelStart.h"
#include "app/window/GameWindow.h"
#include "app/window/Window.h"
#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"

namespace {

struct Fixture {
    std::unique_ptr<lp::app::GameSession> session;
    lp::window::GameWindow window;
    std::string error;
    bool ok = false;
    size_t figuresInScene = 0;
    std::vector<lp::GameObject*> crowds; // the "Crowd" and "Traffic" objects

    Fixture() {
        lp::app::SessionOptions o;
        o.memoryProfile = true;
        session = lp::app::makeSession(o, &error);
        if (!session) return;
        lp::window::WindowConfig c;
        c.vsync = false;
        c.audio = false;
        c.resizable = false;
        if (!window.open(c, error)) return;
        int level = lp::app::beginLevelDrive(0, lp::app::defaultContentRoot());
        // A driver past the first drive's lessons, with a drive of level 0 saved at its second
        // station, DADAR.
        lp::PlayerPrefs::SetInt("First_Tutorial", 100);
        lp::PlayerPrefs::SetInt("First_Tutorial_START_TIME", 100);
        lp::PlayerPrefs::SetInt("SAVE_LAST_STOP", 1);
        lp::PlayerPrefs::SetInt("SAVE_LAST_LVL_EXIT", 0);
        lp::PlayerPrefs::SetInt("SAVE_LAST_Accuracy", 100);
        if (!session->engine.loadSceneNow("level" + std::to_string(level), &error)) return;
        window.attach(session->engine, session->input.get());
        // Past the start signal, the driver looking out of the cab along the platform (as in
        // docs/crowd.png).
        for (int i = 0; i < 60 * 6; ++i) {
            if (i == 60 * 5 + 30) session->input->drag("LookPad", 300, 60);
            session->engine.step(1.0f / 60);
        }
        figuresInScene = lp::game::readView(lp::game::ViewParts::DriveAndScenery).scenery.figures.size();
        for (lp::GameObject* o : session->engine.currentScene()->roots())
            if (o->name() == "Crowd" || o->name() == "Traffic") crowds.push_back(o);
        ok = true;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_WindowFrameWithCrowd(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError(("no window: " + f.error).c_str());
        return;
    }
    // Argument 1: the crowds and the traffic as the level has them; 0: switched off, the same
    // frame without them, to tell their cost from the rest.
    for (lp::GameObject* o : f.crowds)
        o->setActive(state.range(0) != 0);
    double t = 0;
    for (auto _ : state) {
        f.window.pollEvents();
        f.session->engine.step(1.0f / 60);
        t += 1.0 / 60;
        f.window.render(t);
        f.window.present();
        f.window.finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["figures"] = f.window.sceneStats().figuresDrawn;
    state.counters["figures_in_scene"] = static_cast<double>(f.figuresInScene);
    state.counters["draws"] = f.window.sceneStats().drawCalls + f.window.uiDrawCalls();
    state.counters["triangles"] = static_cast<double>(f.window.sceneStats().triangles);
}
BENCHMARK(BM_WindowFrameWithCrowd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of the frame before drawing: the engine step (the figures' scripts among the rest)
// and the view the window draws from, with the figures listed.
void BM_StepAndViewWithCrowd(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError(("no window: " + f.error).c_str());
        return;
    }
    for (lp::GameObject* o : f.crowds)
        o->setActive(state.range(0) != 0);
    for (auto _ : state) {
        f.session->engine.step(1.0f / 60);
        benchmark::DoNotOptimize(lp::game::readView(lp::game::ViewParts::DriveAndScenery));
    }
}
BENCHMARK(BM_StepAndViewWithCrowd)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
