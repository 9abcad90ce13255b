#pragma once
// What the built-in driver knows of the line ahead, read once from the scene as a driver learns
// a route: from its "RouteInfo" when the route builder made it, otherwise from the zones
// themselves (speed-limit signs, "TrainEndPoint", junction windows, bonus and rain zones,
// signals and lower-limit zones) laid along the engine's list `path`.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace lp {
class Engine;
class GameObject;
} // namespace lp

namespace lp::game {

// What the driver knows of the line, as track distances along the list `path` (scene units from
// its first waypoint). Zone positions are their centres; `half` values are half their length
// along the track.
struct TrackPlan {
    struct Stop {
        float centre = 0;
        float half = 0;
        std::string station; // name shown in the status line
    };
    struct Sign {
        float centre = 0;
        float half = 0;
        int limit = 0; // upper limit from the sign on
    };
    struct Window {
        float open = 0;  // centre of the zone that opens the window
        float close = 0; // centre of the zone that closes it
        float half = 0;
        std::string button; // "RBtn" or "LBtn"
    };
    struct Signal {
        float centre = 0;
        float half = 0;
        GameObject* greenLight = nullptr; // the lamp that shows the way is clear
    };
    struct LowerSign {
        float centre = 0;
        float half = 0;
        int lower = 0; // lower limit from the zone on
    };
    struct Stretch {
        float from = 0; // centre of the start zone
        float to = 0;   // centre of the stop zone
        float half = 0;
    };

    std::vector<Vec3> line;      // the waypoints of `path`
    std::vector<float> lineDist; // track distance of each waypoint
    std::vector<Stop> stops;     // in route order
    std::vector<Sign> signs;
    std::vector<Window> windows; // in the order of the turn code's turns
    std::vector<Stretch> horn, wiper, rain;
    std::vector<Signal> signals;       // signals that fail a train passing them at red
    std::vector<LowerSign> lowerSigns; // zones that set the lower limit
    std::string turnCode;
    bool fromRouteInfo = false;

    // The plan of the engine's scene (the current engine): from "RouteInfo" when the scene has
    // one, else from its zones laid along the train's track of the game's view. Empty `line`
    // when the scene has no train.
    static TrackPlan of(Engine& engine);
    // The route data or the zones only, without the signals and lower-limit zones of the scene.
    static TrackPlan scan(Engine& engine);
    // Track distance of the point of the line nearest to `p`; `segment` is the hint and the
    // answer (the segment found), -1 to search the whole line.
    float distanceOf(Vec3 p, int& segment) const;
    // Direction of the line at a track distance (unit length).
    Vec3 directionAt(float distance) const;
    // Track distance of an object: of the centre of its volume, else of its position.
    float distanceOfObject(const GameObject& o, int& segment) const;
    // Half the length along the line of an object's volume where it stands (0 without one).
    float halfLengthOf(const GameObject& o) const;
};

} // namespace lp::game
