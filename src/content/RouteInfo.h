#pragma once
// RouteInfo: what a built driving scene knows about its own line, for tools that drive or
// check it (the built-in driver, tests, benchmarks). The route builder puts one on the scene
// object "RouteInfo"; nothing in the game's scripts reads it.
//
// Distances are track distances in scene units along the line the train follows when it
// takes every turn (the list `path`), from the departure station; waypoint i of `path` lies at
// distance i × waypointSpacing, so a follower's currentPoint tells where the train is:
// about (currentPoint − 1) × waypointSpacing, or use distanceOf(position).
//
//   const RouteInfo* info = RouteInfo::find();
//   if (info) for (size_t i = 1; i < info->stationDistance.size(); ++i) ... stop at stationStops[i]
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"

class RouteInfo : public lp::ComponentOf<RouteInfo, lp::Component> {
  public:
    int level = 0;
    std::string turnCode;
    float scale = 0;           // scene units per km
    float waypointSpacing = 0; // between two waypoints of every list
    float trackLength = 0;     // length of `path`

    // Stations in route order; element 0 is the departure station, where the train starts
    // standing (it has no stopping point zone). The others have a "TrainEndPoint" zone of
    // stopZoneLength centred on stationStops[i] (world) / stationDistance[i] (track).
    std::vector<std::string> stationNames;
    std::vector<float> stationKm;
    std::vector<float> stationDistance;
    std::vector<lp::Vec3> stationStops;
    float stopZoneLength = 0;
    float completeDistance = 0; // centre of the "Complet" zone

    // Speed-limit signs in order: from limitDistance[i] on the upper limit is limitValue[i].
    std::vector<float> limitDistance;
    std::vector<int> limitValue;

    // Junctions in order. The window opens when the train reaches junctionOpen[i] and closes at
    // junctionClose[i] (zone centres, each zone zoneLength long); the turn is taken inside it
    // with the button junctionButton[i] ("RBtn" / "LBtn"); the branch leaves at junctionFork[i].
    std::vector<float> junctionOpen;
    std::vector<float> junctionClose;
    std::vector<float> junctionFork;
    std::vector<std::string> junctionSide;   // "L" / "R": the side the line takes
    std::vector<std::string> junctionWindow; // window zone name: "FirstRight", ...
    std::vector<std::string> junctionButton;
    float zoneLength = 0; // length along the track of the point zones (signs, windows, bonus ends)

    // Bonus windows: open from *From to *To (centres of the start and stop zones).
    std::vector<float> hornFrom, hornTo;
    std::vector<float> wiperFrom, wiperTo;
    std::vector<float> rainFrom, rainTo;
    std::vector<float> tunnelFrom, tunnelTo;
    std::vector<float> crossing;
    // Signals of the line (their posts), and how many tracks run beside it on its left, each
    // kTrackGap further out (RouteSignals.h), for the computer trains.
    std::vector<float> signalDistance;
    int sideTracks = 0;

    // Track distance of every waypoint of `path` (pathDistance[i] == i × waypointSpacing), and
    // the waypoints themselves, for distanceOf.
    std::vector<lp::Vec3> pathPoints;

    // The RouteInfo of the current scene (on the object "RouteInfo"), or nullptr.
    static const RouteInfo* find();
    // Track distance of the point of `path` nearest to `position` (searching near `hint`, a
    // waypoint index, when it is given).
    float distanceOf(lp::Vec3 position, int hint = -1) const;
    // The upper limit in force at a track distance (50 before the first sign).
    int limitAt(float distance) const;
};

namespace lp::content {
// Registers RouteInfo with its fields (idempotent).
void registerRouteInfo();
} // namespace lp::content
