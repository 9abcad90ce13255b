#pragma once
// The route builder: expands a route description (content/routes/levelN.json, see Route.h)
// into the driving scene "levelN", the same way every time for the same file.
//
// The scene is written as a scene-file document in memory and built by the scene-file loader,
// so it has the same references, prefabs (the driving HUD, content/prefabs/driving_hud.json)
// and error messages as a hand-written scene. It holds:
//   - the controller "AllScripts" (GamePlayManager, GeneralFunctions), the distance counter,
//     the train "Train" (follower with the eight waypoint lists, trigger volume, Rigidbody,
//     crash body "Engine_New", the engine in the route's livery, driving cameras, the coaches'
//     position markers), the coaches "Coaches/Coach1".."Coach8" (followers on lists of their
//     own behind the engine's, with the coach checker), the station placement of a saved drive
//     ("SavePoints"), station cameras (one per station), the HUD with the route progress bar;
//   - the zones: speed-limit signs, junction windows with their announcements, sidings that
//     end at a buffer stop "Obstruct", station name zones, stopping points "TrainEndPoint",
//     "Complet", horn and wiper bonus windows, rain, tunnels, level crossings;
//   - scenery: platforms, name boards, signal posts with lamps, trees, houses, the ground;
//   - "RouteInfo" (RouteInfo.h) with the track distance of everything above.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/Route.h"
#include "platform/Math.h"

namespace lp {
class Engine;
}

namespace lp::content {

// The centre line of the route: waypoints every kWaypointSpacing along `path`, with the
// heading at each. Same route, same line.
struct TrackLine {
    std::vector<Vec3> points;
    std::vector<float> headings; // yaw in degrees (0 = +z, 90 = +x)
    // Position and yaw at a track distance (clamped to the line).
    Vec3 at(float distance) const;
    float headingAt(float distance) const;
};
TrackLine layTrack(const Route& route);

// The eight waypoint lists, by PathId (unused lists empty).
struct RouteLists {
    std::vector<Vec3> lists[kPathCount];
    const std::vector<Vec3>& operator[](PathId id) const { return lists[static_cast<int>(id)]; }
};
RouteLists buildLists(const Route& route, const TrackLine& line);

// The coaches. Eight coach objects follow the engine, each on lists of its own laid on the same
// track a fixed distance behind the engine's; the coach checker switches on as many as the
// selected train has, and at every station sets them back on their markers, which ride on the
// engine at the same distances.
inline constexpr int kCoachCount = 8;
inline constexpr float kFirstCoachBack = 24.0f; // from the engine's origin to the first coach's centre
inline constexpr float kCoachPitch = 21.0f;     // from one coach's centre to the next
// Distance along the track from the engine's origin back to the centre of coach `coach` (0-based).
float coachBack(int coach);
// The lists of a vehicle `back` units behind one that follows `lists`: element i of each list
// lies `back` units (measured along that list) behind its element i; before the first
// waypoint the list runs on straight back. Unused lists stay empty.
RouteLists trailingLists(const RouteLists& lists, float back);

// The scene document of a route (as a scene file would hold it).
nlohmann::json sceneDocument(const Route& route);

// Builds the scene of a route into the scene being built (or the current scene, as the scene
// loader does). False with the error text.
bool buildRouteScene(Engine& e, const std::filesystem::path& contentRoot, const Route& route,
                     std::string& error);

// Adds a scene source that builds scene "levelN" from CONTENT/routes/levelN.json when such a
// file exists (a scene without a route file is left to the other sources). A broken route
// file fails the load with its errors.
void addRouteSource(Engine& e, std::filesystem::path contentRoot);

// The route checks of `locopilot validate`: every routes/*.json is validated and built into a
// throwaway engine, and the built scene is checked (lists, zones, cameras, stops).
void addRouteValidator();
std::vector<std::string> validateRoutes(const std::filesystem::path& contentRoot);

// Checks of a built route scene (in the engine's current scene): parallel lists and their
// lengths, the turn code, one stopping point and one camera per stop, "Complet" before the
// last stop, zone lengths. Error lines, empty when all is well.
std::vector<std::string> checkBuiltScene(Engine& e, const Route& route);

} // namespace lp::content
