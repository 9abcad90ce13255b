#pragma once
// The route's other traffic: signals with the computer trains that clear them, computer trains
// on the neighbouring tracks, water with a boat, an aeroplane taking off beside the line, and
// extra camera views. Part of a route file (content/README.md, "Signals, traffic and views"):
//
//   "signals": [{"km": 13.5, "track": 1, "wait": 12}],
//   "traffic": [{"start": 0.4, "from": 1.0, "to": 6.0, "track": 2, "coaches": 6}],
//   "water":   [{"from": 20.2, "to": 21.5}],
//   "boat":    {"start": 19.6, "km": 20.9},
//   "plane":   {"start": 16.6, "km": 17.4},
//   "views":   [{"from": 17.2, "to": 17.9, "side": "R"}]
//
// Tracks are numbered outwards from the player's line on its left (track 1 is the next one,
// kTrackGap units away); the platforms stand on the right. A signal's computer train stands on
// its track down the line ahead of the post, facing the player; when the player's train reaches
// the start zone, 300 units before the signal, it sets off towards it, and `wait` seconds after a
// driver keeping to the limits would stand at the signal it passes the zone "SignalOn" just
// behind the post, which clears the signal. It runs on and stands 400 units further back.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct LevelDetails;

namespace lp {
class Engine;
}

namespace lp::content {

struct Route;
struct TrackLine;

inline constexpr float kTrackGap = 5.5f;           // between the centres of two tracks side by side
inline constexpr int kSideTracks = 3;              // tracks beside the line, on its left
inline constexpr float kSignalStartLead = 300.0f;  // computer train's start zone, before the post
inline constexpr float kSignalAnnounceLead = 220.0f; // "Signal Ahead", before the post
inline constexpr float kSignalCheckPast = 8.0f;    // the missed-signal zone, past the post
inline constexpr float kSignalClearBehind = 40.0f; // "SignalOn", behind the post on the train's track
inline constexpr float kSignalTrainRunOn = 400.0f; // how far the signal's train runs on past it
inline constexpr int kMaxComputerTrains = 5;       // the start zones name trains 1 to 5
inline constexpr float kComputerTrainPace = 35.0f; // units a second on a list of 5 waypoints or more
inline constexpr float kComputerWaypointSpacing = 20.0f;

struct RouteSignal {
    double km = 0;
    int track = 1;      // the track of the computer train that clears it
    float wait = 12;    // seconds a driver at the limits stands before it turns green
    float distance = 0; // the post
    float start = 0;    // the computer train's start zone (track distance of the line)
    float announce = 0; // "Signal Ahead"
    float clear = 0;    // the "SignalOn" zone, along the computer train's track
    float trainFrom = 0; // where that train stands before it sets off, ahead of the post
    int train = 0;      // index of its computer train in GamePlayManager.totalAITrain
};

struct RouteTrain {
    double startKm = 0, fromKm = 0, toKm = 0;
    int track = 1;
    int coaches = 5;
    std::string livery = "#8c2f39";
    float start = 0, from = 0, to = 0; // from > to: it comes towards the player
    int train = 0;                     // index in GamePlayManager.totalAITrain
};

struct RouteMover {
    bool present = false;
    double startKm = 0, km = 0;
    float start = 0, at = 0;
};

struct RouteView {
    double fromKm = 0, toKm = 0;
    float from = 0, to = 0;
    char side = 'R';
};

struct RouteTraffic {
    std::vector<RouteSignal> signals;
    std::vector<RouteTrain> trains;
    std::vector<std::pair<float, float>> water; // track distances from / to
    std::vector<std::string> waterNames;        // the river of each stretch ("" unnamed), on its bridge
    RouteMover boat, plane;
    std::vector<RouteView> views;

    // Number of computer trains (one per signal and one per traffic entry).
    int computerTrains() const { return static_cast<int>(signals.size() + trains.size()); }
    // The highest track number any computer train runs on (0: none).
    int tracksUsed() const;
    // Is the track distance over water?
    bool inWater(float d, float margin = 0) const;
};

// Lateral offset (scene units, right positive) of track n beside the line.
inline float trackLateral(int track) {
    return -kTrackGap * static_cast<float>(track);
}

// Name of the zone that starts computer train `index` (0-based): "AITrainStart" for the first,
// "AITrainStart2" … "AITrainStart5" for the others.
std::string startZoneName(int index);

// Reads the keys above from a route document whose stations, limits and level are parsed into
// `route`; fills route.traffic. Problems go to `errors` as "ROUTE: [file] /path: what". The
// number of signals is checked against the level table row `details` (when known).
void parseTraffic(const nlohmann::json& doc, Route& route, const LevelDetails* details,
                  std::vector<std::string>& errors);

// Adds the objects of the traffic to a route's scene document (its "objects" array) and sets the
// computer trains, the boat and the aeroplane on the controller of "AllScripts".
void addTraffic(const Route& route, const TrackLine& line, nlohmann::json& objects);

// Checks of a built route scene (the engine's current scene): as many missed-signal zones as the
// level has signals, each watching a green lamp that is off at the start and that a computer
// train of the controller switches on, with a "SignalOn" zone on that train's way. Appends
// "ROUTE: [file] built scene: ..." lines.
void checkTrafficScene(Engine& e, const Route& route, std::vector<std::string>& errors);

} // namespace lp::content
