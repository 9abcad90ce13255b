#pragma once
// The route format's lower limits, limit schedule, first-drive hints, tutorial hands and
// automatic turns (content/README.md, "Routes"):
//
//   "minLimits": [{"km": 8.2, "min": 20}, {"km": 8.9, "min": 0}],
//   "schedule":  [{"km": 0, "min": 0, "max": 50}, {"km": 12, "min": 30, "max": 80}],
//   "tutorial":  [{"km": 1.5, "hint": "Break_Tutorial"}, {"hint": "FirstRight"}],
//   "hands":     [{"from": 40.9, "to": 41.4, "side": "R"}],
//   "autoTurns": [{"km": 7.25, "side": "L"}]
//
// A lower-limit zone sets the lower limit from its post on (0 lifts it); the schedule sets both
// limits once the distance driven reaches each entry's whole km; a hint zone shows its panel on
// the first drive (a hint named after a track zone the route already has, "FirstRight",
// "LeftTurnAhead" or "AITrainStart", goes on that zone and takes no km); a hand stretch blinks
// the hand over the turn button of its side; an automatic turn zone takes the next turn of its
// side inside an open junction window.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lp::content {

struct Route;

// From here on the lower limit is `min`.
struct RouteMinLimit {
    double km = 0;
    int min = 0;
    float distance = 0;
};

// One band of the distance schedule: from `km` driven on, the band is min to max.
struct RouteBand {
    int km = 0;
    int min = 0, max = 0;
};

struct RouteHint {
    std::string hint;   // the zone name: "Break_Tutorial", "FirstRight", ...
    double km = 0;      // for a zone of its own
    float distance = 0; // its track distance (unused for a hint on a track zone)
    bool onTrackZone = false;
};

struct RouteHands {
    double fromKm = 0, toKm = 0;
    float from = 0, to = 0;
    char side = 'R';
};

struct RouteAutoTurn {
    double km = 0;
    float distance = 0;
    char side = 'R';
};

struct RouteTrackside {
    std::vector<RouteMinLimit> minLimits;
    std::vector<RouteBand> schedule;
    std::vector<RouteHint> hints;
    std::vector<RouteHands> hands;
    std::vector<RouteAutoTurn> autoTurns;
};

// The route file keys parsed here.
inline constexpr const char* kTracksideKeys[] = {"minLimits", "schedule", "tutorial", "hands", "autoTurns"};

// Least track distance between lifting a lower limit and the stop that follows it, so that the
// train can come to stand without running under the limit.
inline constexpr float kLowerLimitClearance = 150.0f;
// Least gap between the lower and the upper limit while a lower limit holds.
inline constexpr int kLowerLimitGap = 10;

// The hint panels of the driving HUD, by the zone name they serve.
std::string hintPanelPath(const std::string& hint);
// Every hint the format knows, in the order of the hint table.
const std::vector<std::string>& hintNames();

// Parses the keys above of a route document into `r.trackside` once the rest of the route
// (stations, limits, junctions) is parsed; every problem is appended to `errors` as
// "ROUTE: [file] /json/path: what".
void parseRouteTrackside(const nlohmann::json& doc, Route& r, std::vector<std::string>& errors);

// Scene objects for the route: lower-limit zones, the schedule, hint zones, hand and automatic
// turn zones. `zone(name, distance, length, scripts)` makes a trigger zone across the track.
// Hints on track zones are added to the first object of that name in `objects`.
using ZoneMaker = std::function<nlohmann::json(const std::string& name, float distance, float length,
                                               nlohmann::json scripts)>;
void addRouteTrackside(const Route& r, const ZoneMaker& zone, nlohmann::json& objects);

} // namespace lp::content
