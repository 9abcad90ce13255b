#pragma once
// The game in its desktop window. The command line calls runWindow for `locopilot` (no
// arguments) and `locopilot --level N`; windowCommand parses those options itself.
//
//   locopilot [--level N | --scene NAME|FILE.json] [--fullscreen] [--size WxH]
//             [--screenshot FILE --frames N] [--input FILE] [--font FILE]
//             [--profile DIR] [--content DIR] [--mute]
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/Runner.h"

namespace lp::window {

struct WindowOptions {
    lp::app::SessionOptions session;
    // A scene name, or a path to a scene file; empty: "level" + level, or the default scene.
    std::string scene;
    std::optional<int> level;
    bool fullscreen = false;
    int width = 1280, height = 720;
    // With a screenshot file: render `frames` frames at a fixed 1/60 s step, save the last
    // one as a PNG and exit. Without: `frames` > 0 ends the game after that many frames.
    std::string screenshot;
    int frames = 0;
    std::optional<lp::app::InputScript> input; // timed player actions, as for `locopilot run`
    std::string fontFile;                      // empty: DejaVu Sans from the usual places
    bool audio = true;
    bool vsync = true;
};

// The scenes tried when none is asked for, in order: the home scene (the game's menus), then the
// first level.
std::vector<std::string> defaultScenes();

// Opens the window, runs the game until the window is closed (or the game quits, or the
// frames are done) and ends it through the game's quit path. Returns the exit status: 0; 2,
// with the ways to play without one, when there is no display (none named and no video
// driver asked for); 1 when the window or the scene cannot be opened, or the screenshot
// cannot be written.
int runWindow(const WindowOptions& options, std::ostream& out, std::ostream& err);
int runWindow(const WindowOptions& options);

// Parses the options above and runs the window (exit status 2 for bad options).
int windowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace lp::window
