#pragma once
// `locopilot campaign --autopilot`: plays the game from the home scene on, as a player does,
// through the menus' own buttons: the built-in menu player (lp::game::MenuPilot) gets each
// route ready and presses play, the built-in driver (lp::game::Autopilot) drives it, and the
// completion panel's next button (or the failure panel's home button) leads back home, drive
// after drive, until every level asked for that has a route has been completed.
//
//   locopilot campaign --autopilot [--profile DIR] [--json] [--levels A-B]
//
// The next route is the first level not yet completed. When its band's train costs more than
// the balance, an earlier route that was completed is driven again to earn the difference; a
// loan is taken when no drive earns anything, or when the difference would take more than a few
// drives to earn and the bank lends it (within its limit). Every change of the balance is reported
// with what caused it.
//
// With --json one line per drive:
//   {"level":1,"result":"completed","failReason":null,"accuracy":100,"coinsBefore":26215,
//    "coinsAfter":26445,"fuel":660,"earned":1990,"bought":[{"item":"entry fee","price":100},
//    {"item":"wash","price":1000}],"loans":[],"loanRepaid":0,"steps":[{"what":"entry fee",
//    "change":-100,"coins":26115},{"what":"wash","change":-1000,"coins":25115},{"what":"fuel",
//    "change":-660,"coins":24455},{"what":"earnings","change":1990,"coins":26445}]}
// The entry fee of a level is paid once, on its first drive, through the route information.
// and a last summary line
//   {"summary":true,"result":"completed","why":null,"levels":[0,1,2],"completed":[0,1,2],
//    "drives":3,"coins":27440,"loan":0,"frames":52579,"saved":true}.
// Exit status: 0 every level asked for was completed, 1 the economy (or the menus) left no
// way on (the summary says why), 2 bad arguments, 4 the progress could not be saved.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/Runner.h"

namespace lp::app {

struct CampaignOptions {
    SessionOptions session;
    std::optional<int> firstLevel, lastLevel; // unset: every level with a route
    float dt = kDefaultStep;
    double driveSeconds = 3600; // game time one drive may take at most
    int maxDrives = 40;         // drives at most before the campaign gives up
    bool json = false;
};

// One change of the coin balance and what caused it.
struct MoneyStep {
    std::string what; // "firstRun", "wash", "repair", "coach", "train", "entry fee", "fuel",
                      // "loan", "refund", "earnings", ...
    int change = 0;
    int coins = 0; // the balance after it
};

struct CampaignDrive {
    int level = 0;
    std::string result; // "completed", "failed", "unfinished"
    std::string failReason;
    int accuracy = 0;
    int coinsBefore = 0; // when the home screens came up before the drive
    int coinsAfter = 0;  // when they came up again after it
    int fuel = 0;
    int earned = 0; // paid in at the end of the drive (after any loan repayment)
    int loanRepaid = 0;
    std::vector<MoneyStep> steps;
};

struct CampaignResult {
    int exitCode = kExitOk;
    std::string why; // why the campaign stopped short
    std::vector<CampaignDrive> drives;
    std::vector<int> levels;    // the levels asked for (those with a route)
    std::vector<int> completed; // those completed, in order
    int coinsEnd = 0, loanEnd = 0;
    int64_t frames = 0;
    bool saved = true;
};

// Runs the campaign; with `lines` each drive's report is written there as it ends.
CampaignResult runCampaign(const CampaignOptions& options, std::ostream* lines, std::ostream& err);

std::string campaignDriveJson(const CampaignDrive& d);
std::string campaignSummaryJson(const CampaignResult& r);

int campaignCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
std::string campaignUsage();

} // namespace lp::app
