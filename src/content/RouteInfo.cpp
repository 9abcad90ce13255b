/*
 * Answers where on the route a world position lies and which limit applies there, using the data
 * held in a RouteInfo component. Callers get the component through find, turn a position into a
 * track distance with distanceOf, and can pass that distance to limitAt. registerRouteInfo ties
 * the component's fields to their names in the Registry.
 */
#include "content/RouteInfo.h"

#include <algorithm>
#include <limits>

#include "platform/Engine.h"
#include "platform/Registry.h"

// Active objects are tried first, then inactive ones, so a switched-off object is still found.
// Gives null without a current engine, object or component.
const RouteInfo* RouteInfo::find() {
    lp::Engine* e = lp::Engine::current();
    if (!e) return nullptr;
    lp::GameObject* o = e->find("RouteInfo");
    if (!o) o = e->findIncludingInactive("RouteInfo");
    return o ? o->getComponent<RouteInfo>() : nullptr;
}

// Finds the nearest waypoint, then projects onto a neighbouring segment. A negative `hint`
// searches the whole list; an index too large is clamped to the last waypoint. Without waypoints
// the result is 0.
float RouteInfo::distanceOf(lp::Vec3 position, int hint) const {
    if (pathPoints.empty()) return 0;
    size_t lo = 0, hi = pathPoints.size();
    if (hint >= 0) {
        // The train is never far from its target waypoint: look around it first.
        size_t h = std::min(static_cast<size_t>(hint), pathPoints.size() - 1);
        lo = h > 64 ? h - 64 : 0;
        hi = std::min(pathPoints.size(), h + 64);
    }
    size_t best = lo;
    float bestD = std::numeric_limits<float>::max();
    for (size_t i = lo; i < hi; ++i) {
        float d = lp::distance(pathPoints[i], position);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    // A nearest point this far away means the hint was misleading, so the whole list is searched.
    // With a spacing of 5 the threshold is 30 units. Passing -1 keeps the second call from
    // recursing again.
    if (hint >= 0 && bestD > 4 * waypointSpacing + 10) return distanceOf(position, -1);
    // Refine along the segment to the nearer neighbour.
    float base = static_cast<float>(best) * waypointSpacing;
    auto along = [&](size_t a, size_t b) -> float {
        lp::Vec3 seg = pathPoints[b] - pathPoints[a];
        float len2 = lp::dot(seg, seg);
        if (len2 <= 0) return 0;
        return std::clamp(lp::dot(position - pathPoints[a], seg) / len2, 0.0f, 1.0f);
    };
    // The segment ahead is tried first. With waypoint 10 nearest, a spacing of 5 and t = 0.4, the
    // result is 50 + 2 = 52.
    if (best + 1 < pathPoints.size()) {
        float t = along(best, best + 1);
        if (t > 0) return base + t * waypointSpacing;
    }
    // Not ahead, so the position is measured on the segment before: t = 0.8 there gives 50 - 0.2 *
    // 5 = 49. Before the first waypoint the result stays 0.
    if (best > 0) {
        float t = along(best - 1, best);
        return base - (1 - t) * waypointSpacing;
    }
    return base;
}

// The last entry at or before `distance` wins, so limitDistance must be in ascending order.
// Entries of 60 at 0 and 80 at 1000 give 60 at 999 and 80 at 1000. Ahead of the first entry the
// limit is 50.
int RouteInfo::limitAt(float distance) const {
    int limit = 50;
    for (size_t i = 0; i < limitDistance.size() && i < limitValue.size(); ++i)
        if (limitDistance[i] <= distance) limit = limitValue[i];
    return limit;
}

namespace lp::content {

// Later calls return at once, so the type is added a single time. The names are plain strings,
// which the compiler does not check against the members beside them.
void registerRouteInfo() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry::add<RouteInfo>("RouteInfo")
        .field("level", &RouteInfo::level)
        .field("turnCode", &RouteInfo::turnCode)
        .field("scale", &RouteInfo::scale)
        .field("waypointSpacing", &RouteInfo::waypointSpacing)
        .field("trackLength", &RouteInfo::trackLength)
        .field("stationNames", &RouteInfo::stationNames)
        .field("stationKm", &RouteInfo::stationKm)
        .field("stationDistance", &RouteInfo::stationDistance)
        .field("stationStops", &RouteInfo::stationStops)
        .field("stopZoneLength", &RouteInfo::stopZoneLength)
        .field("completeDistance", &RouteInfo::completeDistance)
        .field("limitDistance", &RouteInfo::limitDistance)
        .field("limitValue", &RouteInfo::limitValue)
        .field("junctionOpen", &RouteInfo::junctionOpen)
        .field("junctionClose", &RouteInfo::junctionClose)
        .field("junctionFork", &RouteInfo::junctionFork)
        .field("junctionSide", &RouteInfo::junctionSide)
        .field("junctionWindow", &RouteInfo::junctionWindow)
        .field("junctionButton", &RouteInfo::junctionButton)
        .field("zoneLength", &RouteInfo::zoneLength)
        .field("hornFrom", &RouteInfo::hornFrom)
        .field("hornTo", &RouteInfo::hornTo)
        .field("wiperFrom", &RouteInfo::wiperFrom)
        .field("wiperTo", &RouteInfo::wiperTo)
        .field("rainFrom", &RouteInfo::rainFrom)
        .field("rainTo", &RouteInfo::rainTo)
        .field("tunnelFrom", &RouteInfo::tunnelFrom)
        .field("tunnelTo", &RouteInfo::tunnelTo)
        .field("crossing", &RouteInfo::crossing)
        .field("signalDistance", &RouteInfo::signalDistance)
        .field("sideTracks", &RouteInfo::sideTracks)
        .field("pathPoints", &RouteInfo::pathPoints);
}

} // namespace lp::content
