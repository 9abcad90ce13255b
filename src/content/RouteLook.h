#pragma once
// How a route's world looks around the track (content/README.md, "Routes", key `look`):
//
//   "look": {"setting": "suburban", "electrified": true, "time": "morning",
//            "hills": [{"from": 112.5, "to": 119.0}]}
//
// setting   "suburban": four to six tracks side by side between dense city blocks, walls along
//           the line, foot overbridges at the stations; "trunk": farmland, wayside villages.
// electrified  overhead wires on masts with cantilevers (portals over many tracks).
// time      "morning" (low warm sun, haze), "noon" or "dusk" (orange horizon, lamps lit).
// hills     ghat stretches (kilometre posts): hills on both sides, the line cut through them.
// Without the key: levels 0 to 2 suburban, the others trunk; electrified; noon; no hills.
//
// The builder carries it into the driving scene on the object "RouteLook" (component
// RouteLook below), which the game's view hands to the window.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Behaviour.h"

namespace lp::content {

struct Route;

struct LookStretch {
    double fromKm = 0, toKm = 0;
    float from = 0, to = 0; // track distances
};

struct LineLook {
    std::string setting = "suburban"; // "suburban" or "trunk"
    bool electrified = true;
    std::string time = "noon"; // "morning", "noon" or "dusk"
    std::vector<LookStretch> hills;
};

// The look a level has when its route gives none.
LineLook defaultLook(int level);

// Reads the key `look` of a route document into route.look (the default look of route.level
// when absent). Problems are appended to `errors` as "ROUTE: [file] /look/...: what". The
// stations and the scale must already be read (hills are checked against the route).
void parseRouteLook(const nlohmann::json& doc, Route& route, std::vector<std::string>& errors);

// The scene object carrying the look, for the route builder.
nlohmann::json lookObject(const Route& route);

// Registers the RouteLook component with its fields (idempotent).
void registerRouteLook();

} // namespace lp::content

// On the driving scene's object "RouteLook": the route's look as the window draws it.
// Stretches are track distances (scene units along the line's `path` list, whose waypoint i
// lies i × waypointSpacing from the departure station).
class RouteLook : public lp::ComponentOf<RouteLook, lp::Component> {
  public:
    std::string setting = "suburban";
    bool electrified = true;
    std::string time = "noon";
    std::vector<float> hillFrom, hillTo;
    std::vector<float> waterFrom, waterTo; // rivers and creeks crossed on bridges
    float waypointSpacing = 4;

    // The RouteLook of the current scene, or nullptr.
    static const RouteLook* find();
};
