/*
 * Plays the game through its home screens and driving scenes until the levels asked for are
 * completed or no way on is left. Before each frame a Campaign reads the game's view and passes it
 * to the home side, which picks a route and works the menus, or to the drive side, which lets the
 * built-in driver drive and then leaves the result panel. Both share one open drive record: the
 * home side opens it, coin changes are booked into it, and the first home frame after a settled
 * drive closes it. The command wraps that run in argument checks and a JSON or text report.
 */
#include "app/CampaignCommand.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "app/DriveCommand.h"
#include "content/FirstRun.h"
#include "content/Route.h"
#include "game/Autopilot.h"
#include "game/GameView.h"
#include "game/MenuPilot.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"

namespace lp::app {

namespace fs = std::filesystem;

namespace {

// The band of a level: levels 0-2 train type 1, 3-5 type 2, 6-8 type 3, 9-11 type 4.
int bandTrain(int level) {
    // Three levels share a type by integer division: level 4 gives 4 / 3 + 1 = 2 and level 11
    // gives 4. Outside 0 to 11 the answer is 0, which callers must test before using type - 1 as
    // an index into the trains.
    return level >= 0 && level <= 11 ? level / 3 + 1 : 0;
}

// The name must be "level" followed by one or more digits: "level10" passes, while "level" alone
// and "level1b" do not. driveFrame relies on this when it turns the text after the fifth character
// into a number.
bool isDrivingScene(const std::string& scene) {
    return scene.size() > 5 && scene.compare(0, 5, "level") == 0 &&
           std::all_of(scene.begin() + 5, scene.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Frames from the end of a drive to the press of its panel's button: the player looks at the
// stars and the earnings first.
constexpr int kResultLookFrames = 90;
// Frames between two presses of the panel's button while the scene has not changed yet.
constexpr int kPanelRetryFrames = 30;
// Drives of an earlier route the player makes at most to earn a train before borrowing for it.
constexpr int kEarningDrives = 10;

// Everything the campaign keeps between frames.
class Campaign {
  public:
    // Loads each level's route once to learn its length, as the choice of route and of coaches
    // needs it on every home frame. A route that does not load counts as 0 km, so that routeKm_
    // keeps one entry per level.
    Campaign(GameSession& s, const CampaignOptions& o, std::vector<int> levels, std::ostream* lines)
        : session_(s), options_(o), levels_(std::move(levels)), lines_(lines), menus_(*s.input) {
        for (int l : levels_) {
            lp::content::Route route;
            std::vector<std::string> errors;
            routeKm_.push_back(
                lp::content::loadRoute(s.contentRoots.front(), "level" + std::to_string(l), route, errors)
                    ? static_cast<int>(route.lengthKm())
                    : 0);
        }
    }

    CampaignResult run();

  private:
    void frame(const lp::game::View& v);
    void homeFrame(const lp::game::View& v);
    void driveFrame(const lp::game::View& v);
    void noteMoney(const lp::game::View& v);
    void chooseTarget(const lp::game::View& v);
    int coachesWanted(const lp::game::View& v) const;
    void endDrive(const lp::game::View& v);
    bool allDone() const;
    // The first reason wins: later calls change nothing, so a general message, such as the one for
    // running out of frames, cannot replace the real cause.
    void stop(int code, std::string why) {
        if (stopped_) return;
        stopped_ = true;
        result_.exitCode = code;
        result_.why = std::move(why);
    }

    GameSession& session_;
    // Held by reference, so the caller's options must outlive this object.
    const CampaignOptions& options_;
    std::vector<int> levels_;
    // Runs parallel to levels_: the same index means the same level in both.
    std::vector<int> routeKm_; // whole km of each level's route
    std::ostream* lines_;
    lp::game::MenuPilot menus_;
    // Set while a drive is under way; being empty in a driving scene is the sign that a new drive
    // has just begun.
    std::optional<lp::game::Autopilot> pilot_;
    CampaignResult result_;
    bool stopped_ = false;

    std::string scene_;
    // Empty on the first frame, when there is no earlier balance to compare with.
    std::optional<lp::game::View> last_; // the previous frame's view
    // Keeps the loan as it stood before the drive, since the home view is not present while
    // driving.
    lp::game::HomeView lastHome_;        // the home screens as last seen
    int target_ = -1;
    CampaignDrive drive_; // the drive being prepared or driven
    // True from the first home frame of a preparation until the home screens return after the
    // drive. While it is true, drive_ takes the money steps.
    bool driveOpen_ = false;
    // True once the drive has a result; only then may the next home frame close the record.
    bool driveSettled_ = false;
    // Frames since the result came up, counting the frame on which it did.
    int64_t settledFrames_ = 0;
    int64_t driveFrames_ = 0;
    int drives_ = 0;
};

// The completed list is searched for each level, so the order of completion does not matter, and
// driving a level again has no effect here.
bool Campaign::allDone() const {
    for (int l : levels_)
        if (std::find(result_.completed.begin(), result_.completed.end(), l) == result_.completed.end())
            return false;
    return true;
}

// The next route: the first level not yet completed, unless its band's train is out of reach
// of the balance, when the best earlier route already completed is driven again. A loan (which
// the menus take when the balance falls short) is the way when there is no such route, or when
// earning the difference would take more than a few drives and the bank lends it.
void Campaign::chooseTarget(const lp::game::View& v) {
    int next = -1;
    for (int l : levels_)
        if (std::find(result_.completed.begin(), result_.completed.end(), l) == result_.completed.end()) {
            next = l;
            break;
        }
    // With nothing left to complete the old target stays; homeFrame normally ends the campaign
    // before this can happen.
    if (next < 0) return;
    const int type = bandTrain(next);
    // Type 0 is tested first because it has no entry in the trains. Once the train is owned, the
    // price and the reserve no longer hold the route back.
    const bool owned = type >= 1 && v.home.trains[static_cast<size_t>(type - 1)].owned;
    int chosen = next;
    // The train is bought when the balance also pays for getting it ready and its first drive.
    int reserve = std::max(0, v.home.washPrice) + lp::game::kEntryFee;
    // Adds the fuel of the first drive to the wash and the entry fee. At 15 coins per coach and
    // km, 4 coaches on an 11 km route add 4 * 15 * 11 = 660.
    if (type >= 1) {
        const size_t at =
            static_cast<size_t>(std::find(levels_.begin(), levels_.end(), next) - levels_.begin());
        const int coaches = v.home.trains[static_cast<size_t>(type - 1)].coaches;
        if (at < routeKm_.size()) reserve += coaches * lp::content::kFuelPerCoachKm * routeKm_[at];
    }
    // Chosen anew on each home frame, so a purchase or a loan made on the last frame already
    // counts in this comparison.
    if (!owned && v.coins < lp::game::trainPrice(type) + reserve) {
        // Earn on the completed route that paid the most last time, if any paid at all.
        int best = -1, bestGain = 0;
        for (const CampaignDrive& d : result_.drives) {
            if (d.result != "completed") continue;
            // What the drive itself brought in: a new player's first coins came with it.
            int gain = d.coinsAfter - d.coinsBefore;
            // With 1000 coins before, 3500 after and a first-run gift of 2000, the drive's own
            // gain is 3500 - 1000 - 2000 = 500. Counting the gift would promise earnings that a
            // second drive does not bring.
            for (const MoneyStep& step : d.steps)
                if (step.what == "firstRun") gain -= step.change;
            // Starting bestGain at 0 shuts out routes that lost money or broke even, and the
            // strict comparison keeps the earlier of two equal ones. The train for that route must
            // be owned, or driving it would need a purchase as well.
            if (gain > bestGain && bandTrain(d.level) >= 1 &&
                v.home.trains[static_cast<size_t>(bandTrain(d.level) - 1)].owned) {
                best = d.level;
                bestGain = gain;
            }
        }
        // Earning the difference takes a few drives of it at most; beyond that the bank lends
        // what is short, train and first drive together, while it stays within its limit.
        const int shortBy = lp::game::trainPrice(type) + reserve - v.coins;
        // The whole debt counts against the limit, the present loan included, not just the new
        // amount.
        const bool bankServes = v.home.loan + shortBy <= lp::game::kBankLimit;
        // For example, 2500 coins short with a best gain of 300 is within 10 * 300 = 3000, so the
        // player drives to earn it. With a best gain of 200 the reach is only 2000, and the bank
        // is used if it serves. If it does not serve, earning goes on however long it takes.
        if (best >= 0 && (!bankServes || shortBy <= kEarningDrives * bestGain)) {
            chosen = best;
        } else if (bankServes) {
            chosen = next;
        } else if (v.home.loan + std::max(0, lp::game::trainPrice(type) - v.coins) > lp::game::kBankLimit) {
            // Reached only when no route earns and the bank cannot cover even the bare train
            // price. If it can cover the train but not the reserve, neither branch applies and the
            // next level stays chosen.
            stop(kExitFailed, "level " + std::to_string(next) + " needs train type " + std::to_string(type) +
                                  " for " + std::to_string(lp::game::trainPrice(type)) +
                                  " coins; the balance is " + std::to_string(v.coins) +
                                  ", no completed route earns anything and the bank lends " + "at most " +
                                  std::to_string(lp::game::kBankLimit) + " in all");
            return;
        }
    }
    // Logged only on a change, as this method runs on every home frame.
    if (chosen != target_) lp::log::info("CAMPAIGN: next route: level " + std::to_string(chosen));
    target_ = chosen;
    menus_.setTarget(chosen);
}

// A coach burns 15 coins of fuel a kilometre, which the drive pays back with half again as its
// accuracy bonus: one more coach pays when the bonus it adds on the routes still to drive with
// this train is more than its price. Then it pays up to the coach limit.
int Campaign::coachesWanted(const lp::game::View& v) const {
    const int type = bandTrain(target_);
    // Without a train type, or without a price to weigh the bonus against, no coaches are asked
    // for.
    if (type < 1 || v.home.coachPrice <= 0) return 0;
    const lp::game::TrainTypeView& t = v.home.trains[static_cast<size_t>(type - 1)];
    int64_t bonus = 0;
    for (size_t i = 0; i < levels_.size(); ++i) {
        const bool done = std::find(result_.completed.begin(), result_.completed.end(), levels_[i]) !=
                          result_.completed.end();
        // The target counts even when already completed, because it is about to be driven again.
        // An 11 km route adds 11 * 15 / 2 = 82 coins, rounded down for each route.
        if (bandTrain(levels_[i]) == type && (!done || levels_[i] == target_))
            bonus += static_cast<int64_t>(routeKm_[i]) * lp::content::kFuelPerCoachKm / 2;
    }
    // The answer is all or nothing: up to the limit when one more coach pays, otherwise the number
    // the train already has, so none is added.
    return bonus > v.home.coachPrice ? t.coachMax : t.coaches;
}

// Compares the balance with that of the previous frame and names the cause. The tests run from the
// most specific sign to the least: a driving scene on either side, a change in the home state,
// then the last button the menu player pressed. Several changes within one frame are booked as one
// step.
void Campaign::noteMoney(const lp::game::View& v) {
    if (!last_) return;
    const int change = v.coins - last_->coins;
    if (change == 0) return;
    std::string what;
    if (isDrivingScene(v.scene) || isDrivingScene(last_->scene)) {
        what = "earnings";
        drive_.earned += change;
    } else if (v.home.present && last_->home.present && !last_->home.firstRunDone && v.home.firstRunDone) {
        what = "firstRun";
    } else if (v.home.present && last_->home.pendingDrive && !v.home.pendingDrive && change > 0) {
        what = "refund";
    } else if (!menus_.lastPurpose().empty()) {
        what = menus_.lastPurpose();
        // Opening a screen or selecting something does not explain a payment, so the button's own
        // name is reported instead.
        if (what == "open" || what == "select") what = menus_.lastButton();
    } else {
        what = "other";
    }
    // The change is negative when fuel is paid for, and the record keeps the cost as a positive
    // number.
    if (what == "fuel") drive_.fuel = -change;
    drive_.steps.push_back({what, change, v.coins});
    lp::log::info("CAMPAIGN: " + what + " " + std::to_string(change) + " -> " + std::to_string(v.coins));
}

// Runs on each frame that shows the home screens: it closes a finished drive, ends the campaign or
// opens the next record, then lets the menu player act on the current target.
void Campaign::homeFrame(const lp::game::View& v) {
    // Must come first, so that the level just completed is counted before allDone and the drive
    // limit are checked.
    if (driveOpen_ && driveSettled_) endDrive(v);
    if (stopped_) return;
    if (!driveOpen_) {
        if (allDone()) {
            stop(kExitOk, "");
            return;
        }
        if (drives_ >= options_.maxDrives) {
            stop(kExitFailed, "no way on after " + std::to_string(drives_) + " drives");
            return;
        }
        drive_ = CampaignDrive{};
        drive_.coinsBefore = v.coins;
        driveOpen_ = true;
        // Clearing the target makes chooseTarget log the route again, even if it is the same as
        // last time.
        target_ = -1;
        menus_.newVisit();
    }
    chooseTarget(v);
    if (stopped_) return;
    menus_.setCoachesWanted(coachesWanted(v));
    // Taken on each home frame, so that at departure it holds the last state of the menus, a loan
    // taken there included.
    lastHome_ = v.home;
    menus_.beforeFrame(v);
    if (menus_.stuck())
        stop(kExitFailed, "the menus leave no way on to level " + std::to_string(target_) + ": " +
                              menus_.why() + " (balance " + std::to_string(v.coins) + ", loan " +
                              std::to_string(v.home.loan) + ")");
}

void Campaign::endDrive(const lp::game::View& v) {
    drive_.coinsAfter = v.coins;
    // Compares the loan last seen in the menus with the one now: 5000 before and 4200 after means
    // 800 repaid. A loan that grew counts as 0.
    drive_.loanRepaid = std::max(0, lastHome_.loan - v.home.loan);
    result_.drives.push_back(drive_);
    // A level driven again to earn money is not added a second time.
    if (drive_.result == "completed" && std::find(result_.completed.begin(), result_.completed.end(),
                                                  drive_.level) == result_.completed.end())
        result_.completed.push_back(drive_.level);
    // Flushed per drive, so a reader of the output sees each line as soon as the drive ends.
    if (lines_) *lines_ << campaignDriveJson(drive_) << "\n" << std::flush;
    driveOpen_ = false;
    driveSettled_ = false;
    lastHome_ = v.home;
}

// Goes through two phases: the pilot drives until the view reports a result, and then the panel's
// button is pressed until the scene changes.
void Campaign::driveFrame(const lp::game::View& v) {
    const lp::game::DriveView& d = v.drive;
    if (!pilot_) {
        pilot_.emplace(session_.engine, *session_.input);
        // Takes the level from the view when there is one, otherwise from the scene name:
        // "level12" gives 12.
        drive_.level = d.present ? d.level : std::stoi(v.scene.substr(5));
        drive_.result = "unfinished";
        driveFrames_ = 0;
        settledFrames_ = 0;
        ++drives_;
    }
    ++driveFrames_;
    if (!driveSettled_) {
        if (d.settled) {
            driveSettled_ = true;
            drive_.result = d.completed ? "completed" : "failed";
            drive_.failReason = d.completed ? "" : d.failReason;
            drive_.accuracy = d.accuracy;
        } else if (driveFrames_ > framesFor(options_.driveSeconds, options_.dt)) {
            stop(kExitFailed, "the drive of level " + std::to_string(drive_.level) + " did not end in " +
                                  std::to_string(static_cast<int64_t>(options_.driveSeconds)) + " s");
            return;
        } else {
            pilot_->beforeFrame();
            return;
        }
    }
    // The result is up: next after a completed drive, home after a failed one.
    if (++settledFrames_ < kResultLookFrames || (settledFrames_ - kResultLookFrames) % kPanelRetryFrames != 0)
        return;
    const char* button = drive_.result == "completed" ? "NextBtn" : "FailHomeBtn";
    // The first press comes on frame 90 and further ones every 30 frames. A missing button is
    // tolerated up to frame 90 + 20 * 30 = 690, so the first failing press that stops the campaign
    // is on frame 720.
    if (!session_.input->click(button) && settledFrames_ > kResultLookFrames + 20 * kPanelRetryFrames)
        stop(kExitFailed, std::string("the result panel of level ") + std::to_string(drive_.level) +
                              " has no " + button + " to press");
}

void Campaign::frame(const lp::game::View& v) {
    // Has to run before homeFrame, which may close the record: coins that appear on the first home
    // frame still belong to the drive just ended.
    noteMoney(v);
    if (v.scene != scene_) {
        lp::log::info("CAMPAIGN: scene " + v.scene);
        // Dropping the pilot makes the next driving scene start with a new one and with its frame
        // counters at zero.
        if (!isDrivingScene(v.scene)) pilot_.reset();
        scene_ = v.scene;
    }
    if (v.home.present)
        homeFrame(v);
    else if (isDrivingScene(v.scene))
        driveFrame(v);
}

CampaignResult Campaign::run() {
    result_.levels = levels_;
    const int64_t perDrive = framesFor(options_.driveSeconds + 120, options_.dt);
    // An overall bound beside the limit per drive. With the defaults each drive gets 3600 + 120 s
    // for driving and menus, and 600 s are added once: 40 * 3720 + 600 = 149400 s of game time.
    const int64_t limit = perDrive * std::max(1, options_.maxDrives) + framesFor(600, options_.dt);
    LoopHooks hooks;
    // last_ is replaced only after frame has run, since noteMoney needs the previous view.
    hooks.beforeFrame = [&](int64_t, double) {
        const lp::game::View v = lp::game::readView();
        frame(v);
        last_ = v;
    };
    hooks.afterFrame = [&](int64_t) { return !stopped_; };
    result_.frames = runFrames(session_, limit, options_.dt, hooks);
    if (!stopped_)
        stop(kExitFailed, "the campaign did not end in " + std::to_string(result_.frames) + " frames");
    const lp::game::View v = lp::game::readView();
    result_.coinsEnd = v.coins;
    // If the run ended away from the home screens, the loan last seen there is reported.
    result_.loanEnd = v.home.present ? v.home.loan : lastHome_.loan;
    return result_;
}

// Both bounds are inclusive and an unset one does not limit. Levels without a route drop out
// silently, so the result may be empty.
std::vector<int> levelsAsked(const fs::path& root, const CampaignOptions& o) {
    std::vector<int> out;
    for (int l : drivableLevels(root))
        if ((!o.firstLevel || l >= *o.firstLevel) && (!o.lastLevel || l <= *o.lastLevel)) out.push_back(l);
    return out;
}

nlohmann::ordered_json stepsJson(const std::vector<MoneyStep>& steps) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const MoneyStep& s : steps)
        a.push_back({{"what", s.what}, {"change", s.change}, {"coins", s.coins}});
    return a;
}

} // namespace

// The purchases and loans are sorted out of the steps here, so they agree with the step list by
// construction. Ordered JSON keeps the keys in the order they are set.
std::string campaignDriveJson(const CampaignDrive& d) {
    nlohmann::ordered_json j;
    j["level"] = d.level;
    j["result"] = d.result;
    j["failReason"] =
        d.result == "failed" ? nlohmann::ordered_json(d.failReason) : nlohmann::ordered_json(nullptr);
    j["accuracy"] = d.accuracy;
    j["coinsBefore"] = d.coinsBefore;
    j["coinsAfter"] = d.coinsAfter;
    j["fuel"] = d.fuel;
    j["earned"] = d.earned;
    nlohmann::ordered_json bought = nlohmann::ordered_json::array(), loans = nlohmann::ordered_json::array();
    for (const MoneyStep& s : d.steps) {
        // A loan is a gain and fuel has its own field; of the other steps only payments count as
        // bought, with the price turned positive: -1000 becomes 1000.
        if (s.what == "loan")
            loans.push_back(s.change);
        else if (s.change < 0 && s.what != "fuel")
            bought.push_back({{"item", s.what}, {"price", -s.change}});
    }
    j["bought"] = bought;
    j["loans"] = loans;
    j["loanRepaid"] = d.loanRepaid;
    j["steps"] = stepsJson(d.steps);
    // No indentation keeps the object on one line, and invalid UTF-8 is replaced instead of
    // throwing.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string campaignSummaryJson(const CampaignResult& r) {
    nlohmann::ordered_json j;
    j["summary"] = true;
    j["result"] = r.exitCode == kExitOk ? "completed" : "stopped";
    j["why"] = r.why.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.why);
    j["levels"] = r.levels;
    j["completed"] = r.completed;
    j["drives"] = r.drives.size();
    j["coins"] = r.coinsEnd;
    j["loan"] = r.loanEnd;
    j["frames"] = r.frames;
    j["saved"] = r.saved;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Failures before the first frame return the usage code and have already been printed to err; the
// caller prints nothing more for them.
CampaignResult runCampaign(const CampaignOptions& options, std::ostream* lines, std::ostream& err) {
    registerAllTypes();
    CampaignResult failed;
    failed.exitCode = kExitUsage;
    std::string error;
    auto session = makeSession(options.session, &error);
    if (!session) {
        err << "locopilot campaign: " << error << "\n";
        failed.why = error;
        return failed;
    }
    std::vector<int> levels = levelsAsked(session->contentRoots.front(), options);
    if (levels.empty()) {
        failed.why = "no level asked for has a route";
        err << "locopilot campaign: " << failed.why << "\n";
        session->engine.quit();
        return failed;
    }
    bool loaded = false;
    {
        lp::log::Capture held(lp::log::Capture::Mode::Hold);
        loaded = session->engine.loadSceneNow(lp::game::kHomeScene, &error);
        held.printHeld(loaded ? std::string() : error);
    }
    if (!loaded) {
        failed.why = error;
        err << "locopilot campaign: " << error << "\n";
        session->engine.quit();
        return failed;
    }
    Campaign c(*session, options, std::move(levels), lines);
    CampaignResult r = c.run();
    session->engine.quit();
    // Read after the quit, so that a failed save up to that point is counted.
    r.saved = !session->prefs->saveFailed();
    // Only a success is overridden: a campaign that stopped early keeps its own code.
    if (!r.saved && r.exitCode == kExitOk) r.exitCode = kExitUnsaved;
    return r;
}

std::string campaignUsage() {
    return R"(usage: locopilot campaign --autopilot [options]
Plays the game from the home scene on, through the menus' own buttons: the built-in player
picks the next route, buys the train its band needs when the balance allows (or earns on an
earlier route until it does, or borrows when that would take more than a few drives), repairs,
washes, adds coaches when they pay, takes a loan when nothing else serves, pays the entry fee
and the fuel, and the built-in driver drives;
the completion panel's NEXT leads back home. It ends once every level asked for is completed.
  --autopilot       the built-in player plays (the only way there is; required)
  --levels A-B      the levels to complete (default: every level with a route); also --levels N
  --json            one line of JSON per drive (the money at each step) and a summary line
  --verbose         show the game's diagnostics (also LOCOPILOT_LOG=info)
  --profile DIR     folder of the saved progress (default: the player's data folder)
  --content DIR     content folder (default: $LOCOPILOT_CONTENT, else the one installed
                    with the program)
The same profile is played the same way every time.
Exit status: 0 every level asked for was completed, 1 the economy or the menus left no way
on (the last line says why), 2 bad arguments, 4 the progress could not be saved.
)";
}

namespace {

bool parseLevels(const std::string& text, CampaignOptions& o, std::string& error) {
    // The search starts at the second character so that a leading minus is not taken for the
    // separator: "-3" is read as one number and refused as negative. "2-5" splits into 2 and 5,
    // and "4" serves as both ends.
    const std::size_t dash = text.find('-', 1);
    long long a = 0, b = 0;
    const std::string first = dash == std::string::npos ? text : text.substr(0, dash);
    const std::string second = dash == std::string::npos ? text : text.substr(dash + 1);
    // Since a <= b holds by then, checking b against the int range covers both casts below.
    if (!parseInt(first, a) || !parseInt(second, b) || a < 0 || b < a ||
        b > std::numeric_limits<int>::max()) {
        error = "--levels: expected A-B with 0 <= A <= B (or one level N), got '" + text + "'";
        return false;
    }
    o.firstLevel = static_cast<int>(a);
    o.lastLevel = static_cast<int>(b);
    return true;
}

} // namespace

// Help wins over any other argument. The options, the folder and the level range are checked
// before a session is made, so mistakes in them end as usage errors.
int campaignCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            out << campaignUsage();
            return kExitOk;
        }
    CampaignOptions o;
    bool autopilot = false;
    ArgReader r(args);
    std::string error;
    while (!r.done() && error.empty()) {
        if (!r.atOption()) return usageError(err, "campaign", "unexpected argument '" + r.takePlain() + "'");
        const std::string name = r.optionName();
        if (name == "--autopilot") {
            r.takeFlag();
            autopilot = true;
        } else if (name == "--json") {
            r.takeFlag();
            o.json = true;
        } else if (name == "--levels") {
            if (auto v = r.takeValue(error)) parseLevels(*v, o, error);
        } else if (!takeSessionOption(r, o.session, error)) {
            error = "unknown option '" + name + "'";
        }
    }
    if (!error.empty()) return usageError(err, "campaign", error);
    if (!autopilot)
        return usageError(err, "campaign", "only the built-in player plays a campaign: give --autopilot");
    {
        const fs::path root = o.session.contentRoot.empty() ? defaultContentRoot() : o.session.contentRoot;
        std::error_code ec;
        if (!fs::is_directory(root, ec))
            return usageError(err, "campaign", "no content folder " + root.string());
        if (levelsAsked(root, o).empty())
            return usageError(err, "campaign",
                              "no level asked for has a route (levels with one: " +
                                  describeLevels(drivableLevels(root)) + ")");
    }

    // With --json the drive lines are written during the run and only the summary follows; the
    // text report is written as a whole afterwards.
    CampaignResult res = runCampaign(o, o.json ? &out : nullptr, err);
    if (res.exitCode == kExitUsage) return res.exitCode;
    if (o.json) {
        out << campaignSummaryJson(res) << "\n";
    } else {
        for (const CampaignDrive& d : res.drives) {
            out << "Level " << d.level << ": " << d.result;
            if (d.result == "failed") out << " (" << d.failReason << ")";
            out << ", accuracy " << d.accuracy << "%, coins " << d.coinsBefore << " -> " << d.coinsAfter
                << "\n";
            for (const MoneyStep& s : d.steps)
                out << "  " << s.what << " " << (s.change > 0 ? "+" : "") << s.change << " -> " << s.coins
                    << "\n";
        }
        if (res.exitCode == kExitOk)
            out << "Campaign complete: levels " << describeLevels(res.completed) << " in "
                << res.drives.size() << (res.drives.size() == 1 ? " drive" : " drives") << ", "
                << res.coinsEnd << " coins, loan " << res.loanEnd << "\n";
        else
            out << "Campaign stopped: " << res.why << "\n";
        if (!res.saved) out << "Progress could not be saved\n";
    }
    out.flush();
    return res.exitCode;
}

} // namespace lp::app
