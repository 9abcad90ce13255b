#pragma once
// Routes as content: a compact description of one level's line (content/routes/levelN.json)
// that the route builder expands into the driving scene "levelN".
//
//   {"level": 1, "seed": 11, "scale": 100, "turnCode": "1L_Turn",
//    "stations":  [{"name": "CHURCHGATE", "km": 0}, {"name": "CHARNI ROAD", "km": 2.1}, ...],
//    "limits":    [{"km": 0, "limit": 50}, {"km": 0.6, "limit": 80}, ...],
//    "junctions": [{"km": 12.0, "side": "L"}],
//    "horn":      [{"from": 5.5, "to": 6.0}],   "wiper": [{"from": 8.0, "to": 8.6}],
//    "rain":      [{"from": 7.5, "to": 9.5}],   "tunnels": [{"from": 3.0, "to": 3.4}],
//    "crossings": [{"km": 5.8}]}
//
// content/README.md ("Routes") is the authors' guide. Kilometre posts are turned into track
// distances (scene units along the line, measured from the departure station, where the
// train stands at the start) by `scale`: distance = (km − km of the first station) × scale.
// Every distance below is such a track distance; the builder lays the waypoint lists so that
// waypoint i of `path` lies at distance i × kWaypointSpacing.
//
// Errors name the file, the JSON path and what was expected:
//   ROUTE: [level1.json] /stations/3/km: expected a kilometre post above 4.0, got 2.0
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/RouteLimits.h"
#include "content/RouteLook.h"
#include "content/RouteSignals.h"
#include "train/BranchTable.h"

namespace lp::content {

// ---- Layout constants (scene units along the track) ----
inline constexpr float kWaypointSpacing = 4.0f;   // distance between two waypoints of a list
inline constexpr float kMinZoneLength = 10.0f;    // no zone is shorter along the track
inline constexpr float kZoneLength = 12.0f;       // length of a point zone (signs, windows, bonus ends)
inline constexpr float kStopZoneLength = 40.0f;   // the stopping point "TrainEndPoint"
inline constexpr float kZoneWidth = 10.0f;        // across the track
inline constexpr float kStationZoneLead = 150.0f; // station name zone, before the stop centre
inline constexpr float kCompleteLead = 120.0f;    // "Complet", before the last stop centre
inline constexpr float kWindowOpenLead = 220.0f;  // first window zone (opens), before the fork
inline constexpr float kWindowCloseLead = 30.0f;  // second window zone (closes), before the fork
inline constexpr float kAnnounceLead = 300.0f;    // "... Turn Ahead" zone, before the fork
inline constexpr float kSidingLength = 160.0f;    // from the fork to the buffer stop
inline constexpr float kForkClearance = 300.0f;   // least track distance from a fork to the next stop
inline constexpr float kMinStationGap = 120.0f;   // least track distance between two stops
inline constexpr float kRunOut = 200.0f;          // track beyond the last stop
// The longest route a file may describe: longer than any real line, and short enough that its
// scene fits in memory (a scene takes about 1 KB per scene unit of track).
inline constexpr double kMaxRouteKm = 5000;       // first station to the last
inline constexpr double kMaxTrackLength = 500000; // the same in scene units (5,000 km at scale 100)

// The names of the speed-limit zones (the upper limit they set).
inline constexpr int kLimitValues[] = {180, 150, 120, 100, 80, 50, 20};

struct RouteStation {
    std::string name;       // as the level table and the line spell it ("MUMBAI CENTRAL")
    double km = 0;          // kilometre post
    float distance = 0;     // track distance of the stopping point's centre
    std::string devanagari; // the name in Devanagari, a second line on the name boards (optional)
    // How busy its platforms are: "quiet", "normal" or "rush" (the big suburban stations at
    // rush hour). Optional, "normal" when not given.
    std::string crowd = "normal";
};

// A speed-limit sign: from here on the upper limit is `limit`.
struct RouteLimit {
    double km = 0;
    int limit = 0; // one of kLimitValues; the zone is named after it ("80")
    float distance = 0;
};

// A junction: the line the driver must take leaves to `side` at the fork; the list of the
// earlier stage runs on straight into a siding that ends at a buffer stop ("Obstruct").
struct RouteJunction {
    double km = 0;                // the fork
    char side = 'R';              // 'L' or 'R', the side the route takes (as the turn code writes it)
    int turn = 0;                 // 0 for the code's first turn, 1 for the second, ...
    float fork = 0;               // track distance of the fork
    float windowOpen = 0;         // centre of the window zone that opens the junction window
    float windowClose = 0;        // centre of the window zone that closes it again
    float announce = 0;           // centre of the "Left Turn Ahead" / "Right Turn Ahead" zone
    std::string window;           // zone name of the window: "FirstRight", "SecondLeft", ...
    std::string button;           // the HUD button that takes the turn inside the window: "RBtn" or "LBtn"
    PathId before = PathId::path; // list followed until the turn is taken (leads into the siding)
    PathId after = PathId::path;  // list followed once it is taken
};

// A stretch along the line (horn and wiper bonus windows, rain, tunnels).
struct RouteStretch {
    double fromKm = 0, toKm = 0;
    float from = 0, to = 0; // track distances
};

// A level crossing (its barriers, and where a horn window belongs).
struct RouteCrossing {
    double km = 0;
    float distance = 0;
};

struct Route {
    std::string file;  // name in messages: "level1.json"
    std::string scene; // "level1"
    int level = 0;
    std::uint64_t seed = 0;
    float scale = 100;              // scene units per km
    std::string turnCode = "100";   // a code of the branch table
    std::string livery = "#1f4fa8"; // colour of the engine and coaches
    int coaches = 4;
    std::vector<RouteStation> stations;
    std::vector<RouteLimit> limits;
    std::vector<RouteJunction> junctions;
    std::vector<RouteStretch> horn;
    std::vector<RouteStretch> wiper;
    std::vector<RouteStretch> rain;
    std::vector<RouteStretch> tunnels;
    std::vector<RouteCrossing> crossings;
    // Lower limits, the limit schedule, first-drive hints, tutorial hands, automatic turns.
    RouteTrackside trackside;
    RouteTraffic traffic; // signals, computer trains, water, boat, aeroplane, extra views
    LineLook look;        // the world around the track (RouteLook.h)

    // Track distance of a kilometre post.
    float distanceAt(double km) const;
    // Route length in km (last station's post minus the first's).
    double lengthKm() const;
    // Length of `path`: the last stop plus the run-out.
    float trackLength() const;
    // Number of waypoints of every list.
    int waypointCount() const;
    // The upper limit in force at a track distance (the last sign at or before it; 50, the
    // game's starting limit, before the first sign).
    int limitAt(float distance) const;
};

// Parses a route document. `fileLabel` names it in messages ("level1.json"). Every problem is
// appended to `errors` (one line each, "ROUTE: [file] /json/path: what"); true when there was
// none, and then `out` is complete, distances and junction windows included.
bool parseRoute(const nlohmann::json& doc, const std::string& fileLabel, Route& out,
                std::vector<std::string>& errors);
// Reads and parses ROOT/routes/NAME.json (NAME like "level1"). False with the errors when the
// file is missing, is not JSON or is not a valid route.
bool loadRoute(const std::filesystem::path& contentRoot, const std::string& name, Route& out,
               std::vector<std::string>& errors);
// Checks one route file: every problem, each with the file, the JSON path and what is wrong.
// Empty when the route is good.
std::vector<std::string> validateRoute(const std::filesystem::path& file);

// Seconds of drive time (what the drive timer shows: standing at stations does not count) of
// a driver who keeps to the upper limits and stops at the centre of every stopping point,
// changing speed by `controlRating` km/h per second. A rough measure for content checks.
double estimateDriveSeconds(const Route& route, int controlRating);

// The level table's target time of a level in seconds ("05:00" → 300); 0 when unknown.
int targetSeconds(int level);

// The trains of a route's scene are suburban multiple units (a motor car with the driver's cab
// and trailer cars: the window's "motorcar" and "trailercar") on the suburban lines, levels 0
// to 2, and a locomotive with coaches ("engine", "coach") elsewhere.
inline bool suburbanStock(const Route& r) {
    return r.level <= 2;
}
inline const char* leadCarMesh(const Route& r) {
    return suburbanStock(r) ? "motorcar" : "engine";
}
inline const char* carMesh(const Route& r) {
    return suburbanStock(r) ? "trailercar" : "coach";
}

} // namespace lp::content
