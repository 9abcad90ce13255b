#include "app/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/Cli.h"
#include "app/DriveCommand.h"
#include "app/LevelStart.h"
#include "app/window/Font.h"
#include "app/window/GameWindow.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"

namespace lp::window {

namespace fs = std::filesystem;

namespace {

constexpr float kMaxStep = 1.0f / 15.0f; // a stall never moves the game on by more than this
constexpr float kFixedStep = 1.0f / 60.0f;

const char* kNoDisplay = "No display was found, so the game window cannot open here.";
const char* kWaysToPlay =
    "  - On a desktop, run locopilot from a terminal inside the desktop session.\n"
    "  - On a server, give it a virtual display:   xvfb-run -s \"-screen 0 1280x720x24\" locopilot\n"
    "  - Or take a picture of a drive:             SDL_VIDEODRIVER=offscreen locopilot --screenshot "
    "shot.png --frames 600\n"
    "  - Or drive headless:                        locopilot drive --level 0 --autopilot\n"
    "    (locopilot help lists the headless commands)";

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A desktop session names its display; without one (and without a video driver asked for, such
// as SDL_VIDEODRIVER=offscreen) the video system would fall back to drawing nowhere visible.
bool displayKnown() {
#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("SDL_VIDEODRIVER");
#else
    return true;
#endif
}

} // namespace

std::vector<std::string> defaultScenes() {
    return {"HomeScene", "level0"};
}

int runWindow(const WindowOptions& o) {
    return runWindow(o, std::cout, std::cerr);
}

namespace {

// The scenes to try, in order (scene files are served under their file name), and the session
// options that serve the scene files among them.
struct FirstScenes {
    lp::app::SessionOptions session;
    std::vector<std::string> names;
};

FirstScenes firstScenes(const WindowOptions& o) {
    std::vector<std::string> wanted;
    if (!o.scene.empty())
        wanted.push_back(o.scene);
    else if (o.level)
        wanted = {"level" + std::to_string(*o.level)};
    else
        wanted = defaultScenes();
    FirstScenes f{o.session, {}};
    for (const std::string& w : wanted) {
        if (lp::app::isSceneFilePath(w)) {
            f.session.sceneFiles.push_back(w);
            f.names.push_back(fs::path(w).stem().string());
        } else {
            f.names.push_back(w);
        }
    }
    return f;
}

WindowConfig windowConfig(const WindowOptions& o) {
    const bool shot = !o.screenshot.empty();
    WindowConfig wc;
    wc.width = o.width;
    wc.height = o.height;
    wc.fullscreen = o.fullscreen;
    wc.fontFile = o.fontFile;
    wc.audio = o.audio && !shot; // a screenshot is silent and as fast as the machine goes
    wc.vsync = o.vsync && !shot;
    return wc;
}

// A level is started as the game's own screens start it (first-run values, the fuel); a drive
// saved at a station of another level goes first.
void startLevel(lp::app::GameSession& session, std::vector<std::string>& names) {
    if (names.empty()) return;
    const std::string& first = names.front();
    if (first.rfind("level", 0) != 0 || first.size() <= 5 ||
        !std::all_of(first.begin() + 5, first.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    const int asked = std::stoi(first.substr(5));
    const fs::path root =
        session.contentRoots.empty() ? lp::app::defaultContentRoot() : session.contentRoots.front();
    const int level = lp::app::beginLevelDrive(asked, root);
    if (level != asked) names.insert(names.begin(), "level" + std::to_string(level));
}

// The first of `names` that loads; empty, with the reasons in `why`, when none does.
std::string loadFirstScene(lp::Engine& engine, const std::vector<std::string>& names, std::string& why) {
    for (const std::string& n : names) {
        std::string e;
        if (engine.loadSceneNow(n, &e)) return n;
        why += (why.empty() ? "" : "; ") + e;
        if (n != names.back()) log::info("WINDOW: cannot load " + n + " (" + e + "); trying the next scene");
    }
    return {};
}

// The frames until the window closes, the game quits or the frames asked for are done; the last
// of those is saved as the screenshot.
int frameLoop(GameWindow& window, lp::app::GameSession& session, const WindowOptions& o,
              const std::string& loaded, std::ostream& out, std::ostream& err) {
    const bool shot = !o.screenshot.empty();
    std::optional<lp::app::InputPlayer> player;
    if (o.input) player.emplace(*o.input);
    lp::Engine& engine = session.engine;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    double realTime = 0;
    int frame = 0;
    bool running = true;
    // A frame is shown after the next one is stepped: the renderer fills the pixels of one on
    // its own threads while the game moves on to the next.
    bool pending = false;
    while (running) {
        if (!window.pollEvents()) break;
        float dt = kFixedStep;
        if (!shot) {
            Uint64 now = SDL_GetPerformanceCounter();
            dt = std::clamp(static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq)),
                            0.0f, kMaxStep);
            last = now;
        }
        realTime += dt;
        window.tick(dt);
        if (player) player->beforeFrame(*session.input, engine.unscaledTime() + dt);
        engine.step(dt);
        ++frame;
        if (pending) {
            window.prepare(realTime);
            window.present();
            pending = false;
        }
        if (engine.quitRequested()) break;
        const bool lastFrame = o.frames > 0 && frame >= o.frames;
        window.render(realTime);
        if (shot && lastFrame) {
            std::string error;
            if (!window.saveScreenshot(o.screenshot, error)) {
                err << "locopilot: " << error << "\n";
                engine.quit();
                return 1;
            }
            out << "Saved " << o.screenshot << " after " << frame << " frames of " << loaded << ".\n";
        }
        pending = true;
        if (lastFrame) running = false;
    }
    if (pending) window.present();
    if (player)
        for (const std::string& m : player->missed())
            err << m << "\n";
    // The game's own quit path: OnApplicationQuit, then the preference store is flushed.
    if (!engine.quitRequested()) engine.quit();
    return 0;
}

} // namespace

// Options → the session → the window → the first scene → the frames.
int runWindow(const WindowOptions& o, std::ostream& out, std::ostream& err) {
    if (!displayKnown()) {
        err << "locopilot: " << kNoDisplay << "\n" << kWaysToPlay << "\n";
        return lp::app::kExitUsage;
    }
    FirstScenes first = firstScenes(o);
    std::string error;
    if (o.level) lp::app::presetLevel(*o.level);
    auto session = lp::app::makeSession(first.session, &error);
    if (!session) {
        err << "locopilot: " << error << "\n";
        return 1;
    }
    if (o.level && o.scene.empty())
        if (std::string e = lp::app::checkDrivableLevel(session->contentRoots.front(), *o.level);
            !e.empty()) {
            err << "locopilot: --level: " << e << "\n";
            session->engine.quit();
            return lp::app::kExitUsage;
        }

    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0"); // the game keeps the screen awake
    GameWindow window;
    if (!window.open(windowConfig(o), error)) {
        err << "locopilot: " << error << "\n" << kWaysToPlay << "\n";
        session->engine.quit();
        return 1;
    }

    startLevel(*session, first.names);
    std::string why;
    const std::string loaded = loadFirstScene(session->engine, first.names, why);
    if (loaded.empty()) {
        err << "locopilot: no scene to show: " << why << "\n";
        session->engine.quit();
        return 1;
    }
    if (loaded != first.names.front())
        out << "There is no scene " << first.names.front() << " yet; showing " << loaded << ".\n";
    window.attach(session->engine, session->input.get());
    return frameLoop(window, *session, o, loaded, out, err);
}

int windowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    using lp::app::ArgReader;
    WindowOptions o;
    ArgReader r(args);
    std::string error;
    auto number = [&](const std::string& name, long long lo, long long hi, long long& v) {
        auto s = r.takeValue(error);
        if (!s) return false;
        if (!lp::app::parseInt(*s, v) || v < lo || v > hi) {
            error = name + ": expected a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", got '" + *s + "'";
            return false;
        }
        return true;
    };
    while (!r.done() && error.empty()) {
        if (!r.atOption()) {
            error = "unexpected argument '" + r.takePlain() + "'";
            break;
        }
        std::string name = r.optionName();
        long long v = 0;
        if (name == "--level") {
            if (number(name, 0, 1000, v)) o.level = static_cast<int>(v);
        } else if (name == "--scene") {
            if (auto s = r.takeValue(error)) o.scene = *s;
        } else if (name == "--fullscreen") {
            r.takeFlag();
            o.fullscreen = true;
        } else if (name == "--mute") {
            r.takeFlag();
            o.audio = false;
        } else if (name == "--size") {
            if (auto s = r.takeValue(error)) {
                long long w = 0, h = 0;
                auto x = s->find('x');
                if (x == std::string::npos || !lp::app::parseInt(s->substr(0, x), w) ||
                    !lp::app::parseInt(s->substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384)
                    error = "--size: expected WIDTHxHEIGHT such as 1280x720, got '" + *s + "'";
                o.width = static_cast<int>(w), o.height = static_cast<int>(h);
            }
        } else if (name == "--screenshot") {
            if (auto s = r.takeValue(error)) o.screenshot = *s;
        } else if (name == "--frames") {
            if (number(name, 1, 10000000, v)) o.frames = static_cast<int>(v);
        } else if (name == "--font") {
            // A font file is outside input: one that FreeType cannot read is refused here.
            if (auto s = r.takeValue(error)) {
                std::string why;
                if (!Font::check(*s, why))
                    error = "--font: " + why;
                else
                    o.fontFile = *s;
            }
        } else if (name == "--input") {
            if (auto s = r.takeValue(error)) {
                lp::app::InputScript script;
                if (!lp::app::loadInputScript(*s, script, error)) break;
                o.input = std::move(script);
            }
        } else if (name == "--profile") {
            if (auto s = r.takeValue(error)) o.session.profileDir = *s;
        } else if (name == "--content") {
            if (auto s = r.takeValue(error)) o.session.contentRoot = *s;
        } else {
            error = "unknown option '" + name + "'";
        }
    }
    if (error.empty() && !o.screenshot.empty() && o.frames == 0) o.frames = 1;
    if (!error.empty()) {
        err << "locopilot: " << error << "\n";
        return lp::app::kExitUsage;
    }
    return runWindow(o, out, err);
}

} // namespace lp::window
