// The game window off screen as the tests, the screenshots and players without a display run
// it (SDL_VIDEODRIVER=offscreen, the software renderer on two threads): the cost of one frame
// (input, engine step, 3D scene, interface, present) and the resident size after 2,000 frames
// of level 0 with the train running. Counters: "ms/frame" (per frame of the iteration),
// "rss_MB" (resident now) and "peak_MB" (the process's peak so far).
//
//   build/window_memory --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/GameSetup.h"
#include "app/LevelStart.h"
#include "app/window/GameWindow.h"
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
        session = lp::app::makeSession(o, &error);
        if (!session) return;
        lp::window::WindowConfig c;
        c.audio = false;
        c.resizable = false;
        c.vsync = false;
        if (!window.open(c, error)) return;
        lp::app::beginLevelDrive(0, lp::app::defaultContentRoot());
        if (!session->engine.loadSceneNow("level0", &error)) return;
        window.attach(session->engine, session->input.get());
        ok = true;
    }
};

void BM_OffscreenWindowFrames(benchmark::State& state) {
    static Fixture f;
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
            // The lever forward once the start signal is green, as a player would.
            if (i == 60 * 6) f.session->input->slider("Lever", 60);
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
