#pragma once
// The game in a browser page: a WebGL 2 canvas drawn by the same scene and interface
// renderers as the desktop window, the synthesised sounds through Web Audio, touch (several
// fingers at once), mouse, keyboard and game controllers into the same input path, the page's
// size and pixel ratio, and the progress kept in IndexedDB (WebSave.h). The page shell
// (web/shell.html) passes the options read from its address:
//
//   index.html?level=1            start that level's drive (default: the first level)
//   index.html?autopilot=1        the built-in driver drives, at fixed steps of 1/60 s
//   index.html?fast=1             as many fixed steps per drawn frame as the machine allows
//   index.html?mute=1             no sound
//
// and reads the game from the functions below (lp_web_*), which the browser test uses too.
#include <string>

namespace lp::web {

struct PageOptions {
    int level = -1; // -1: the first level
    bool autopilot = false;
    bool fixedStep = false; // steps of 1/60 s whatever the display's rate (the built-in driver's runs)
    bool fast = false;      // several fixed steps per drawn frame
    bool audio = true;
};

// Starts the game once the saved progress is read; returns at once (the browser runs the
// frames). False with the reason when the page cannot show the game (no WebGL 2).
bool startGame(const PageOptions& options, bool persistent, std::string& error);

} // namespace lp::web
