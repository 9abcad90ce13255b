#pragma once
// `locopilot drive`: one whole drive of a level, headless, started the way the pre-drive
// inventory starts it, and driven by the built-in driver or by an input file.
//
//   locopilot drive --level N [--autopilot | --input FILE] [--profile DIR] [--seconds S] [--json]
//
// Before the drive: a profile the inventory never opened gets the first-run values; a drive
// that was paid for and abandoned is refunded (as the inventory does when it opens); the level
// is selected (GameManager::levelNo, "CURRENT_SELECTED_LEVEL", the level's details); the fuel
// price (coaches × 15 × the route's whole kilometres) is paid and recorded. Then the scene
// "levelN" runs until the drive completes or fails, or until S seconds of game time have gone.
//
// With --json exactly one line is printed:
//   {"level":0,"from":"CST","to":"KASARA","routeKm":30,"result":"completed","failReason":null,
//    "accuracy":100,"driveSeconds":251,"stops":9,"fuel":900,"coinsBefore":25000,
//    "coinsAfter":25850,"accEarn":1350,"hornEarn":200,"wiperEarn":200,"frames":16000}
// Exit status: 0 completed, 1 failed, 3 unfinished, 2 bad arguments (or a drive that cannot
// start: no such scene, not enough coins for the fuel).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/Runner.h"
#include "game/Autopilot.h"

namespace lp::app {

inline constexpr int kExitUnfinished = 3;
inline constexpr double kDefaultDriveSeconds = 3600.0;

struct DriveOptions {
    int level = 0;
    std::string scene; // empty: "level" + level; else a scene name or a .json scene file
    SessionOptions session;
    double seconds = kDefaultDriveSeconds; // game time at most
    float dt = kDefaultStep;
    std::optional<InputScript> input; // set: the player's actions; unset: the built-in driver
    lp::game::AutopilotOptions autopilot;
    bool liveStatus = false; // refresh one status line in place on `out` while driving
};

struct DriveResult {
    int exitCode = kExitOk;
    std::string error; // why the drive could not run (exit 2)
    int level = 0;
    std::string from, to;
    int routeKm = 0;
    std::string result; // "completed", "failed", "unfinished"
    std::string failReason;
    int accuracy = 0;
    int driveSeconds = 0; // the drive timer
    int stops = 0;        // station stops made
    int fuel = 0;
    int coinsBefore = 0; // balance before the fuel was paid
    int coinsAfter = 0;  // balance once the drive was settled (or when it was cut off)
    int accEarn = 0, hornEarn = 0, wiperEarn = 0;
    int64_t frames = 0;
    lp::game::AutopilotStatus driver; // what the built-in driver did
    std::vector<std::string> missedActions;
};

// The route map and the pre-drive screen up to the play button: first-run values on a profile
// the inventory never opened, the refund of a paid drive that was abandoned, and the selection
// of the level (GameManager::levelNo, "CURRENT_SELECTED_LEVEL", the level's route details).
void selectLevelForDrive(int level);

// The play button for a level scene built from its route file: pays and records the fuel.
// False with `error` when the level has no route file or the balance does not cover the fuel.
bool payForLevelDrive(const std::filesystem::path& contentRoot, int level, std::string& error);

// Runs one drive. Problems go to `err`; the live status line (when asked) to `out`.
DriveResult runDrive(const DriveOptions& options, std::ostream& out, std::ostream& err);

// The one-line JSON report of a drive.
std::string driveJson(const DriveResult& r);

// The command itself (registered as "drive" in the command table).
int driveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
const std::string& driveUsage();

} // namespace lp::app
