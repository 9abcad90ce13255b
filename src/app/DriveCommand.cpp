#include "app/DriveCommand.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "content/FirstRun.h"
#include "content/Route.h"
#include "content/RouteInfo.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/LevelTable.h"
#include "drive/Station_Distance_Count.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace lp::app {

namespace fs = std::filesystem;

namespace {

const std::string kUsage = R"(usage: locopilot drive --level N [--autopilot | --input FILE] [options]
Drives level N headless, started as the pre-drive screen starts it: a new profile gets the
first-run values, the fuel is paid, and the scene levelN runs until the drive completes or
fails. The built-in driver drives unless --input gives the player's actions.
  --level N               the level (0 to 11; levels with a driving scene: 0 to 8)
  --autopilot             the built-in driver drives (the default)
  --input FILE            timed player actions instead (the format of 'locopilot run')
  --seconds S             stop after S seconds of game time (default 3600): "unfinished"
  --json                  print one line of JSON with the result
  --profile DIR           folder of the saved progress (default: the player's data folder)
  --content DIR           content folder (default: $LOCOPILOT_CONTENT, else the built-in one)
  --scene NAME_OR_FILE    drive another scene (a scene name or a .json scene file)
  --autopilot-skip-turns  the built-in driver takes no junction (for tests)
  --autopilot-skip-stops  the built-in driver stops at no station (for tests)
Exit status: 0 completed, 1 failed, 3 unfinished, 2 bad arguments or a drive that cannot start.
)";

DriveResult cannotStart(std::ostream& err, std::string msg) {
    DriveResult r;
    r.exitCode = kExitUsage;
    r.error = std::move(msg);
    err << "locopilot drive: " << r.error << "\n";
    return r;
}

// The route's length in whole kilometres: from its route file, else from the scene's distance
// counter (the sum of its stretches).
int routeKmFromScene(Engine& e) {
    if (GameObject* o = e.findIncludingInactive("RouteInfo"))
        if (auto* info = o->getComponent<RouteInfo>(); info && info->stationKm.size() >= 2)
            return static_cast<int>(info->stationKm.back() - info->stationKm.front());
    float km = 0;
    if (auto* counter = e.findObjectOfType<Station_Distance_Count>(true))
        for (float k : counter->STATION_KM)
            km += k;
    return static_cast<int>(km);
}

std::string formatClock(int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// The live status line: drive time, speed and limit, next station and how far, accuracy.
std::string statusLine(const DriveResult& r, const lp::game::AutopilotStatus* driver, float scale) {
    std::ostringstream o;
    int secs = GamePlayManager::instance ? GamePlayManager::instance->secTimer : GamePlayManager::Total_Time;
    o << formatClock(secs) << "  speed " << GameManager::speed << "/" << GameManager::speedLimit;
    if (GameManager::speedLimit_Min > 0) o << " (min " << GameManager::speedLimit_Min << ")";
    if (driver && driver->nextStop >= 0) {
        char buf[64];
        if (scale > 0)
            std::snprintf(buf, sizeof buf, "%.1f km", std::max(0.0f, driver->toNextStop) / scale);
        else
            std::snprintf(buf, sizeof buf, "%.0f m", std::max(0.0f, driver->toNextStop));
        o << "  next " << (driver->nextStation.empty() ? "station" : driver->nextStation) << " " << buf;
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", Station_Distance_Count::Current_Dist_KM);
        o << "  " << buf << " km driven";
    }
    o << "  accuracy " << GameManager::accuracy << "%  stops " << r.stops;
    return o.str();
}

} // namespace

const std::string& driveUsage() {
    return kUsage;
}

std::string driveJson(const DriveResult& r) {
    nlohmann::ordered_json j;
    j["level"] = r.level;
    j["from"] = r.from;
    j["to"] = r.to;
    j["routeKm"] = r.routeKm;
    j["result"] = r.result;
    j["failReason"] =
        r.result == "failed" ? nlohmann::ordered_json(r.failReason) : nlohmann::ordered_json(nullptr);
    j["accuracy"] = r.accuracy;
    j["driveSeconds"] = r.driveSeconds;
    j["stops"] = r.stops;
    j["fuel"] = r.fuel;
    j["coinsBefore"] = r.coinsBefore;
    j["coinsAfter"] = r.coinsAfter;
    j["accEarn"] = r.accEarn;
    j["hornEarn"] = r.hornEarn;
    j["wiperEarn"] = r.wiperEarn;
    j["frames"] = r.frames;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void selectLevelForDrive(int level) {
    lp::content::applyFirstRunValues();
    lp::content::refundPendingDrive();
    // The level chosen on the route map.
    GameManager::levelNo = level;
    PlayerPrefs::SetInt(Keys::CURRENT_SELECTED_LEVEL, level);
    if (const LevelDetails* details = LevelTable::find(level)) LevelTable::applyToGameManager(*details);
}

bool payForLevelDrive(const fs::path& contentRoot, int level, std::string& error) {
    const LevelDetails* details = LevelTable::find(level);
    if (!details) {
        error = "there is no level " + std::to_string(level);
        return false;
    }
    const std::string levelScene = "level" + std::to_string(level);
    lp::content::Route route;
    std::vector<std::string> errors;
    if (!lp::content::loadRoute(contentRoot, levelScene, route, errors)) {
        error = errors.empty() ? "no route file for " + levelScene : errors.front();
        return false;
    }
    const int trainType = lp::content::trainTypeForLevel(level);
    lp::content::DriveFigures f =
        lp::content::driveFiguresFor(trainType, static_cast<int>(route.lengthKm()), details->totalHorn_Wiper);
    lp::content::DriveStart start = lp::content::startPaidDrive(f, trainType);
    if (!start.started) {
        error = "the balance of " + std::to_string(start.balanceBefore) +
                " coins does not cover the fuel price of " + std::to_string(f.fuelPrice);
        return false;
    }
    return true;
}

DriveResult runDrive(const DriveOptions& options, std::ostream& out, std::ostream& err) {
    registerAllTypes();
    const LevelDetails* details = LevelTable::find(options.level);
    if (!details) return cannotStart(err, "there is no level " + std::to_string(options.level));
    if (!(options.dt > 0) || !std::isfinite(options.dt))
        return cannotStart(err, "the time step must be above 0");

    SessionOptions so = options.session;
    std::string sceneName = options.scene.empty() ? "level" + std::to_string(options.level) : options.scene;
    if (isSceneFilePath(sceneName)) {
        std::error_code ec;
        if (!fs::is_regular_file(sceneName, ec)) return cannotStart(err, "no scene file " + sceneName);
        so.sceneFiles.insert(so.sceneFiles.begin(), sceneName);
        sceneName = fs::path(sceneName).stem().string();
    }

    std::string error;
    auto session = makeSession(so, &error);
    if (!session) return cannotStart(err, error);
    Engine& engine = session->engine;

    DriveResult r;
    r.level = options.level;

    // ---- the pre-drive screen ----
    selectLevelForDrive(options.level);
    r.from = GameManager::fromStationName;
    r.to = GameManager::toStationName;
    const int trainType = lp::content::trainTypeForLevel(options.level);
    // A drive saved at a station of another level has to be finished first: the play button
    // switches the selection to that level instead of starting this one.
    const int savedStop = PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP);
    const int savedLevel = PlayerPrefs::GetInt(Keys::SAVE_LAST_LVL_EXIT);
    if (savedStop != 0 && savedLevel != options.level) {
        engine.quit();
        return cannotStart(err, "the profile holds a drive of level " + std::to_string(savedLevel) +
                                    " saved at a station; finish it first (--level " +
                                    std::to_string(savedLevel) + ")");
    }

    // The route's length: from the level's route file when it drives the level's own scene.
    std::optional<int> routeKm;
    const fs::path root =
        session->contentRoots.empty() ? defaultContentRoot() : session->contentRoots.front();
    const std::string levelScene = "level" + std::to_string(options.level);
    std::error_code ec;
    if (sceneName == levelScene && fs::is_regular_file(root / "routes" / (levelScene + ".json"), ec)) {
        lp::content::Route route;
        std::vector<std::string> errors;
        if (!lp::content::loadRoute(root, levelScene, route, errors)) {
            std::string all;
            for (const auto& e : errors)
                all += (all.empty() ? "" : "\n") + e;
            engine.quit();
            return cannotStart(err, all);
        }
        routeKm = static_cast<int>(route.lengthKm());
    }

    auto pay = [&](int km) -> bool {
        r.routeKm = km;
        lp::content::DriveFigures f = lp::content::driveFiguresFor(trainType, km, details->totalHorn_Wiper);
        lp::content::DriveStart start = lp::content::startPaidDrive(f, trainType);
        r.coinsBefore = start.balanceBefore;
        r.fuel = f.fuelPrice;
        if (!start.started) {
            error = "the balance of " + std::to_string(start.balanceBefore) +
                    " coins does not cover the fuel price of " + std::to_string(f.fuelPrice);
            return false;
        }
        return true;
    };
    if (routeKm && !pay(*routeKm)) {
        engine.quit();
        return cannotStart(err, error);
    }

    // The loading screen: the drive begins afresh.
    engine.setTimeScale(1);
    GameManager::speed = 0;
    GameManager::isGameOver = false;
    GameManager::isTrainStop = false;

    if (!engine.loadSceneNow(sceneName, &error)) {
        engine.quit();
        return cannotStart(err, error);
    }
    if (!routeKm && !pay(routeKmFromScene(engine))) {
        engine.quit();
        return cannotStart(err, error);
    }

    // ---- the drive ----
    std::optional<lp::game::Autopilot> pilot;
    std::optional<InputPlayer> player;
    if (options.input)
        player.emplace(*options.input);
    else
        pilot.emplace(engine, *session->input, options.autopilot);
    float scale = 0;
    if (GameObject* o = engine.findIncludingInactive("RouteInfo"))
        if (auto* info = o->getComponent<RouteInfo>()) scale = info->scale;

    bool wasStopped = GameManager::isTrainStop;
    bool settled = false;
    bool completed = false;
    const bool live = options.liveStatus;
    auto lastShown = std::chrono::steady_clock::now() - std::chrono::seconds(1);

    LoopHooks hooks;
    hooks.beforeFrame = [&](int64_t, double frameTime) {
        if (pilot)
            pilot->beforeFrame();
        else
            player->beforeFrame(*session->input, frameTime);
    };
    hooks.afterFrame = [&](int64_t) {
        if (GameManager::isTrainStop && !wasStopped) ++r.stops;
        wasStopped = GameManager::isTrainStop;
        GeneralFunctions* gf = GeneralFunctions::instance;
        if (gf && gf->driveSettled()) {
            settled = true;
            // The final stop shows its message and settles the drive in the same step.
            bool panel = gf->popupBG.size() > 3 && gf->popupBG[3] && gf->popupBG[3]->activeSelf();
            completed = panel || GameManager::msgDisplay == GamePlayManager::kTrainReachedSuccessfully;
            return false;
        }
        if (live) {
            // Shown at most ten times a second of wall time; the drive itself never looks at a clock.
            auto now = std::chrono::steady_clock::now();
            if (now - lastShown >= std::chrono::milliseconds(100)) {
                lastShown = now;
                out << "\r" << statusLine(r, pilot ? &pilot->status() : nullptr, scale) << "\x1b[K"
                    << std::flush;
            }
        }
        return true;
    };
    r.frames = runFrames(*session, framesFor(options.seconds, options.dt), options.dt, hooks);

    r.result = settled ? (completed ? "completed" : "failed") : "unfinished";
    r.exitCode = settled ? (completed ? kExitOk : kExitFailed) : kExitUnfinished;
    r.failReason = GameManager::failReason;
    r.accuracy = GameManager::accuracy;
    r.driveSeconds =
        GamePlayManager::instance ? GamePlayManager::instance->secTimer : GamePlayManager::Total_Time;
    r.accEarn = GameManager::Lvl_Acc_Earn;
    r.hornEarn = GameManager::Lvl_Horn_Earn;
    r.wiperEarn = GameManager::Lvl_Wiper_Earn;
    r.coinsAfter = PlayerPrefs::GetInt(Keys::TOTAL_XP);
    if (pilot) {
        if (settled) pilot->beforeFrame(); // the driver sees how the drive ended
        r.driver = pilot->status();
    }
    if (player) r.missedActions = player->missed();
    if (live) out << "\r" << statusLine(r, pilot ? &pilot->status() : nullptr, scale) << "\x1b[K\n";
    engine.quit();
    return r;
}

int driveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return kExitOk;
        }
    DriveOptions o;
    bool haveLevel = false, json = false, autopilot = false, skipTurns = false, skipStops = false;
    std::string inputFile;
    ArgReader r(args);
    std::string error;
    while (!r.done() && error.empty()) {
        if (!r.atOption()) return usageError(err, "drive", "unexpected argument '" + r.takePlain() + "'");
        std::string name = r.optionName();
        if (name == "--level") {
            auto v = r.takeValue(error);
            long long n = 0;
            if (v && (!parseInt(*v, n) || n < Keys::kFirstLevel || n > Keys::kLastLevel))
                error = "--level: expected a level number from 0 to 11, got '" + *v + "'";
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
            if (error.empty() && inputFile.empty()) error = "--input needs a file name";
        } else if (name == "--seconds") {
            auto v = r.takeValue(error);
            double s = 0;
            if (v && (!parseDouble(*v, s) || s < 0))
                error = "--seconds: expected a number of seconds from 0 up, got '" + *v + "'";
            else if (v)
                o.seconds = s;
        } else if (name == "--scene") {
            if (auto v = r.takeValue(error)) o.scene = *v;
            if (error.empty() && o.scene.empty()) error = "--scene needs a scene name or file";
        } else if (name == "--profile" || name == "--content") {
            auto v = r.takeValue(error);
            if (v && v->empty())
                error = name + " needs a folder";
            else if (v && name == "--profile")
                o.session.profileDir = fs::path(*v);
            else if (v)
                o.session.contentRoot = fs::path(*v);
        } else {
            error = "unknown option '" + name + "'";
        }
    }
    if (!error.empty()) return usageError(err, "drive", error);
    if (!haveLevel) return usageError(err, "drive", "no level given (--level N)");
    if (!inputFile.empty() && (autopilot || skipTurns || skipStops))
        return usageError(err, "drive", "give --input or the built-in driver (--autopilot), not both");
    o.autopilot.takeTurns = !skipTurns;
    o.autopilot.stopAtStations = !skipStops;

    registerAllTypes();
    if (!inputFile.empty()) {
        InputScript script;
        if (!loadInputScript(inputFile, script, error)) {
            err << "locopilot drive: " << error << "\n";
            return kExitUsage;
        }
        o.input = std::move(script);
    }
    o.liveStatus = !json && &out == &std::cout && ::isatty(STDOUT_FILENO);

    DriveResult res = runDrive(o, out, err);
    if (res.exitCode == kExitUsage) return res.exitCode;
    for (const auto& m : res.missedActions)
        err << "locopilot drive: " << m << "\n";
    if (json) {
        out << driveJson(res) << "\n";
    } else {
        out << "Level " << res.level << ", " << res.from << " to " << res.to << " (" << res.routeKm
            << " km): " << res.result;
        if (res.result == "failed")
            out << " (" << (res.failReason.empty() ? "no reason given" : res.failReason) << ")";
        out << "\n  drive time " << formatClock(res.driveSeconds) << ", accuracy " << res.accuracy << "%, "
            << res.stops << (res.stops == 1 ? " stop" : " stops") << ", " << res.frames << " frames\n"
            << "  fuel " << res.fuel << ", earned " << res.accEarn << " + horn " << res.hornEarn
            << " + wiper " << res.wiperEarn << "; coins " << res.coinsBefore << " -> " << res.coinsAfter
            << "\n";
        if (!o.input) {
            const auto& d = res.driver;
            out << "  driver: " << d.stopsMade << " stops, " << d.continues << " continues, "
                << d.turnsPressed << " turn presses, " << d.hornPresses << " horn, " << d.wiperPresses
                << " wiper, " << d.brakeApplications << " brake applications, " << d.panelsClosed
                << " panels closed\n";
        }
    }
    out.flush();
    return res.exitCode;
}

} // namespace lp::app
