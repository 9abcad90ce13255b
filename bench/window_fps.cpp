// Frames per second of the game window drawing the driving fixture (or level 0) at 1280×720,
// off-screen (SDL_VIDEODRIVER=offscreen) with the software renderer on two threads
// (LP_NUM_THREADS=2). Each iteration is one whole frame: input, engine step, 3D scene,
// interface, and waiting for the drawing to finish. The "fps" counter is the figure.
// BM_OffscreenWindowFrames runs 2,000 frames in one go, as the tests, the screenshots and
// players without a display run the window, and reports "ms/frame", the resident size now
// ("rss_MB") and the process's peak so far ("peak_MB"): frames must not pile up in the driver.
//
//   build/window_fps --benchmark_min_time=5
//   build/window_fps --benchmark_filter=Offscreen --benchmark_repetitions=3
//
// `window_fps --screenshot FILE --frames N [--input FILE] [--scene ...]` makes a screenshot
// through the game's window command (the same options as `locopilot`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/LevelStart.h"
#include "app/window/GameWindow.h"
#include "app/window/Window.h"
#include "platform/Engine.h"
#include "platform/Input.h"

namespace {

// A line of /proc/self/status ("VmRSS", "VmHWM") in megabytes, or 0.
double statusMb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024.0;
    return 0;
}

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
        lp::app::beginLevelDrive(0, lp::app::defaultContentRoot());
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

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_WindowFrame(benchmark::State& state) {
    Fixture& f = fixture();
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

void BM_OffscreenWindowFrames(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError(("no window: " + f.error).c_str());
        return;
    }
    const int64_t frames = state.range(0);
    static double t = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < frames; ++i) {
            f.window.pollEvents();
            f.session->engine.step(1.0f / 60);
            t += 1.0 / 60;
            f.window.render(t);
            f.window.present();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms/frame"] = 1000.0 * seconds / static_cast<double>(state.iterations() * frames);
    state.counters["rss_MB"] = statusMb("VmRSS");
    state.counters["peak_MB"] = statusMb("VmHWM");
}
BENCHMARK(BM_OffscreenWindowFrames)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
