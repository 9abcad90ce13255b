/*
 * Builds routes in a throwaway engine and measures the resulting scenes against the loaded route
 * data, returning the mismatches as error lines. addRouteValidator hooks validateRoutes into
 * SceneFiles; validateRoutes takes the route files in sorted order, goes no further with a file
 * whose data fails, and hands a scene that loaded to checkBuiltScene. There the engine's own
 * `path` list is the reference: coach lists, markers and station points are compared with it by
 * waypoint index or by track distance. Throughout, a list index times kWaypointSpacing is taken as
 * the track distance.
 */
#include "content/RouteChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/RouteBuilder.h"
#include "content/RouteInfo.h"
#include "drive/GamePlayManager.h"
#include "drive/Station_Distance_Count.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "platform/Triggers.h"
#include "train/CoachFollower.h"
#include "train/LastSave_Station.h"
#include "train/TrainScript.h"
#include "train/Train_Coach_CHECK.h"

namespace lp::content {

namespace fs = std::filesystem;

namespace {

constexpr float kDeg = kDegPerRadian;

// How far a coach's marker may lie off the track at a stop.
constexpr float kMarkerTolerance = 0.25f;

// The point and the heading of a waypoint list at a track distance.
Vec3 pathPoint(const std::vector<Vec3>& l, float d) {
    // An empty list yields the origin; returning here also keeps `l.size() - 1` below from
    // wrapping around.
    if (l.empty()) return {};
    // The fractional index is held inside the list, so distances before the start or past the end
    // give the end points. An index of 2.25 gives the point a quarter of the way from waypoint 2
    // to waypoint 3.
    float f = std::clamp(d / kWaypointSpacing, 0.0f, static_cast<float>(l.size() - 1));
    size_t i = std::min(static_cast<size_t>(f), l.size() - 1);
    if (i + 1 >= l.size()) return l.back();
    return l[i] + (l[i + 1] - l[i]) * (f - static_cast<float>(i));
}
float pathHeading(const std::vector<Vec3>& l, float d) {
    // The heading is taken from a chord one spacing long, centred on `d`, which evens out the kink
    // at a waypoint. At either end of the list pathPoint clamps one of the two points, and the
    // chord shrinks to half a spacing.
    Vec3 a = pathPoint(l, d - kWaypointSpacing / 2), b = pathPoint(l, d + kWaypointSpacing / 2);
    // With x as the first argument, 0 degrees is +z and 90 degrees is +x, the same convention as
    // TrackLine's headings.
    return std::atan2(b.x - a.x, b.z - a.z) * kDeg;
}
// Distance from `p` to the list near the track distance `near`.
float distanceToPath(const std::vector<Vec3>& l, Vec3 p, float near) {
    // This stays at the largest float when the window holds no segment, as with an empty list, so
    // the caller sees a huge distance and not a false match.
    float best = std::numeric_limits<float>::max();
    const int c = static_cast<int>(near / kWaypointSpacing), n = static_cast<int>(l.size());
    // Segment i joins points i - 1 and i, hence the start at 1 or later. With `near` at waypoint
    // 100 the loop covers segments 84 to 115. The window keeps a stretch of line that passes close
    // by at a quite different track distance from counting as a match.
    for (int i = std::max(1, c - 16); i < std::min(n, c + 16); ++i) {
        Vec3 a = l[static_cast<size_t>(i - 1)], ab = l[static_cast<size_t>(i)] - a;
        // Projects `p` onto the segment and clamps to its ends. The lower bound on the divisor
        // avoids dividing by zero where two waypoints coincide.
        float t = std::clamp(dot(p - a, ab) / std::max(1e-6f, dot(ab, ab)), 0.0f, 1.0f);
        best = std::min(best, distance(p, a + ab * t));
    }
    return best;
}

} // namespace

// Findings are gathered and the checks carry on, so one call can report several. Only a missing
// scene or a missing train script ends it early, because the later checks read both.
std::vector<std::string> checkBuiltScene(Engine& e, const Route& route) {
    std::vector<std::string> errors;
    auto fail = [&](const std::string& what) {
        errors.push_back("ROUTE: [" + route.file + "] built scene: " + what);
    };
    Scene* scene = e.currentScene();
    if (!scene) {
        fail("no scene");
        return errors;
    }
    GameObject* trainObj = SceneFiles::findPath(*scene, "Train");
    TrainScript* ts = trainObj ? trainObj->getComponent<TrainScript>() : nullptr;
    if (!ts) {
        fail("no \"Train\" with a TrainScript");
        return errors;
    }
    // The row names the lists this turn code uses. Without it the list checks are skipped, while
    // the checks that need just `path` still run.
    const TurnCodeRow* row = findTurnCode(ts->totalTurns);
    if (!row) fail("turn code \"" + ts->totalTurns + "\" is not in the branch table");
    if (ts->path.empty()) fail("the list path is empty");
    // The lists of one follower, `back` units behind the engine (0 for the engine itself): as
    // long as path, coinciding at each junction until its window closes (the turn is taken
    // inside it, and every vehicle switches list in the same frame), parting after the fork.
    auto checkLists = [&](const std::string& who, const PathFollower& f, float back) {
        if (!row) return;
        if (f.totalTurns != ts->totalTurns)
            fail(who + " has the turn code \"" + f.totalTurns + "\", the engine \"" + ts->totalTurns + "\"");
        if (f.path.size() != ts->path.size())
            fail(who + ": path has " + std::to_string(f.path.size()) + " waypoints, the engine's " +
                 std::to_string(ts->path.size()));
        // A code with n turns uses n + 1 lists, hence `<=`: one before the first turn and one
        // after each.
        for (int k = 0; k <= row->turns; ++k) {
            const auto& l = f.list(row->lists[k]);
            if (l.size() < f.path.size())
                fail(who + ": list " + pathName(row->lists[k]) + " has " + std::to_string(l.size()) +
                     " waypoints, fewer than path's " + std::to_string(f.path.size()));
        }
        for (const auto& j : route.junctions) {
            const auto& a = f.list(j.before);
            const auto& b = f.list(j.after);
            // Clamped before the cast, since converting a negative float to an unsigned type is
            // undefined.
            size_t close = static_cast<size_t>(std::max(0.0f, j.windowClose / kWaypointSpacing));
            size_t open = static_cast<size_t>(std::max(0.0f, j.announce / kWaypointSpacing));
            // Compares equal indexes, because a vehicle that switches list keeps its waypoint
            // index: if the two points differed there, it would be sent to another place on the
            // track. The size tests keep short lists from being read past their end.
            for (size_t i = open; i <= close && i < a.size() && i < b.size(); ++i)
                if ((a[i] - b[i]).length() > 0.01f) {
                    fail(who + ": lists " + pathName(j.before) + " and " + pathName(j.after) +
                         " part before the window of " + j.window + " closes (waypoint " + std::to_string(i) +
                         ")");
                    // One report per junction is enough; once the lists part, the following
                    // waypoints would mostly repeat it.
                    break;
                }
            // Element i of a trailing list lies `back` units behind the engine's element i, so the
            // index has to move ahead by that much to reach the same spot. For the third coach
            // that is 24 + 2 * 21 = 66 units more than for the engine. If the index falls outside
            // either list, the test is passed over.
            size_t beyond = static_cast<size_t>((j.fork + kSidingLength + back) / kWaypointSpacing);
            if (beyond < a.size() && beyond < b.size() && (a[beyond] - b[beyond]).length() < 5)
                fail(who + ": lists " + pathName(j.before) + " and " + pathName(j.after) +
                     " do not part after the fork at " + std::to_string(j.km) + " km");
        }
    };
    checkLists("the engine", *ts, 0);

    // The coaches: the checker with its eight coaches and markers; each coach a follower whose
    // path keeps its distance behind the engine's, and a marker at that distance on the engine.
    GameObject* coachesObj = SceneFiles::findPath(*scene, "Coaches");
    auto* check = coachesObj ? coachesObj->getComponent<Train_Coach_CHECK>() : nullptr;
    if (!check) {
        fail("no \"Coaches\" with a Train_Coach_CHECK");
    } else if (check->Coach_Obj.size() != static_cast<size_t>(kCoachCount) ||
               check->Coach_POS_Obj.size() != static_cast<size_t>(kCoachCount)) {
        fail("the coach checker has " + std::to_string(check->Coach_Obj.size()) + " coaches and " +
             std::to_string(check->Coach_POS_Obj.size()) + " markers, expected " +
             std::to_string(kCoachCount));
    } else {
        // Coaches are counted from 0 in the code and from 1 in the messages. coachBack gives 24
        // units for the first and 24 + 7 * 21 = 171 for the eighth.
        for (int c = 0; c < kCoachCount; ++c) {
            const std::string who = "coach " + std::to_string(c + 1);
            GameObject* coach = check->Coach_Obj[static_cast<size_t>(c)];
            GameObject* mark = check->Coach_POS_Obj[static_cast<size_t>(c)];
            const CoachFollower* f = coach ? coach->getComponent<CoachFollower>() : nullptr;
            if (!f || !mark) {
                fail(who + " has no coach follower or no marker");
                continue;
            }
            if (coach->activeSelf()) fail(who + " is switched on in the scene (the coach checker does that)");
            const float back = coachBack(c);
            // The marker may sit at any depth below the train, so the walk climbs parent by parent
            // until it meets the train or runs out of parents.
            bool onEngine = false;
            for (Transform* t = mark->transform().parent(); t && !onEngine; t = t->parent())
                onEngine = &t->gameObject() == trainObj;
            // The distance is a straight line between the two origins, which equals the distance
            // along the track only where the marker sits directly in line with the engine.
            if (!onEngine ||
                std::fabs(distance(mark->transform().position(), trainObj->transform().position()) - back) >
                    0.01f)
                fail(who + ": its marker does not ride on the engine " + std::to_string(back) +
                     " units behind it");
            // At every stop, wherever the engine stands in it, the marker lies on the track.
            const Transform& tt = trainObj->transform();
            // The marker's position in the engine's own frame; the conjugate undoes the engine's
            // rotation. This offset is fixed, so it can be applied to other engine positions below
            // without moving anything in the scene.
            const Vec3 local = tt.rotation().conjugate() * (mark->transform().position() - tt.position());
            // Starts at 1 because the departure station has no stopping point. The three offsets
            // are 3 units before the stop zone, its centre and its far edge.
            for (size_t k = 1; k < route.stations.size(); ++k)
                for (float offset : {-kStopZoneLength / 2 - 3, 0.0f, kStopZoneLength / 2}) {
                    const float d = route.stations[k].distance + offset;
                    // Puts the engine on the path at `d`, turned by yaw alone, and carries the
                    // marker along rigidly. On a bend the rigid marker leaves the curved track,
                    // and that sideways gap is what gets measured.
                    const Vec3 at =
                        pathPoint(ts->path, d) + Quat::euler(0, pathHeading(ts->path, d), 0) * local;
                    const float off = distanceToPath(ts->path, at, d - back);
                    if (off > kMarkerTolerance) {
                        fail(who + ": with the engine " + std::to_string(static_cast<int>(offset)) +
                             " units from the stop at " + route.stations[k].name + " its marker lies " +
                             std::to_string(off) + " units off the track");
                        // The `break` leaves only the inner loop; moving `k` to the end stops the
                        // outer one as well, so a coach gets at most one such error.
                        k = route.stations.size();
                        break;
                    }
                }
            checkLists(who, *f, back);
            // Compares a chord with a distance along the track, hence the wide tolerance of 1
            // unit. On a curve of radius 1200, the eighth coach's 171 units shorten by about 0.14.
            for (size_t i = 0; i < f->path.size() && i < ts->path.size(); ++i)
                if (std::fabs(distance(f->path[i], ts->path[i]) - back) > 1.0f) {
                    fail(who + ": waypoint " + std::to_string(i) + " of path is not " + std::to_string(back) +
                         " units behind the engine's");
                    break;
                }
        }
    }

    // The station placement: a point and a waypoint index for every station.
    GameObject* saveObj = SceneFiles::findPath(*scene, "SavePoints");
    auto* save = saveObj ? saveObj->getComponent<LastSave_Station>() : nullptr;
    if (!save) {
        fail("no \"SavePoints\" with a LastSave_Station");
    } else {
        if (save->Train_OBJ != trainObj) fail("the station placement does not place \"Train\"");
        if (save->Station_POINT.size() != route.stations.size() ||
            save->MAPPATH_Index.size() != route.stations.size())
            fail("the station placement has " + std::to_string(save->Station_POINT.size()) + " points and " +
                 std::to_string(save->MAPPATH_Index.size()) +
                 " waypoint indexes, expected one per station (" + std::to_string(route.stations.size()) +
                 ")");
        // Runs to the shorter of the two lists, so a count mismatch reported above cannot lead to
        // a read past the end.
        for (size_t k = 0; k < save->Station_POINT.size() && k < save->MAPPATH_Index.size(); ++k) {
            GameObject* p = save->Station_POINT[k];
            const int w = save->MAPPATH_Index[k];
            // The order of the tests matters: the null and range checks come first, so the
            // distance is computed only for a real point and a valid index.
            if (!p || w < 0 || w >= static_cast<int>(ts->path.size()) ||
                distance(p->transform().position(), ts->path[static_cast<size_t>(w)]) >
                    kWaypointSpacing + 0.01f)
                fail("station " + std::to_string(k) +
                     " has no placement point with a waypoint just ahead of it");
        }
    }
    // Stops, cameras, completion.
    size_t stops = 0;
    float completeAt = -1;
    std::vector<Vec3> stopCentres;
    for (auto& u : scene->objects()) {
        // Destroyed objects can still be in the scene's list and must not count as stops.
        if (u->isDestroyed()) continue;
        if (u->name() == "TrainEndPoint") {
            ++stops;
            stopCentres.push_back(u->transform().position());
        }
    }
    // One fewer than the stations, as the departure has none: four stations need three stopping
    // points.
    if (stops + 1 != route.stations.size())
        fail("expected " + std::to_string(route.stations.size() - 1) +
             " stopping points \"TrainEndPoint\", found " + std::to_string(stops));
    GameObject* all = SceneFiles::findPath(*scene, "AllScripts");
    GamePlayManager* gpm = all ? all->getComponent<GamePlayManager>() : nullptr;
    if (!gpm) {
        fail("no \"AllScripts\" with a GamePlayManager");
    } else {
        size_t cams = 0;
        // Empty slots are not counted, so a list of the right length with a null in it is still
        // reported.
        for (auto* c : gpm->cameraObject)
            cams += c != nullptr;
        if (cams != route.stations.size())
            fail("expected " + std::to_string(route.stations.size()) + " station cameras, found " +
                 std::to_string(cams));
    }
    const RouteInfo* info = nullptr;
    if (GameObject* io = SceneFiles::findPath(*scene, "RouteInfo")) info = io->getComponent<RouteInfo>();
    if (!info) {
        fail("no \"RouteInfo\"");
    } else {
        completeAt = info->completeDistance;
        size_t n = route.stations.size();
        // The point must lie strictly between the two stop zones, clear of both. Negating the
        // whole condition, rather than testing the opposite comparisons, makes a NaN distance fail
        // too.
        if (!(completeAt > route.stations[n - 2].distance + kStopZoneLength / 2 &&
              completeAt < route.stations[n - 1].distance - kStopZoneLength / 2))
            fail("\"Complet\" does not lie between the last two stops");
    }
    if (!SceneFiles::findPath(*scene, "Complet")) fail("no \"Complet\" zone");
    // Zones long enough that the fastest train cannot cross one between two frames.
    for (auto& u : scene->objects()) {
        if (u->isDestroyed()) continue;
        for (auto* b : u->getComponents<BoxCollider>()) {
            // Colliders that move are left out; the length rule is for zones that stay in place
            // while the train runs through them.
            if (b->isMoving()) continue;
            Vec3 s = u->transform().lossyScale();
            // The local z size scaled to world units. The absolute value keeps a mirrored object
            // from giving a negative length: size 4 at scale -10 is 40 units.
            float along = b->size.z * std::fabs(s.z);
            if (along < kMinZoneLength)
                fail("zone \"" + u->name() + "\" is " + std::to_string(along) +
                     " units long along the track, less than " + std::to_string(kMinZoneLength));
        }
    }
    // The distance counter knows every stop after the departure and the route's length.
    if (GameObject* dc = SceneFiles::findPath(*scene, "DistanceCounter")) {
        auto* counter = dc->getComponent<Station_Distance_Count>();
        if (!counter || counter->Station.size() + 1 != route.stations.size())
            fail("the distance counter does not list every stop after the departure");
        else {
            // Summed in double so that rounding over many stretches stays far below the 0.01 km
            // tolerance.
            double sum = 0;
            for (float k : counter->STATION_KM)
                sum += k;
            if (std::fabs(sum - route.lengthKm()) > 0.01)
                fail("the distance counter's stretches add up to " + std::to_string(sum) +
                     " km, the route is " + std::to_string(route.lengthKm()));
        }
    } else {
        fail("no \"DistanceCounter\"");
    }
    checkTrafficScene(e, route, errors);
    return errors;
}

// Each file passes through validation, the name check, loading and building in that order, and a
// failure in the first three moves on to the next file. A content root without a routes folder
// gives an empty result.
std::vector<std::string> validateRoutes(const fs::path& contentRoot) {
    std::vector<std::string> errors;
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(contentRoot / "routes", ec))
        for (const auto& d : fs::directory_iterator(contentRoot / "routes", ec))
            if (d.is_regular_file() && d.path().extension() == ".json") files.push_back(d.path());
    // Directory iteration has no defined order; sorting makes the report come out the same from
    // run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::vector<std::string> found = validateRoute(file);
        if (!found.empty()) {
            errors.insert(errors.end(), found.begin(), found.end());
            continue;
        }
        std::string name = file.stem().string();
        std::string label = file.filename().string();
        if (!isLevelName(name)) {
            errors.push_back("ROUTE: [" + label + "] expected a file name levelN.json");
            continue;
        }
        Route route;
        std::vector<std::string> loadErrors;
        if (!loadRoute(contentRoot, name, route, loadErrors)) {
            errors.insert(errors.end(), loadErrors.begin(), loadErrors.end());
            continue;
        }
        // Declared before the engine and read after the inner block, so messages logged while the
        // engine is being built, checked or destroyed are all within its lifetime.
        log::Capture cap;
        std::string err;
        // Lives outside the block because the findings are added after the engine is gone, behind
        // the captured log lines.
        std::vector<std::string> built;
        {
            Engine e;
            addRouteSource(e, contentRoot);
            if (!e.loadSceneNow(name, &err))
                errors.push_back(err);
            else
                built = checkBuiltScene(e, route);
        }
        // Anything above Info level counts as an error. The load error is skipped because it has
        // already been added, and lines that already start with a SCENE or ROUTE tag are kept as
        // they are, while others get this file's label.
        for (const auto& l : cap.lines())
            if (l.level != LogLevel::Info && l.text != err)
                errors.push_back(l.text.rfind("SCENE: [", 0) == 0 || l.text.rfind("ROUTE: [", 0) == 0
                                     ? l.text
                                     : "ROUTE: [" + label + "] warning while building: " + l.text);
        errors.insert(errors.end(), built.begin(), built.end());
    }
    return errors;
}

// The flag makes repeated calls harmless; a second registration would run the checks twice and
// double the errors.
void addRouteValidator() {
    static bool done = false;
    if (done) return;
    done = true;
    SceneFiles::addValidator([](const fs::path& root, std::vector<std::string>& errors) {
        std::vector<std::string> found = validateRoutes(root);
        errors.insert(errors.end(), found.begin(), found.end());
    });
}

} // namespace lp::content
