/*
 * Turns command-line arguments into one headless drive of a level and reports how it went.
 * driveCommand fills DriveOptions and passes them to runDrive, which makes the session, selects
 * and pays for the drive, runs frames until its money is settled or time is up, then copies the
 * figures out and quits the engine. DrivePrep carries selection and payment forward, DriveResult
 * the outcome back. The steps share the preference store, GameManager's static fields and the live
 * view, so order matters: selection before payment, figures read before the quit, the save check
 * after it.
 */
#include "app/DriveCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "content/FirstRun.h"
#include "content/Route.h"
#include "content/RouteInfo.h"
#include "drive/LevelTable.h"
#include "game/Autopilot.h"
#include "game/GameView.h"
#include "game/MenuPilot.h"
#include "game/TrackPlan.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace lp::app {

namespace fs = std::filesystem;

namespace {

// One name serves as the scene to load, the route file's stem and the test for a level's own
// scene, so these must change together.
std::string levelScene(int level) {
    return "level" + std::to_string(level);
}

// The error goes both into the result and to err here, so a caller that sees kExitUsage must not
// print it again.
DriveResult cannotStart(std::ostream& err, std::string msg) {
    DriveResult r;
    r.exitCode = kExitUsage;
    r.error = std::move(msg);
    err << "locopilot drive: " << r.error << "\n";
    return r;
}

// Minutes are not folded into hours: 3725 seconds gives "62:05".
std::string formatClock(int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// The live status line: drive time, speed and limit, next station and how far, accuracy.
std::string statusLine(const lp::game::DriveView& d, int stops, const lp::game::AutopilotStatus* driver) {
    std::ostringstream o;
    o << formatClock(d.driveSeconds) << "  speed " << d.speed << "/" << d.limitMax << " km/h";
    // A lower limit is shown only where there is one; zero or less means none.
    if (d.limitMin > 0) o << " (min " << d.limitMin << ")";
    char buf[64];
    // Without a driver (an input file drives) or without a next stop, the line falls back to the
    // distance already driven.
    if (driver && driver->nextStop >= 0) {
        // Clamped so that a train slightly past its stopping point shows 0 rather than a negative
        // distance.
        const float toGo = std::max(0.0f, driver->toNextStop);
        // With no scale known the raw scene distance is shown as metres. With 0.01 km per unit,
        // 250 units read "2.5 km".
        if (d.kmPerUnit > 0)
            std::snprintf(buf, sizeof buf, "%.1f km", toGo * d.kmPerUnit);
        else
            std::snprintf(buf, sizeof buf, "%.0f m", toGo);
        o << "  next " << (driver->nextStation.empty() ? "station" : driver->nextStation) << " " << buf;
    } else {
        std::snprintf(buf, sizeof buf, "%.1f", d.distanceKm);
        o << "  " << buf << " km driven";
    }
    o << "  accuracy " << d.accuracy << "%  stops " << stops;
    return o.str();
}

// The route's whole kilometres for a scene that is not the level's own: its route details when
// it was built from a route, else the sum of its stretches.
int routeKmOfScene(const Engine& e) {
    // Two stations are needed to give a length, so a RouteInfo with fewer falls through to the
    // view's figure. The first station's kilometre need not be 0: stations from 12.0 to 42.9 make
    // 30 whole kilometres, as the cast drops the fraction.
    if (GameObject* o = e.findIncludingInactive("RouteInfo"))
        if (auto* info = o->getComponent<RouteInfo>(); info && info->stationKm.size() >= 2)
            return static_cast<int>(info->stationKm.back() - info->stationKm.front());
    return static_cast<int>(lp::game::readView().drive.routeKm);
}

// The selection half of the play button: first-run values, the refund of an abandoned drive,
// the level and its details. False with `prep.error` when the level is not in the table or a
// drive saved at another level's station must be finished first.
bool selectLevel(int level, const DrivePrepOptions& options, DrivePrep& prep) {
    // These two calls may change the stored values, so they come before the saved drive is looked
    // up and before payFuel reads the balance.
    lp::content::applyFirstRunValues();
    lp::content::refundPendingDrive();
    const int savedStop = PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP);
    const int savedLevel = PlayerPrefs::GetInt(Keys::SAVE_LAST_LVL_EXIT);
    // A stop number of 0 means no drive is waiting at a station. A drive saved at the requested
    // level itself passes straight through.
    if (savedStop != 0 && savedLevel != level) {
        if (!options.takeUpSavedDrive) {
            prep.error = "the profile holds a drive of level " + std::to_string(savedLevel) +
                         " saved at a station; finish it first (--level " + std::to_string(savedLevel) + ")";
            return false;
        }
        lp::log::info("DRIVE: taking up the drive of level " + std::to_string(savedLevel) +
                      " saved at a station");
        // From here on the saved level replaces the requested one. Asked for 2 with a drive saved
        // in 5, prep.level becomes 5, so callers must use prep.level and not their own argument.
        level = savedLevel;
    }
    // The table is checked before anything about the selection is written, so an unknown level
    // leaves the previous selection in place.
    const LevelDetails* details = LevelTable::find(level);
    if (!details) {
        prep.error = "there is no level " + std::to_string(level);
        return false;
    }
    prep.level = level;
    GameManager::levelNo = level;
    PlayerPrefs::SetInt(Keys::CURRENT_SELECTED_LEVEL, level);
    // Fills the station names that are read back just below, so it has to come before them.
    LevelTable::applyToGameManager(*details);
    prep.from = GameManager::fromStationName;
    prep.to = GameManager::toStationName;
    return true;
}

// The paying half: the fuel of a route of `km` whole kilometres.
bool payFuel(int km, DrivePrep& prep) {
    // Relies on selectLevel having succeeded for prep.level: the row is dereferenced without a
    // null check.
    const LevelDetails* details = LevelTable::find(prep.level);
    const int trainType = lp::content::trainTypeForLevel(prep.level);
    lp::content::DriveFigures f = lp::content::driveFiguresFor(trainType, km, details->totalHorn_Wiper);
    prep.routeKm = km;
    prep.fuel = f.fuelPrice;
    // Taken before any borrowing, so the report shows the player's own balance and not the one
    // topped up by the bank.
    prep.coinsBefore = PlayerPrefs::GetInt(Keys::TOTAL_XP);
    // A balance short of the fuel borrows the difference, as the inventory's bank lends it, as
    // long as the loan stays within the bank's limit; beyond that the drive cannot start.
    const int loan = PlayerPrefs::GetInt(Keys::Total_Borrow_Money);
    // Worked out in 64 bits so that neither this difference nor the loan sum below can overflow an
    // int.
    const int64_t shortBy = static_cast<int64_t>(f.fuelPrice) - prep.coinsBefore;
    if (shortBy > 0) {
        // A negative stored loan is refused outright, since it would otherwise widen what may be
        // borrowed. Because the loan is at least 0 past this test, the amount lent is itself
        // within the limit.
        if (loan < 0 || loan + shortBy > lp::game::kBankLimit) {
            prep.error = "the balance of " + std::to_string(prep.coinsBefore) +
                         " coins does not cover the fuel price of " + std::to_string(f.fuelPrice) +
                         " and the bank lends no more (the loan is " + std::to_string(loan) + " of at most " +
                         std::to_string(lp::game::kBankLimit) + ")";
            return false;
        }
        // Price 900, balance 250 and loan 100 make a shortfall of 650: the loan becomes 750 and
        // the balance 900, exactly what startPaidDrive needs to find.
        PlayerPrefs::SetInt(Keys::Total_Borrow_Money, loan + static_cast<int>(shortBy));
        PlayerPrefs::SetInt(Keys::TOTAL_XP, f.fuelPrice);
        prep.borrowed = static_cast<int>(shortBy);
        lp::log::info("DRIVE: borrowed " + std::to_string(shortBy) + " coins from the bank for the fuel");
    }
    // The payment itself happens here, after the loan has been added to the stored balance.
    lp::content::DriveStart start = lp::content::startPaidDrive(f, trainType);
    if (!start.started) {
        prep.error = "the balance of " + std::to_string(start.balanceBefore) +
                     " coins does not cover the fuel price of " + std::to_string(f.fuelPrice);
        return false;
    }
    prep.started = true;
    return true;
}

// The level's route length from its route file; false with every problem in `error`.
bool routeKmOfLevel(const fs::path& contentRoot, int level, int& km, std::string& error) {
    lp::content::Route route;
    std::vector<std::string> errors;
    if (!lp::content::loadRoute(contentRoot, levelScene(level), route, errors)) {
        // Problems are joined with line breaks in between, so a single one stays on one line.
        for (const auto& e : errors)
            error += (error.empty() ? "" : "\n") + e;
        // A failure that lists no problem still gets a message, because callers show this text as
        // the only reason.
        if (error.empty()) error = "no route file for " + levelScene(level);
        return false;
    }
    // Part kilometres are not charged: 30.9 km counts as 30.
    km = static_cast<int>(route.lengthKm());
    return true;
}

// ---- the three parts of a drive: start it, run it, read how it ended ----

// Makes the session, prepares the drive as the play button does and loads its scene. Null with
// the reason in `error` when the drive cannot start. A level's fuel is paid before its scene
// loads (as the play button does); should the scene then fail, the next start refunds it as it
// refunds any abandoned drive.
std::unique_ptr<GameSession> startDrive(const DriveOptions& options, DrivePrep& prep, std::string& error) {
    // Checked first, while there is no session to shut down and nothing has been paid.
    if (std::string e = checkRunLength(options.seconds, options.dt); !e.empty()) {
        error = e;
        return nullptr;
    }
    SessionOptions so = options.session;
    std::string sceneName = options.scene.empty() ? levelScene(options.level) : options.scene;
    if (isSceneFilePath(sceneName)) {
        // The error_code form does not throw, so a path that cannot be examined is reported like
        // one that does not exist.
        std::error_code ec;
        if (!fs::is_regular_file(sceneName, ec)) {
            error = "no scene file " + sceneName;
            return nullptr;
        }
        // The file joins the session's scene files and is then loaded by its stem:
        // "tests/hill.json" becomes the scene "hill".
        so.sceneFiles.insert(so.sceneFiles.begin(), sceneName);
        sceneName = fs::path(sceneName).stem().string();
    }
    auto session = makeSession(so, &error);
    if (!session) return nullptr;
    Engine& engine = session->engine;
    // Every failure after the session exists goes through here, so the engine is quit before the
    // session is destroyed. The reason is taken by value because callers pass `error` itself,
    // which is being assigned.
    auto giveUp = [&](std::string why) -> std::unique_ptr<GameSession> {
        error = std::move(why);
        engine.quit();
        return nullptr;
    };

    // Compared after a file path has been cut to its stem, so a file named level3.json with level
    // 3 counts as the level's own scene and is charged by the level's route file.
    const bool ownScene = sceneName == levelScene(options.level);
    if (ownScene) {
        // Default options are used, so a drive saved at another level's station stops the start
        // instead of being taken up.
        prep = prepareDrive(session->contentRoots.front(), options.level);
        if (!prep.started) return giveUp(prep.error);
    } else if (!selectLevel(options.level, {}, prep)) {
        return giveUp(prep.error);
    }

    // The loading screen: the drive begins afresh.
    engine.setTimeScale(1);
    // These are static and would carry over from an earlier drive in the same process, so they are
    // cleared before the scene loads.
    GameManager::speed = 0;
    GameManager::isGameOver = false;
    GameManager::isTrainStop = false;
    bool loaded = false;
    {
        // A scene that does not load is reported once, as this command's error.
        lp::log::Capture held(lp::log::Capture::Mode::Hold);
        loaded = engine.loadSceneNow(sceneName, &error);
        held.printHeld(loaded ? std::string() : error);
    }
    if (!loaded) return giveUp(error);
    // Another scene is paid for by its own length once it is there.
    if (!ownScene && !payFuel(routeKmOfScene(engine), prep)) return giveUp(prep.error);
    // The caller now owns a running engine and has to quit it, which is also what flushes the
    // store.
    return session;
}

// With both fields at their defaults the frames simply ran out, which collectResult reports as
// unfinished.
struct DriveEnd {
    bool settled = false;   // the drive's money was settled
    std::string inputError; // an input line named an object the scene does not have
};

// Signals passed at green, and the seconds the train stood before red ones (not at a station),
// as a driver sees them from the cab.
struct SignalWatch {
    lp::game::TrackPlan plan;
    bool planned = false;
    // Also the index of the next signal ahead. It only moves forward, so the signals must be
    // ordered by distance, and a train that rolls back does not count one twice.
    size_t behind = 0; // signals passed
    int segment = -1;

    void frame(lp::Engine& engine, const lp::game::DriveView& d, float dt, DriveResult& r) {
        // Built on the first frame rather than at construction, then kept for the rest of the
        // drive.
        if (!planned) {
            plan = lp::game::TrackPlan::of(engine);
            planned = true;
        }
        // Scenes without a train, a track line or signals leave both counts at zero.
        if (!d.train || plan.line.empty() || plan.signals.empty()) return;
        // The segment found is kept in the member between frames and handed in again each time.
        const float s = plan.distanceOfObject(*d.train, segment);
        // A signal with no green light object counts as not green.
        auto green = [](const lp::game::TrackPlan::Signal& sg) { return sg.greenLight && sg.greenLight->activeSelf(); };
        // A loop, since one frame may carry the train past several signals. With centres at 100
        // and 400 and the train at 420, both are passed. A signal passed at red still advances the
        // index but adds nothing to the count.
        while (behind < plan.signals.size() && s > plan.signals[behind].centre)
            if (green(plan.signals[behind++])) ++r.signals;
        // Time counts only when the signal can be the reason for standing, so waiting to start,
        // station stops, pauses and the end are excluded. With the next signal at 400, a train at
        // 180 is 220 away and counts; one at 100 is 300 away and does not.
        if (behind < plan.signals.size() && d.speed == 0 && !d.waitingToStart && !d.standingAtStation &&
            !d.ended && !d.paused && !green(plan.signals[behind]) && plan.signals[behind].centre - s < kSignalSight)
            r.signalWait += dt;
    }
    static constexpr float kSignalSight = 250; // scene units: a train standing this near waits for it
};

// Runs the frames until the drive is settled, the time is up or the input file goes wrong,
// refreshing the status line when asked. Counts the station stops into `r`.
DriveEnd driveLoop(GameSession& session, const DriveOptions& options, DriveResult& r, std::ostream& out,
                   std::optional<lp::game::Autopilot>& pilot) {
    // Exactly one of player and pilot is filled, and the hooks below depend on that. The pilot
    // belongs to the caller, which reads its status after the loop.
    std::optional<InputPlayer> player;
    if (options.input)
        player.emplace(*options.input, &session.engine);
    else
        pilot.emplace(session.engine, *session.input,
                      lp::game::AutopilotOptions{options.takeTurns, options.stopAtStations});

    DriveEnd end;
    SignalWatch signals;
    // Starting from the present state keeps a drive that begins at a platform from counting that
    // as a stop made.
    bool wasStopped = lp::game::readView().drive.standingAtStation;
    // Set one second back so that the very first frame already shows the status line.
    auto lastShown = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    LoopHooks hooks;
    hooks.beforeFrame = [&](int64_t, double frameTime) {
        if (pilot)
            pilot->beforeFrame();
        else
            player->beforeFrame(*session.input, frameTime);
    };
    // Returning false ends runFrames. The input error is tested first, so nothing from a frame
    // with a bad line is added to the result.
    hooks.afterFrame = [&](int64_t) {
        if (player && !player->error().empty()) {
            end.inputError = player->error();
            return false;
        }
        const lp::game::DriveView d = lp::game::readView().drive;
        // Counts the change from running to standing, so a stop lasting hundreds of frames adds
        // one.
        if (d.standingAtStation && !wasStopped) ++r.stops;
        wasStopped = d.standingAtStation;
        // Turns only add up while the train runs (a failed drive clears the first ones after).
        if (!d.ended && d.turnsTakenSides.size() > r.turns.size()) r.turns = d.turnsTakenSides;
        // Comes before the settled check so that the last frame is included.
        signals.frame(session.engine, d, static_cast<float>(options.dt), r);
        // The wait is for the settling and not just the end of the drive, because the earnings and
        // final balance are read afterwards.
        if (d.settled) {
            end.settled = true;
            return false;
        }
        if (options.liveStatus) {
            // Shown at most ten times a second of wall time; the drive itself never looks at a clock.
            auto now = std::chrono::steady_clock::now();
            if (now - lastShown >= std::chrono::milliseconds(100)) {
                lastShown = now;
                out << "\r" << statusLine(d, r.stops, pilot ? &pilot->status() : nullptr) << "\x1b[K"
                    << std::flush;
            }
        }
        return true;
    };
    // The time limit is turned into a number of fixed steps, so it measures game time however fast
    // the machine runs.
    r.frames = runFrames(session, framesFor(options.seconds, options.dt), options.dt, hooks);
    if (player) r.missedActions = player->missed();
    return end;
}

// How the drive ended, as the game shows it.
void collectResult(const DriveEnd& end, DriveResult& r) {
    // Reads the live game, so this must run after the loop and before the engine quits.
    const lp::game::View v = lp::game::readView();
    const lp::game::DriveView& d = v.drive;
    // A drive that reached its end but was cut off before the settling is reported as unfinished,
    // not completed.
    const bool completed = end.settled && d.completed;
    r.result = end.settled ? (completed ? "completed" : "failed") : "unfinished";
    r.exitCode = end.settled ? (completed ? kExitOk : kExitFailed) : kExitUnfinished;
    r.failReason = d.failReason;
    r.accuracy = d.accuracy;
    r.driveSeconds = d.driveSeconds;
    r.accEarn = d.accuracyEarn;
    r.hornEarn = d.hornEarn;
    r.wiperEarn = d.wiperEarn;
    r.coinsAfter = v.coins;
    // The longer record wins: if the loop saw "LR" and a failed drive has since cleared its list,
    // "LR" stays.
    if (d.turnsTakenSides.size() > r.turns.size()) r.turns = d.turnsTakenSides;
}

// Filled by position and all of the same type, so the order here must match DriverSummary's
// fields; a swap would still compile.
DriverSummary summaryOf(const lp::game::AutopilotStatus& s) {
    return {s.stopsMade,    s.continues,         s.turnsPressed, s.hornPresses,
            s.wiperPresses, s.brakeApplications, s.panelsClosed, s.leverThrows};
}

} // namespace

// Walks the table rather than the folder, so the result follows the table's order and a route file
// without a row is left out.
std::vector<int> drivableLevels(const fs::path& contentRoot) {
    std::vector<int> levels;
    std::error_code ec;
    for (const LevelDetails& row : LevelTable::rows())
        if (fs::is_regular_file(contentRoot / "routes" / (levelScene(row.levelNo) + ".json"), ec))
            levels.push_back(row.levelNo);
    return levels;
}

// Expects ascending levels: a run is recognised by each number being one more than the last.
std::string describeLevels(const std::vector<int>& levels) {
    if (levels.empty()) return "none";
    bool contiguous = true;
    for (size_t i = 1; i < levels.size(); ++i)
        contiguous = contiguous && levels[i] == levels[i - 1] + 1;
    if (levels.size() == 1) return std::to_string(levels[0]);
    // A range needs three or more levels; 3 and 4 alone read "3 and 4".
    if (contiguous && levels.size() > 2)
        return std::to_string(levels.front()) + " to " + std::to_string(levels.back());
    std::string s;
    // The last item is joined with "and", the ones between with commas, and the first has nothing
    // before it.
    for (size_t i = 0; i < levels.size(); ++i)
        s += (i == 0 ? "" : i + 1 == levels.size() ? " and " : ", ") + std::to_string(levels[i]);
    return s;
}

// An empty string means the level is fine, so callers test for text and pass it on as the error.
std::string checkDrivableLevel(const fs::path& contentRoot, int level) {
    const std::vector<int> levels = drivableLevels(contentRoot);
    if (std::find(levels.begin(), levels.end(), level) != levels.end()) return {};
    return "there is no driving scene for level " + std::to_string(level) +
           " (levels with one: " + describeLevels(levels) + ")";
}

// Each early return leaves started false with the reason in prep.error, which is how callers tell
// failure.
DrivePrep prepareDrive(const fs::path& contentRoot, int level, const DrivePrepOptions& options) {
    DrivePrep prep;
    prep.level = level;
    // Selection comes first because it may switch levels, and the route length below must belong
    // to prep.level.
    if (!selectLevel(level, options, prep)) return prep;
    int km = 0;
    if (options.routeKm)
        km = *options.routeKm;
    else if (!routeKmOfLevel(contentRoot, prep.level, km, prep.error))
        return prep;
    // The return value is not needed here: payFuel has already put the outcome into prep.
    payFuel(km, prep);
    return prep;
}

std::string driveJson(const DriveResult& r) {
    // The ordered type keeps keys in the order they are added, so this sequence is the printed
    // one.
    nlohmann::ordered_json j;
    j["level"] = r.level;
    j["from"] = r.from;
    j["to"] = r.to;
    j["routeKm"] = r.routeKm;
    j["result"] = r.result;
    // Null unless the drive failed, even if the game holds a reason; a failure without one gives
    // an empty string.
    j["failReason"] =
        r.result == "failed" ? nlohmann::ordered_json(r.failReason) : nlohmann::ordered_json(nullptr);
    j["accuracy"] = r.accuracy;
    j["driveSeconds"] = r.driveSeconds;
    j["stops"] = r.stops;
    j["signals"] = r.signals;
    // Rounded to a tenth to hide the error from summing many small steps: 12.3400002 prints as
    // 12.3.
    j["signalWait"] = std::round(r.signalWait * 10) / 10;
    j["fuel"] = r.fuel;
    j["coinsBefore"] = r.coinsBefore;
    j["borrowed"] = r.borrowed;
    j["coinsAfter"] = r.coinsAfter;
    j["accEarn"] = r.accEarn;
    j["hornEarn"] = r.hornEarn;
    j["wiperEarn"] = r.wiperEarn;
    j["turns"] = r.turns;
    j["frames"] = r.frames;
    j["saved"] = r.saved;
    // An indent of -1 keeps the report on one line, and bytes that are not valid UTF-8 are
    // replaced instead of throwing.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

DriveResult runDrive(const DriveOptions& options, std::ostream& out, std::ostream& err) {
    // Called here as well as in driveCommand because other callers may come straight to runDrive.
    registerAllTypes();
    DrivePrep prep;
    std::string error;
    std::unique_ptr<GameSession> session = startDrive(options, prep, error);
    if (!session) return cannotStart(err, error);

    // The level comes from prep and not from the options, as it is the one actually selected.
    DriveResult r;
    r.level = prep.level;
    r.from = prep.from;
    r.to = prep.to;
    r.routeKm = prep.routeKm;
    r.fuel = prep.fuel;
    r.coinsBefore = prep.coinsBefore;
    r.borrowed = prep.borrowed;

    // Declared after the session it refers to, so it is destroyed first; declared outside
    // driveLoop so its status outlives the loop.
    std::optional<lp::game::Autopilot> pilot;
    const DriveEnd end = driveLoop(*session, options, r, out, pilot);
    // The status line has no line end while it is being refreshed, so one is printed before the
    // error. The figures gathered so far are dropped.
    if (!end.inputError.empty()) {
        if (options.liveStatus) out << "\n";
        session->engine.quit();
        return cannotStart(err, end.inputError);
    }
    collectResult(end, r);
    if (pilot) {
        // The loop stopped before another beforeFrame could run, so this extra call lets the pilot
        // take in the final state before its counts are copied.
        if (end.settled) pilot->beforeFrame(); // the driver sees how the drive ended
        r.driver = summaryOf(pilot->status());
    }
    if (options.liveStatus)
        out << "\r" << statusLine(lp::game::readView().drive, r.stops, pilot ? &pilot->status() : nullptr)
            << "\x1b[K\n";
    session->engine.quit(); // flushes the store
    // Meaningful only after the quit, since that is when the store is written. A failed save then
    // replaces even the exit code of a completed drive.
    r.saved = !session->prefs->saveFailed();
    if (!r.saved) r.exitCode = kExitUnsaved;
    return r;
}

std::string driveUsage() {
    // The levels are looked up in the default content folder when the help is built, so a
    // --content argument does not change them.
    const std::string levels = describeLevels(drivableLevels(defaultContentRoot()));
    return R"(usage: locopilot drive --level N [--autopilot | --input FILE] [options]
Drives level N headless, started as the pre-drive screen starts it: a new profile gets the
first-run values, the fuel is paid, and the level's driving scene (built from its route file)
runs until the drive completes or fails. The built-in driver drives unless --input gives the
player's actions.
  --level N               the level: one with a driving scene ()" +
           levels + R"()
  --autopilot             the built-in driver drives (the default)
  --input FILE            timed player actions instead (the format of 'locopilot run'); a line
                          naming an object the scene does not have is an error
  --seconds S             stop after S seconds of game time, at most 1e9 (default 3600): "unfinished"
  --json                  print one line of JSON with the result
  --verbose               show the game's diagnostics (also LOCOPILOT_LOG=info)
  --profile DIR           folder of the saved progress (default: the player's data folder)
  --content DIR           content folder (default: $LOCOPILOT_CONTENT, else the one installed
                          with the program)
  --scene NAME_OR_FILE    drive another scene (a scene name or a .json scene file)
  --autopilot-skip-turns  the built-in driver takes no junction (for tests)
  --autopilot-skip-stops  the built-in driver stops at no station (for tests)
Exit status: 0 completed, 1 failed, 3 unfinished, 2 bad arguments or a drive that cannot start,
4 the progress could not be saved (whatever the result; "saved": false in --json).
)";
}

int driveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Help is looked for before parsing, so it is shown even when other arguments are wrong.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            out << driveUsage();
            return kExitOk;
        }
    DriveOptions o;
    bool haveLevel = false, json = false, autopilot = false, skipTurns = false, skipStops = false;
    std::string inputFile;
    ArgReader r(args);
    std::string error;
    // Parsing stops at the first error, which is the one reported.
    while (!r.done() && error.empty()) {
        if (!r.atOption()) return usageError(err, "drive", "unexpected argument '" + r.takePlain() + "'");
        std::string name = r.optionName();
        if (name == "--level") {
            // When the value is missing, takeValue gives nothing and sets the error, so neither
            // branch below runs.
            auto v = r.takeValue(error);
            // Parsed wider than int so the range can be tested before the cast, where 4294967297
            // would typically become 1.
            long long n = 0;
            // Beyond the int range a number would wrap onto another level.
            if (v && (!parseInt(*v, n) || n < std::numeric_limits<int>::min() ||
                      n > std::numeric_limits<int>::max()))
                error = "--level: expected a level number, got '" + *v + "'";
            else if (v) {
                o.level = static_cast<int>(n);
                haveLevel = true;
            }
        } else if (name == "--autopilot") {
            r.takeFlag();
            autopilot = true;
        } else if (name == "--autopilot-skip-turns") {
            r.takeFlag();
            skipTurns = true;
        } else if (name == "--autopilot-skip-stops") {
            r.takeFlag();
            skipStops = true;
        } else if (name == "--json") {
            r.takeFlag();
            json = true;
        } else if (name == "--input") {
            if (auto v = r.takeValue(error)) inputFile = *v;
            // Catches an empty argument, which would otherwise look like no --input and quietly
            // let the built-in driver drive.
            if (error.empty() && inputFile.empty()) error = "--input needs a file name";
        } else if (name == "--seconds") {
            auto v = r.takeValue(error);
            double s = 0;
            // Zero is accepted, and both ends of the range are included.
            if (v && (!parseDouble(*v, s) || s < 0 || s > kMaxSeconds))
                error = "--seconds: expected a number of seconds from 0 to " + formatNumber(kMaxSeconds) +
                        ", got '" + *v + "'";
            else if (v)
                o.seconds = s;
        } else if (name == "--scene") {
            if (auto v = r.takeValue(error)) o.scene = *v;
            if (error.empty() && o.scene.empty()) error = "--scene needs a scene name or file";
        } else if (!takeSessionOption(r, o.session, error)) {
            // Reached when neither the names above nor the options shared with other sessions
            // match.
            error = "unknown option '" + name + "'";
        }
    }
    if (!error.empty()) return usageError(err, "drive", error);
    if (!haveLevel) return usageError(err, "drive", "no level given (--level N)");
    // The skip flags only mean something to the built-in driver, so they conflict with --input
    // just as --autopilot does.
    if (!inputFile.empty() && (autopilot || skipTurns || skipStops))
        return usageError(err, "drive", "give --input or the built-in driver (--autopilot), not both");
    o.takeTurns = !skipTurns;
    o.stopAtStations = !skipStops;
    // A scene named with --scene needs no route file for its level, so this check is left out;
    // selectLevel still requires a table row.
    if (o.scene.empty()) {
        const fs::path root = o.session.contentRoot.empty() ? defaultContentRoot() : o.session.contentRoot;
        if (std::string e = checkDrivableLevel(root, o.level); !e.empty()) return usageError(err, "drive", e);
    }

    registerAllTypes();
    if (!inputFile.empty()) {
        InputScript script;
        // Read before the drive starts, so an unreadable script costs no fuel.
        if (!loadInputScript(inputFile, script, error)) {
            err << "locopilot drive: " << error << "\n";
            return kExitUsage;
        }
        o.input = std::move(script);
    }
    // The line uses carriage returns and escape codes, so it is limited to a real terminal and
    // kept out of files, string streams and JSON output.
    o.liveStatus = !json && &out == &std::cout && ::isatty(STDOUT_FILENO);

    DriveResult res = runDrive(o, out, err);
    // runDrive has already written the reason to err, so nothing goes to out, not even with
    // --json.
    if (res.exitCode == kExitUsage) return res.exitCode;
    if (json) {
        out << driveJson(res) << "\n";
    } else {
        out << "Level " << res.level << ", " << res.from << " to " << res.to << " (" << res.routeKm
            << " km): " << res.result;
        if (res.result == "failed")
            out << " (" << (res.failReason.empty() ? "no reason given" : res.failReason) << ")";
        out << "\n  drive time " << formatClock(res.driveSeconds) << ", accuracy " << res.accuracy << "%, "
            << res.stops << (res.stops == 1 ? " stop" : " stops") << ", " << res.frames << " frames\n";
        // Left out when there is nothing to tell, as on a route without signals.
        if (res.signals > 0 || res.signalWait > 0) {
            char wait[32];
            std::snprintf(wait, sizeof wait, "%.1f", res.signalWait);
            out << "  " << res.signals << (res.signals == 1 ? " signal" : " signals") << " passed at green, "
                << wait << " s stood at red\n";
        }
        out
            << "  fuel " << res.fuel << ", earned " << res.accEarn << " + horn " << res.hornEarn
            << " + wiper " << res.wiperEarn << "; coins " << res.coinsBefore << " -> " << res.coinsAfter
            << "\n";
        if (!res.saved) out << "  Progress could not be saved\n";
        // With an input file there was no built-in driver and its counts would all be zero.
        if (!o.input) {
            const auto& d = res.driver;
            out << "  driver: " << d.stopsMade << " stops, " << d.continues << " continues, "
                << d.turnsPressed << " turn presses, " << d.leverThrows << " lever throws, " << d.hornPresses
                << " horn, " << d.wiperPresses << " wiper, " << d.brakeApplications << " brake applications, "
                << d.panelsClosed << " panels closed\n";
        }
    }
    out.flush();
    return res.exitCode;
}

} // namespace lp::app
