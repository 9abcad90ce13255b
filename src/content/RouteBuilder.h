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
#include "content/RouteChecks.h"
#include "content/RouteGeometry.h"

namespace lp {
class Engine;
}

namespace lp::content {

// "level" followed by digits: the name of a driving scene that a route file may build.
bool isLevelName(const std::string& name);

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

} // namespace lp::content
