#pragma once
// The life of a route's scenery: people on every platform (standing, waiting, talking, sitting
// on the benches or the floor, dancing, walking up and down; many more where a station's crowd is
// "rush"), and road traffic at the level crossings (cars, autorickshaws and buses driving to
// and fro on a road across the line, each on its own side so none drives through a train).
//
// The objects (see content/README.md, "Crowds and traffic"):
//   "Crowd" at each station, in the station's frame, with "Passenger" figures: an Animation with
//       the one clip of its pose and one of the figure scripts (Character_Animation,
//       NEW_Anim_Char_1..5) with that pose's flag;
//   "Traffic" at each level crossing, in the crossing's frame, with "TrafficRoad" (a long road
//       along the crossing's x axis) and "Car", "Autorickshaw" and "Bus" objects with MoveCar.
//   "LookPad", a full-screen touch pad under the HUD whose drag turns the cab camera
//       (TouchScreen_Control on Train/DrivingCameras/DriveCam0): the player looks around.
// The same route gives the same crowds.
#include <nlohmann/json.hpp>

#include "content/Route.h"
#include "content/RouteGeometry.h"

namespace lp::content {

// How many people stand on a station's platforms for each crowd level.
inline constexpr int kCrowdQuiet = 10;
inline constexpr int kCrowdNormal = 26;
inline constexpr int kCrowdRush = 90;

// Half the length of the road laid across the line at a level crossing: room for a vehicle
// that turns back after 30 s at 7 units a second.
inline constexpr float kTrafficRoadHalf = 250.0f;

// Appends the crowds and the traffic of `route` to the scene document's object list, and the
// cab's look-around pad before everything else.
void addRouteScenery(const Route& route, const TrackLine& line, nlohmann::json& objects);

} // namespace lp::content
