// Frames per second of the game window drawing the driving fixture (or level 0) at 1280×720,
// off-screen (SDL_VIDEODRIVER=offscreen) with the software renderer on two threads
// (LP_NUM_THREADS=2). Each iteration is one whole frame: input, engine step, 3D scene,
// interface, and waiting for the drawing to finish. The "fps" counter is the figure.
//
//   build/window_fps --benchmark_min_time=5
//
// `window_fps --screenshot FILE --frames N [--input FILE] [--scene ...]` makes a screenshot
// through the game's window command (the same options as `locopilot`).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/window/GameWindow.h"
#include "app/window/Window.h"
#include "platform/Engine.h"
#include "platform/Input.h"

namespace {

struct Fixture {
    std::unique_ptr<lp::app::GameSession> session;
    lp::window::GameWindow window;
    std::string error;
    bool ok = false;

    Fixture() {
        lp::app::SessionOptions o;
        o.memoryProfile = true;
        o.sceneFiles.push_back(std::string(LP_TEST_FIXTURES) + "/scenes/fixture_drive.json");
        session = lp::app::makeSession(o, &error);
        if (!session) return;
        lp::window::WindowConfig c;
        c.vsync = false;
        c.audio = false;
        c.resizable = false;
        if (!window.open(c, error)) return;
        std::string e1;
        if (!session->engine.loadSceneNow("level0", &e1) &&
            !session->engine.loadSceneNow("fixture_drive", &error))
            return;
        window.attach(session->engine, session->input.get());
        // Past the start signal, with the lever forward so the train is running.
        for (int i = 0; i < 60 * 6; ++i) {
            if (i == 60 * 5 + 30) session->input->slider("Lever", 60);
            session->engine.step(1.0f / 60);
        }
        ok = true;
    }
};

void BM_WindowFrame(benchmark::State& state) {
    static Fixture f;
    if (!f.ok) {
        state.SkipWithError(("no window: " + f.error).c_str());
        return;
    }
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
    state.counters["draws"] = f.window.sceneStats().drawCalls + f.window.uiDrawCalls();
    state.counters["triangles"] = static_cast<double>(f.window.sceneStats().triangles);
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args)
        if (a == "--screenshot") return lp::window::windowCommand(args, std::cout, std::cerr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
