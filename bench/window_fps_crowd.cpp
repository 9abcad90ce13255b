// Frames per second of the game window with the crowds drawn, 1280×720 off-screen with the
// software renderer on two threads (LP_NUM_THREADS=2). Each iteration is one whole frame: input,
// engine step (every figure's script), 3D scene with the figures, interface, and waiting for the
// drawing to finish (as in the game's loop, the step is taken while the frame before is still
// being filled in). Counters: "fps", "cpu_ms" (CPU time of all threads a frame), "figures" (people and
// vehicles drawn in the last frame, on screen or near it), "figures_in_scene" (all of the level's), "draws"
// (draw calls) and "triangles".
//
// - BM_WindowFrameWithCrowd: level 0 taken up at DADAR, its busiest platform at rush hour, the
//   train standing at the platform with the driver looking out along it (docs/crowd.png). With
//   argument 0 the same frame is drawn with the crowds and traffic switched off, for their cost.
// - BM_FramePasses: the same frame with the drawing finished after every pass, its time split
//   into counters per pass ("view", "prepare", "crowd", "world" (track, lineside and the
//   scene's objects), "ground", "sky", "transparent", "world texts", "interface"; ms), and the
//   processor time the software renderer's own threads spent on each ("threads world", ...; ms,
//   both threads together: where the pixels' time goes). The splits cost time of their own:
//   the parts add up to more than a frame.
// - BM_BusiestView/N: level N's busiest view. The built-in driver drives the whole level once,
//   a frame drawn every two seconds of the drive; the frame with the most triangles (then draw
//   calls) is the one measured, the drive driven again to it and held there (time stands still,
//   the scripts still run). "km" says where along the route it is.
//
//   build/window_fps_crowd --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/LevelStart.h"
#include "app/window/GameWindow.h"
#include "app/window/Window.h"
#include "game/Autopilot.h"
#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture {
    std::unique_ptr<lp::app::GameSession> session;
    lp::window::GameWindow window;
    std::string error;
    bool ok = false;
    size_t figuresInScene = 0;
    std::vector<lp::GameObject*> crowds; // the "Crowd" and "Traffic" objects
    int shown = -1;                      // the level now loaded for BM_BusiestView, -1: DADAR
    double t = 0;
    std::map<int, int64_t> busiestFrame; // per level, once found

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
        window.attach(session->engine, session->input.get());
        ok = showDadar();
    }

    // A driver past the first drive's lessons, starting level `level` afresh or at its station
    // number `stop` (0: its first).
    bool start(int level, int stop) {
        lp::PlayerPrefs::SetInt("First_Tutorial", 100);
        lp::PlayerPrefs::SetInt("First_Tutorial_START_TIME", 100);
        lp::PlayerPrefs::SetInt("SAVE_LAST_STOP", stop);
        lp::PlayerPrefs::SetInt("SAVE_LAST_LVL_EXIT", level);
        lp::PlayerPrefs::SetInt("SAVE_LAST_Accuracy", 100);
        int n = lp::app::beginLevelDrive(level, lp::app::defaultContentRoot());
        session->engine.setTimeScale(1);
        if (!session->engine.loadSceneNow("level" + std::to_string(n), &error)) return false;
        crowds.clear();
        for (lp::GameObject* o : session->engine.currentScene()->roots())
            if (o->name() == "Crowd" || o->name() == "Traffic") crowds.push_back(o);
        return true;
    }

    bool showDadar() {
        // Level 0 saved at its second station, DADAR; past the start signal, the driver looking
        // out of the cab along the platform (as in docs/crowd.png).
        if (!start(0, 1)) return false;
        for (int i = 0; i < 60 * 6; ++i) {
            if (i == 60 * 5 + 30) session->input->drag("LookPad", 300, 60);
            session->engine.step(1.0f / 60);
        }
        figuresInScene = lp::game::readView(lp::game::ViewParts::DriveAndScenery).scenery.figures.size();
        shown = -1;
        return true;
    }

    // One frame as the game's loop has it: the next step is taken while the last frame's
    // pixels are filled, then that frame is shown and this one drawn.
    bool pending = false;
    void frame() {
        window.pollEvents();
        session->engine.step(1.0f / 60);
        t += 1.0 / 60;
        if (pending) window.prepare(t);
        settle();
        window.render(t);
        pending = true;
    }
    // The frame drawn last, finished and shown.
    void settle() {
        if (!pending) return;
        window.present();
        window.finish();
        pending = false;
    }

    // Level `level`'s busiest view (see the top of the file); false when the level is missing.
    bool showBusiest(int level, double& km) {
        constexpr int kSampleEvery = 120, kMaxFrames = 60 * 60 * 20;
        auto drive = [&](int64_t until, auto&& sample) {
            lp::game::Autopilot pilot(session->engine, *session->input);
            for (int64_t f = 1; f <= until; ++f) {
                pilot.beforeFrame();
                session->engine.step(1.0f / 60);
                if (!sample(f)) return f;
            }
            return until;
        };
        if (!start(level, 0)) return false;
        int64_t& best = busiestFrame[level];
        int64_t bestTris = -1;
        int bestDraws = -1;
        if (!best) drive(kMaxFrames, [&](int64_t f) {
            const lp::game::View v = lp::game::readView();
            if (v.drive.ended) return false;
            if (f % kSampleEvery) return true;
            window.render(t);
            window.finish();
            const auto& s = window.sceneStats();
            const int draws = s.drawCalls + window.uiDrawCalls();
            if (s.triangles > bestTris || (s.triangles == bestTris && draws > bestDraws))
                best = f, bestTris = s.triangles, bestDraws = draws;
            return true;
        });
        if (!start(level, 0)) return false;
        drive(best, [](int64_t) { return true; });
        session->engine.setTimeScale(0);
        const lp::game::View v = lp::game::readView(lp::game::ViewParts::DriveAndScenery);
        km = v.drive.distanceKm;
        figuresInScene = v.scenery.figures.size();
        shown = level;
        return true;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// CPU seconds the whole process (every thread, the renderer's among them) has used so far.
double processCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// "cpu_ms": CPU time of all threads a frame, steadier than the wall time on a busy machine.
void report(benchmark::State& state, Fixture& f, double cpuSeconds) {
    state.counters["cpu_ms"] = cpuSeconds * 1e3 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["figures"] = f.window.sceneStats().figuresDrawn;
    state.counters["figures_in_scene"] = static_cast<double>(f.figuresInScene);
    state.counters["draws"] = f.window.sceneStats().drawCalls + f.window.uiDrawCalls();
    state.counters["triangles"] = static_cast<double>(f.window.sceneStats().triangles);
}

bool atDadar(benchmark::State& state, Fixture& f) {
    if (!f.ok || (f.shown != -1 && !f.showDadar())) {
        state.SkipWithError(("no window: " + f.error).c_str());
        return false;
    }
    return true;
}

void BM_WindowFrameWithCrowd(benchmark::State& state) {
    Fixture& f = fixture();
    if (!atDadar(state, f)) return;
    // Argument 1: the crowds and the traffic as the level has them; 0: switched off, the same
    // frame without them, to tell their cost from the rest.
    for (lp::GameObject* o : f.crowds)
        o->setActive(state.range(0) != 0);
    const double cpu = processCpu();
    for (auto _ : state)
        f.frame();
    f.settle();
    const double used = processCpu() - cpu;
    for (lp::GameObject* o : f.crowds)
        o->setActive(true);
    report(state, f, used);
}
BENCHMARK(BM_WindowFrameWithCrowd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Milliseconds of processor time the software renderer's own threads ("llvmpipe-N") have used
// so far: the share of a pass that is filling pixels, as against this thread's handing over.
double rendererThreadsCpu() {
    double total = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(e.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe", 0) != 0) continue;
        // A thread's own processor clock, by its id (as the kernel numbers such clocks).
        const pid_t tid = static_cast<pid_t>(std::stol(e.path().filename().string()));
        const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6);
        timespec ts{};
        if (clock_gettime(clock, &ts) == 0)
            total += static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
    }
    return total;
}

void BM_FramePasses(benchmark::State& state) {
    Fixture& f = fixture();
    if (!atDadar(state, f)) return;
    std::map<std::string, double> spent;
    Clock::time_point last;
    double lastThreads = 0;
    f.window.setPassHook([&](const char* pass) {
        f.window.finish();
        Clock::time_point now = Clock::now();
        spent[pass] += std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        const double threads = rendererThreadsCpu();
        spent[std::string("threads ") + pass] += threads - lastThreads;
        lastThreads = threads;
    });
    for (auto _ : state) {
        f.window.pollEvents();
        f.session->engine.step(1.0f / 60);
        f.t += 1.0 / 60;
        last = Clock::now();
        lastThreads = rendererThreadsCpu();
        f.window.render(f.t);
        f.window.present();
        f.window.finish();
    }
    f.window.setPassHook(nullptr);
    for (const auto& [pass, ms] : spent)
        state.counters[pass] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FramePasses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BusiestView(benchmark::State& state) {
    Fixture& f = fixture();
    const int level = static_cast<int>(state.range(0));
    static std::map<int, double> kmOf;
    if (!f.ok) {
        state.SkipWithError(("no window: " + f.error).c_str());
        return;
    }
    if (!std::filesystem::exists(lp::app::defaultContentRoot() / "routes" /
                                 ("level" + std::to_string(level) + ".json"))) {
        state.SkipWithError("no such level");
        return;
    }
    if (f.shown != level && !f.showBusiest(level, kmOf[level])) {
        state.SkipWithError(("cannot drive the level: " + f.error).c_str());
        return;
    }
    const double cpu = processCpu();
    for (auto _ : state)
        f.frame();
    f.settle();
    report(state, f, processCpu() - cpu);
    state.counters["km"] = kmOf[level];
}
BENCHMARK(BM_BusiestView)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of the frame before drawing: the engine step (the figures' scripts among the rest)
// and the view the window draws from, with the figures listed.
void BM_StepAndViewWithCrowd(benchmark::State& state) {
    Fixture& f = fixture();
    if (!atDadar(state, f)) return;
    for (lp::GameObject* o : f.crowds)
        o->setActive(state.range(0) != 0);
    for (auto _ : state) {
        f.session->engine.step(1.0f / 60);
        benchmark::DoNotOptimize(lp::game::readView(lp::game::ViewParts::DriveAndScenery));
    }
    for (lp::GameObject* o : f.crowds)
        o->setActive(true);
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
