#pragma once
// Starting a level from the window as the game's own screens start it, for front ends that
// open a level directly (`locopilot --level N`).
//
//   lp::app::presetLevel(n);                        // before the session is made
//   int level = lp::app::beginLevelDrive(n, root);  // once it is: the level to load
#include <filesystem>

namespace lp::app {

// The level the game starts with (the drive state's level number).
void presetLevel(int level);

// A drive started from here begins as the play button of the pre-drive screen begins it: a new
// profile gets its first-run values (a train to drive) and the fuel is paid. A drive saved at a
// station of another level is taken up first, as the play button does. Returns the level whose
// scene is to be loaded ("level" + the number).
int beginLevelDrive(int level, const std::filesystem::path& contentRoot);

} // namespace lp::app
