#pragma once
// `locopilot drive`: one whole drive of a level, headless, started the way the pre-drive
// inventory starts it, and driven by the built-in driver or by an input file.
//
//   locopilot drive --level N [--autopilot | --input FILE] [--profile DIR] [--seconds S] [--json]
//
// Before the drive (prepareDrive, shared with the window): a profile the inventory never
// opened gets the first-run values; a drive that was paid for and abandoned is refunded (as
// the inventory does when it opens); the level is selected (its number, "CURRENT_SELECTED_LEVEL",
// the level's details); the fuel price (coaches × 15 × the route's whole kilometres) is paid and
// recorded, with a bank loan for what the balance falls short of (within the bank's limit). Then the scene "levelN" runs until the drive completes or fails, or until S seconds
// of game time have gone.
//
// With --json exactly one line is printed:
//   {"level":0,"from":"CST","to":"KASARA","routeKm":30,"result":"completed","failReason":null,
//    "accuracy":100,"driveSeconds":251,"stops":9,"fuel":900,"coinsBefore":25000,
//    "borrowed":0,"coinsAfter":25850,"accEarn":1350,"hornEarn":200,"wiperEarn":200,"frames":16000,"saved":true}
// Exit status: 0 completed, 1 failed, 3 unfinished, 2 bad arguments (or a drive that cannot
// start: no such level or scene, not enough coins for the fuel with all the
// bank lends, an input line naming an object
// the scene does not have), 4 the progress could not be saved (whatever the result; "saved"
// is then false).
//
// This header holds plain types only: the window includes it.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/Runner.h"

namespace lp::app {

inline constexpr int kExitUnfinished = 3;
inline constexpr int kExitUnsaved = 4;
inline constexpr double kDefaultDriveSeconds = 3600.0;

// The levels that can be driven: those with a route file (content/routes/levelN.json) and a
// row in the level table, in order.
std::vector<int> drivableLevels(const std::filesystem::path& contentRoot);
// "0 to 2", "0, 1 and 4", "none": for help texts and messages.
std::string describeLevels(const std::vector<int>& levels);
// Empty when `level` can be driven from `contentRoot`, else what to say
// ("there is no driving scene for level 3 (levels with one: 0 to 2)").
std::string checkDrivableLevel(const std::filesystem::path& contentRoot, int level);

// ---- the play button ----

struct DrivePrep {
    bool started = false; // the drive is selected and paid for
    std::string error;    // why not
    int level = 0;        // the level that starts (a drive saved elsewhere may be taken up)
    std::string from, to; // its end stations
    int routeKm = 0;
    int fuel = 0;        // the fuel price paid
    int coinsBefore = 0; // the balance before paying
    int borrowed = 0;    // lent by the bank for the fuel the balance fell short of
};

struct DrivePrepOptions {
    // A drive saved at a station of another level: true takes it up instead (as the play button
    // does, switching the selection); false refuses to start with a message saying so.
    bool takeUpSavedDrive = false;
    // The route's whole kilometres when the scene is not the level's own (a scene file);
    // unset: from the level's route file.
    std::optional<int> routeKm;
};

// Prepares the drive of `level` as the pre-drive screen's play button does: first-run values,
// the refund of an abandoned drive, the selection of the level and its details, then the fuel.
// Call with the session's preference store installed and before the scene loads. Nothing is
// paid when it fails.
DrivePrep prepareDrive(const std::filesystem::path& contentRoot, int level,
                       const DrivePrepOptions& options = {});

// ---- a whole drive ----

struct DriveOptions {
    int level = 0;
    std::string scene; // empty: "level" + level; else a scene name or a .json scene file
    SessionOptions session;
    double seconds = kDefaultDriveSeconds; // game time at most
    float dt = kDefaultStep;
    std::optional<InputScript> input; // set: the player's actions; unset: the built-in driver
    bool takeTurns = true;            // the built-in driver presses the turn buttons
    bool stopAtStations = true;       // the built-in driver stops at stations
    bool liveStatus = false;          // refresh one status line in place on `out` while driving
};

// What the built-in driver did.
struct DriverSummary {
    int stopsMade = 0, continues = 0, turnsPressed = 0, hornPresses = 0, wiperPresses = 0;
    int brakeApplications = 0, panelsClosed = 0;
    int leverThrows = 0; // turn lever button presses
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
    int signals = 0;      // signals passed at green
    double signalWait = 0; // seconds stood before red signals
    int fuel = 0;
    int coinsBefore = 0; // balance before the fuel was paid
    int borrowed = 0;    // lent by the bank for the fuel
    int coinsAfter = 0;  // balance once the drive was settled (or when it was cut off)
    int accEarn = 0, hornEarn = 0, wiperEarn = 0;
    std::string turns; // the turns taken, as the turn code's letters in order ("LR")
    int64_t frames = 0;
    bool saved = true; // the progress is on disk at the end (false: it could not be saved)
    DriverSummary driver;
    std::vector<std::string> missedActions; // input lines whose object was not up at the time
};

// Runs one drive. Problems go to `err`; the live status line (when asked) to `out`.
DriveResult runDrive(const DriveOptions& options, std::ostream& out, std::ostream& err);

// The one-line JSON report of a drive.
std::string driveJson(const DriveResult& r);

// The command itself (registered as "drive" in the command table).
int driveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
std::string driveUsage();

} // namespace lp::app
