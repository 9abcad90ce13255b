// A whole drive of level 0 by the built-in driver, headless, from an empty (in-memory) profile:
//   BM_AutopilotDrive          the drive as `locopilot drive --level 0 --autopilot` runs it (session,
//                              route build, first-run values, fuel, every frame to the final stop);
//                              counter frames_per_s = frames simulated per second of wall time
//   BM_AutopilotDriveFrames    the frames alone (the scene built beforehand)
//   BM_AutopilotDrivePeakMemory one drive in a fresh process (this program run again with
//                              --drive-child): its peak resident set (VmHWM) and ru_maxrss, in MB
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/DriveCommand.h"
#include "app/GameSetup.h"
#include "drive/GeneralFunctions.h"
#include "game/Autopilot.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;

// Times a complete level 0 drive in three ways: whole, frames only, and as the peak memory of a
// separate process. The whole drive and the child process both go through driveOnce, while the
// frames-only run builds its own session and scene with the clock stopped. The memory run starts
// this same executable again with --drive-child; main answers that flag by driving once, printing
// a figure in kB and returning an exit code the parent checks.
constexpr int kLevel = 0;

bool haveRoute() {
    return fs::is_regular_file(lp::app::defaultContentRoot() / "routes" /
                               ("level" + std::to_string(kLevel) + ".json"));
}

// The command's text goes into local streams and is dropped, which keeps stdout free for the one
// number the child process prints.
lp::app::DriveResult driveOnce() {
    lp::app::DriveOptions o;
    o.level = kLevel;
    o.session.memoryProfile = true;
    std::ostringstream out, err;
    return lp::app::runDrive(o, out, err);
}

void BM_AutopilotDrive(benchmark::State& state) {
    lp::log::setQuiet(true);
    if (!haveRoute()) {
        state.SkipWithError("no route file for level 0");
        return;
    }
    int64_t frames = 0;
    std::string result;
    for (auto _ : state) {
        lp::app::DriveResult r = driveOnce();
        frames += r.frames;
        result = r.result;
        benchmark::DoNotOptimize(r.coinsAfter);
    }
    // A drive that ended early would give a figure for a shorter run, so the benchmark is marked
    // as failed instead.
    if (result != "completed") state.SkipWithError(("the drive ended " + result).c_str());
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // kAvgIterations divides the sum by the number of drives: two drives of 30,000 frames each
    // would show 30,000.
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutopilotDrive)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AutopilotDriveFrames(benchmark::State& state) {
    lp::log::setQuiet(true);
    if (!haveRoute()) {
        state.SkipWithError("no route file for level 0");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lp::app::SessionOptions so;
        so.memoryProfile = true;
        std::string error;
        auto session = lp::app::makeSession(so, &error);
        // Written after the session opens its empty profile and before the scene loads, so that
        // objects waking in loadSceneNow already find the chosen train and its values.
        lp::PlayerPrefs::SetInt(Keys::TRAIN_REPAIR, 1);
        lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
        lp::PlayerPrefs::SetInt(Keys::trainSpeed(1), 100);
        lp::PlayerPrefs::SetInt(Keys::trainControl(1), 6);
        lp::PlayerPrefs::SetInt(Keys::trainBrake(1), 5);
        lp::PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, 3630);
        // These are static and outlive a session, so what the previous iteration's drive left in
        // them must be cleared before the next load.
        GameManager::isGameOver = false;
        GameManager::isTrainStop = false;
        GameManager::speed = 0;
        GameManager::levelNo = kLevel;
        lp::PlayerPrefs::SetInt(Keys::CURRENT_SELECTED_LEVEL, kLevel);
        // The null test has to come first; either failure leaves its reason in error.
        if (!session || !session->engine.loadSceneNow("level0", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        lp::game::Autopilot pilot(session->engine, *session->input);
        state.ResumeTiming();
        int64_t n = 0;
        // The cap is 3600 * 60 = 216,000 steps, one simulated hour at 60 frames a second, so a
        // drive that never settles still ends.
        for (; n < 3600 * 60; ++n) {
            pilot.beforeFrame();
            session->engine.step(1.0f / 60);
            if (GeneralFunctions::instance && GeneralFunctions::instance->driveSettled()) break;
        }
        frames += n;
        state.PauseTiming();
        // Shutting down and freeing the session happen off the clock, leaving only the frames in
        // the measured time.
        session->engine.quit();
        session.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutopilotDriveFrames)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// VmHWM of this process in kB, 0 when unknown.
long peakResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // rfind with position 0 is a prefix test. The + 6 steps over "VmHWM:", and strtol then skips
    // the blanks and stops at the unit after the digits.
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void BM_AutopilotDrivePeakMemory(benchmark::State& state) {
    if (!haveRoute()) {
        state.SkipWithError("no route file for level 0");
        return;
    }
    double hwmMb = 0, maxrssMb = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        // A fresh process is needed because a peak never goes down: drives run earlier in this
        // process would show in its own figure.
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl("/proc/self/exe", "autopilot_drive", "--drive-child", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent, and 127 makes the parent report a failure.
            _exit(127);
        }
        // The parent must close its copy of the write end, or the read loop below would never see
        // end of file.
        close(fds[1]);
        std::string text;
        char buf[256];
        ssize_t n;
        // The pipe is drained before waiting, so the child cannot block on a full pipe while the
        // parent waits for it.
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        struct rusage ru {};
        wait4(pid, &status, 0, &ru);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError(("the drive in the child failed: " + text).c_str());
            return;
        }
        // Both figures are in kB on Linux, hence the division by 1024: 204,800 kB becomes 200 MB.
        // Each iteration overwrites them, so the counters show the last child.
        hwmMb = std::strtod(text.c_str(), nullptr) / 1024.0;
        maxrssMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    }
    state.counters["VmHWM_MB"] = hwmMb;
    state.counters["maxrss_MB"] = maxrssMb;
}
BENCHMARK(BM_AutopilotDrivePeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Tested before benchmark::Initialize, since the library does not know this flag and
    // ReportUnrecognizedArguments would end the child with an error.
    if (argc > 1 && std::strcmp(argv[1], "--drive-child") == 0) {
        lp::log::setQuiet(true);
        lp::app::DriveResult r = driveOnce();
        std::printf("%ld\n", peakResidentKb());
        return r.result == "completed" ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
