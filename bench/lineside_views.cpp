// The world along a level's line as the driver sees it from the cab: the window's scene figures
// (draw calls and triangles of the 3D scene) at views every `--step` km, the busiest of them,
// and screenshots at chosen kilometre posts.
//
//   build/lineside_views --level 1                       (sweep: every view, then the busiest)
//   build/lineside_views --level 0 --km 113.3 --shot ghat.png [--behind 60] [--size 1280x720]
//
// The train is set down on its line at the post (the drive is not stepped after that), so
// any place of a route can be looked at without driving there.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/LevelStart.h"
#include "app/window/GameWindow.h"
#include "app/window/Lineside.h"
#include "app/window/Window.h"
#include "content/RouteInfo.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"

namespace {

struct Args {
    int level = 0;
    std::vector<double> kms;
    std::vector<std::string> shots;
    double step = 0.5;
    float behind = 0; // the camera this far back along the line (scene units)
    int width = 1280, height = 720;
    int repeat = 0; // frames drawn again at each post, timed
};

// Processor time of the whole process (every thread, the renderer's among them), in ms.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    Args a;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--level")
            a.level = std::atoi(v.c_str());
        else if (k == "--km")
            a.kms.push_back(std::atof(v.c_str()));
        else if (k == "--shot")
            a.shots.push_back(v);
        else if (k == "--step")
            a.step = std::max(0.05, std::atof(v.c_str()));
        else if (k == "--behind")
            a.behind = static_cast<float>(std::atof(v.c_str()));
        else if (k == "--repeat")
            a.repeat = std::max(0, std::atoi(v.c_str()));
        else if (k == "--size")
            std::sscanf(v.c_str(), "%dx%d", &a.width, &a.height);
        else {
            std::cerr << "lineside_views: unknown option " << k << "\n";
            return 2;
        }
    }
    lp::app::SessionOptions o;
    o.memoryProfile = true;
    std::string error;
    auto session = lp::app::makeSession(o, &error);
    if (!session) {
        std::cerr << error << "\n";
        return 1;
    }
    lp::window::GameWindow window;
    lp::window::WindowConfig c;
    c.vsync = false;
    c.audio = false;
    c.resizable = false;
    c.width = a.width;
    c.height = a.height;
    if (!window.open(c, error)) {
        std::cerr << "no window: " << error << "\n";
        return 1;
    }
    lp::PlayerPrefs::SetInt("First_Tutorial", 100); // no welcome panel over the view
    const int level = lp::app::beginLevelDrive(a.level, lp::app::defaultContentRoot());
    if (!session->engine.loadSceneNow("level" + std::to_string(level), &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    window.attach(session->engine, session->input.get());
    // Past the start signal: the cab camera has taken over.
    for (int i = 0; i < 60 * 6; ++i)
        session->engine.step(1.0f / 60);
    const RouteInfo* info = RouteInfo::find();
    lp::GameObject* train = session->engine.find("Train");
    if (!info || !train || info->pathPoints.size() < 2 || info->stationKm.empty()) {
        std::cerr << "the scene has no route line\n";
        return 1;
    }
    auto place = [&](double km) {
        const float d = static_cast<float>((km - info->stationKm.front()) * info->scale);
        lp::window::LineFrame f = lp::window::frameAt(info->pathPoints, info->waypointSpacing, d - a.behind);
        train->transform().setPosition(f.pos);
        train->transform().setRotation(lp::Quat::lookRotation(f.dir));
        window.render(0);
        window.present();
        window.finish();
    };
    if (!a.kms.empty()) {
        for (size_t i = 0; i < a.kms.size(); ++i) {
            place(a.kms[i]);
            place(a.kms[i]); // the world is built on the first frame at a place
            double ms = 0, cpuMs = 0;
            if (a.repeat > 0) {
                // The median frame: a shared machine's stalls fall on a few frames.
                std::vector<double> frames, cpu;
                for (int k = 0; k < a.repeat; ++k) {
                    const auto start = std::chrono::steady_clock::now();
                    const double cpuStart = processCpuMs();
                    place(a.kms[i]);
                    frames.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                            .count());
                    cpu.push_back(processCpuMs() - cpuStart);
                }
                std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
                std::nth_element(cpu.begin(), cpu.begin() + cpu.size() / 2, cpu.end());
                ms = frames[frames.size() / 2];
                cpuMs = cpu[cpu.size() / 2];
            }
            const auto& s = window.sceneStats();
            std::printf("km %.2f: %d draw calls, %lld triangles", a.kms[i], s.drawCalls,
                        static_cast<long long>(s.triangles));
            if (a.repeat > 0) std::printf(", %.2f ms a frame, %.2f ms of processor time (medians)", ms, cpuMs);
            std::printf("\n");
            if (i < a.shots.size() && !window.saveScreenshot(a.shots[i], error)) {
                std::cerr << error << "\n";
                return 1;
            }
        }
        return 0;
    }
    const double first = info->stationKm.front(), last = info->stationKm.back();
    // The view with the most triangles and the one with the most draw calls.
    double trianglesKm = first, drawsKm = first;
    int mostDraws = 0, drawsThere = 0;
    long long mostTriangles = 0, trianglesThere = 0;
    for (double km = first; km <= last; km += a.step) {
        place(km);
        const auto& s = window.sceneStats();
        if (s.triangles > mostTriangles)
            mostTriangles = s.triangles, drawsThere = s.drawCalls, trianglesKm = km;
        if (s.drawCalls > mostDraws) mostDraws = s.drawCalls, trianglesThere = s.triangles, drawsKm = km;
    }
    std::printf("level %d most triangles: km %.2f, %lld triangles, %d draw calls\n", level, trianglesKm,
                mostTriangles, drawsThere);
    std::printf("level %d most draw calls: km %.2f, %d draw calls, %lld triangles\n", level, drawsKm,
                mostDraws, trianglesThere);
    return 0;
}
