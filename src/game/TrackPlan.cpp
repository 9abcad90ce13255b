/*
 * Lays out a route as distances along one polyline, so that stops, signs, junction windows, bonus
 * stretches and signals can all be compared by a single number. The build runs in two passes:
 * scan() fills the line and what lies on it, either from RouteInfo lists or by projecting scene
 * zones, and addTrackside() then projects signals and lower-limit zones onto that finished line.
 * Both projections go through place(), which rests on distanceOf() and directionAt(). Those two
 * need `line` and `lineDist` to match index for index, with distances that do not decrease.
 */
#include "game/TrackPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/RouteInfo.h"
#include "drive/TrainDetectingScript.h"
#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Triggers.h"
#include "trackside/Min_SpeedLimit.h"
#include "trackside/Rain_StartStop.h"
#include "trackside/Signal_Missing.h"

namespace lp::game {

namespace {

// Names of the speed-limit signs.
constexpr int kSignLimits[] = {180, 150, 120, 100, 80, 50, 20};
// Junction window zones and the button each belongs to.
struct WindowName {
    const char* zone;
    const char* button;
};
// Several zone names share a button. Windows are therefore paired by zone name, and the button is
// looked up only afterwards; pairing by button would join a FirstRight zone with a SecondRight
// one.
constexpr WindowName kWindowNames[] = {
    {"FirstRight", "RBtn"}, {"SecondRight", "RBtn"}, {"ThirdRight", "RBtn"}, {"FourthRight", "RBtn"},
    {"FirstLeft", "LBtn"},  {"SecondLeft", "LBtn"},  {"ThirdLeft", "LBtn"}};

// The whole name must match, so "80" gives 80 while "80 (1)" gives 0. Zero means "not a sign",
// which lets scan() use the result directly as a condition.
int signLimit(const std::string& name) {
    for (int v : kSignLimits)
        if (name == std::to_string(v)) return v;
    return 0;
}

const char* windowButton(const std::string& name) {
    for (const auto& w : kWindowNames)
        if (name == w.zone) return w.button;
    return nullptr;
}

// Takes the first enabled collider and passes over disabled ones. Null means the object has no
// usable volume, and callers must check for it.
Collider* colliderOf(const GameObject& o) {
    for (Collider* c : o.getComponents<Collider>())
        if (c->enabled()) return c;
    return nullptr;
}

// Half the length of a volume along a direction.
float halfAlong(const WorldVolume& v, Vec3 dir) {
    if (v.sphere) return v.radius;
    float h = 0;
    // Projects the box's three half extents onto `dir` and adds them up, which stays right for a
    // rotated box. With half extents 1, 2 and 10, a direction along the third axis gives 10;
    // turned 45 degrees between the first and third it gives about 0.71 + 7.07 = 7.78. `dir` must
    // have unit length or the result scales with it.
    for (int k = 0; k < 3; ++k)
        h += std::fabs(dot(v.axis[k], dir)) * (k == 0 ? v.half.x : k == 1 ? v.half.y : v.half.z);
    return h;
}

// Half the size of a volume across a direction (the largest of the other extents).
float halfAcross(const WorldVolume& v, Vec3 dir) {
    if (v.sphere) return v.radius;
    // Works from the world-aligned bounds and takes the largest half extent in any direction,
    // never less than the half length along `dir`. A zone 40 long and 6 wide, aligned with the
    // axes, thus yields 20, not 3, which makes the on-line test in place() generous for long
    // zones.
    Aabb b = v.bounds();
    Vec3 ext = (b.max - b.min) * 0.5f;
    float along = halfAlong(v, dir);
    float m = std::max({ext.x, ext.y, ext.z});
    return std::max(m, along);
}

// Supplies the station name of a stop zone from the object it hangs under; a root object falls
// back to its own name.
std::string parentName(const GameObject& o) {
    Transform* p = o.transform().parent();
    return p ? p->gameObject().name() : o.name();
}

// Pairs the start and stop zones of stretches in track order: each start runs to the next stop.
std::vector<TrackPlan::Stretch> pairStretches(std::vector<std::pair<float, float>> starts,
                                              std::vector<std::pair<float, float>> ends, float lineEnd) {
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    std::vector<TrackPlan::Stretch> out;
    size_t e = 0;
    for (const auto& [from, half] : starts) {
        // A stop at or before the start cannot end it, so it is dropped. `e` never moves back,
        // which is sound only because both lists are sorted.
        while (e < ends.size() && ends[e].first <= from)
            ++e;
        TrackPlan::Stretch st;
        st.from = from;
        st.half = half;
        // With no stop left, the stretch runs to the end of the line. Starts 100, 150 and 400 with
        // a single stop at 300 give 100 to 300 and 400 to the line's end; 150 falls inside the
        // first and is skipped.
        st.to = e < ends.size() ? ends[e].first : lineEnd;
        if (!out.empty() && out.back().to > from) continue; // a second start inside an open stretch
        out.push_back(st);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------- the plan

float TrackPlan::distanceOf(Vec3 p, int& segment) const {
    const int n = static_cast<int>(line.size());
    if (n == 0) return 0;
    if (n == 1) {
        segment = 0;
        // A line of one point may come without distances, because scan() copies a path that short
        // before it fills `lineDist`.
        return lineDist.empty() ? 0 : lineDist[0];
    }
    int from = 0, to = n - 2;
    // A hint limits the search to 3 segments back and 24 ahead, which is cheaper and keeps the
    // answer from jumping to another part of the line that passes close by. The hint has to come
    // from this same line and be near the point; otherwise the true nearest segment is not looked
    // at.
    if (segment >= 0) {
        from = std::max(0, segment - 3);
        to = std::min(n - 2, segment + 24);
    }
    float best = std::numeric_limits<float>::max();
    float bestDist = 0;
    int bestSeg = from;
    for (int i = from; i <= to; ++i) {
        Vec3 a = line[static_cast<size_t>(i)], b = line[static_cast<size_t>(i) + 1];
        Vec3 ab = b - a;
        float len2 = dot(ab, ab);
        // Clamping keeps the nearest point within the segment, and a segment of zero length uses
        // its start instead of dividing by zero.
        float t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        Vec3 q = a + ab * t;
        float d2 = dot(p - q, p - q);
        if (d2 < best) {
            best = d2;
            bestSeg = i;
            // Interpolates the stored distances rather than measuring the geometry, since
            // RouteInfo distances are evenly spaced by index. Between waypoints at 20 and 30, t =
            // 0.25 gives 22.5.
            bestDist = lineDist[static_cast<size_t>(i)] +
                       (lineDist[static_cast<size_t>(i) + 1] - lineDist[static_cast<size_t>(i)]) * t;
        }
    }
    segment = bestSeg;
    return bestDist;
}

float TrackPlan::distanceOfObject(const GameObject& o, int& segment) const {
    if (Collider* c = colliderOf(o)) return distanceOf(c->worldVolume().center, segment);
    return distanceOf(o.transform().position(), segment);
}

float TrackPlan::halfLengthOf(const GameObject& o) const {
    Collider* c = colliderOf(o);
    if (!c) return 0;
    WorldVolume v = c->worldVolume();
    // Searches the whole line with a hint of its own, so a caller's segment is left untouched.
    int seg = -1;
    return halfAlong(v, directionAt(distanceOf(v.center, seg)));
}

Vec3 TrackPlan::directionAt(float distance) const {
    if (line.size() < 2) return Vec3::forward();
    // Finds the last waypoint at or before the distance. With waypoints at 0, 10 and 20, a
    // distance of 10 picks segment 1; anything before 0 picks segment 0, and 20 or more is held to
    // segment 1, the last one.
    auto it = std::upper_bound(lineDist.begin(), lineDist.end(), distance);
    size_t i = it == lineDist.begin() ? 0 : static_cast<size_t>(it - lineDist.begin()) - 1;
    i = std::min(i, line.size() - 2);
    Vec3 d = line[i + 1] - line[i];
    float len = d.length();
    return len > 0 ? d * (1.0f / len) : Vec3::forward();
}

namespace {

struct Placed {
    float at = 0, half = 0;
    bool onLine = false;
};

// Where a zone lies along the line: its centre's track distance, its half length along the track,
// and whether it is by this line at all (zones of a siding are not).
Placed place(const TrackPlan& plan, const GameObject& o) {
    Collider* c = colliderOf(o);
    // An object without an enabled collider, or a line without a segment, comes back as not on the
    // line. This also guarantees that `seg` is valid for the lookups below.
    if (!c || plan.line.size() < 2) return {};
    WorldVolume v = c->worldVolume();
    int seg = -1;
    float s = plan.distanceOf(v.center, seg);
    Vec3 dir = plan.directionAt(s);
    Vec3 a = plan.line[static_cast<size_t>(seg)], b = plan.line[static_cast<size_t>(seg) + 1];
    Vec3 ab = b - a;
    float len2 = dot(ab, ab);
    float t = len2 > 0 ? std::clamp(dot(v.center - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    float off = distance(v.center, a + ab * t);
    // The centre may lie as far from the line as the zone's own half size plus 2 units.
    return {s, halfAlong(v, dir), off <= halfAcross(v, dir) + 2.0f};
}

// Signals and lower-limit zones, which only the scene knows.
void addTrackside(TrackPlan& plan, Engine& e) {
    // An object may carry both components and is then entered in both lists. The plan keeps a
    // plain pointer to the lamp, so it must not be used after the scene's objects are gone.
    e.forEachObject([&](GameObject& o) {
        if (auto* sig = o.getComponent<Signal_Missing>()) {
            Placed p = place(plan, o);
            if (p.onLine) plan.signals.push_back({p.at, p.half, sig->Green_Light});
        }
        if (auto* low = o.getComponent<Min_SpeedLimit>()) {
            Placed p = place(plan, o);
            if (p.onLine) plan.lowerSigns.push_back({p.at, p.half, low->Min_Speed_Limit});
        }
    });
    std::sort(plan.signals.begin(), plan.signals.end(),
              [](const auto& a, const auto& b) { return a.centre < b.centre; });
    std::sort(plan.lowerSigns.begin(), plan.lowerSigns.end(),
              [](const auto& a, const auto& b) { return a.centre < b.centre; });
}

} // namespace

TrackPlan TrackPlan::of(Engine& e) {
    // scan() has to come first, because the trackside zones are placed on the line it builds.
    TrackPlan plan = scan(e);
    addTrackside(plan, e);
    return plan;
}

TrackPlan TrackPlan::scan(Engine& e) {
    TrackPlan plan;
    // The engine's track, as the game shows it.
    const View view = readView();
    const std::vector<Vec3>* path = view.drive.track.lists[0];

    const RouteInfo* info = nullptr;
    // The search covers inactive objects too, so the route data is found even when its object is
    // switched off.
    if (GameObject* o = e.findIncludingInactive("RouteInfo")) info = o->getComponent<RouteInfo>();

    if (info && info->pathPoints.size() >= 2) {
        plan.fromRouteInfo = true;
        plan.turnCode = info->turnCode;
        plan.line = info->pathPoints;
        // A spacing of zero or less would collapse the waypoints onto one distance or make
        // distances fall, so 1 is used instead. With a spacing of 5, waypoint 3 lies at 15.
        const float spacing = info->waypointSpacing > 0 ? info->waypointSpacing : 1.0f;
        for (size_t i = 0; i < plan.line.size(); ++i)
            plan.lineDist.push_back(static_cast<float>(i) * spacing);
        const float zoneHalf = info->zoneLength * 0.5f;
        // Entry 0 is not made a stop, so a list with a single station yields none. A missing name
        // leaves the station empty but keeps the stop.
        for (size_t i = 1; i < info->stationDistance.size(); ++i)
            plan.stops.push_back({info->stationDistance[i], info->stopZoneLength * 0.5f,
                                  i < info->stationNames.size() ? info->stationNames[i] : std::string()});
        // Runs only as far as the shorter list, so an unmatched distance or limit is ignored;
        // windows and stretches below do the same.
        for (size_t i = 0; i < info->limitDistance.size() && i < info->limitValue.size(); ++i)
            plan.signs.push_back({info->limitDistance[i], zoneHalf, info->limitValue[i]});
        for (size_t i = 0; i < info->junctionOpen.size() && i < info->junctionClose.size(); ++i)
            plan.windows.push_back({info->junctionOpen[i], info->junctionClose[i], zoneHalf,
                                    i < info->junctionButton.size() ? info->junctionButton[i] : "RBtn"});
        auto stretches = [&](const std::vector<float>& from, const std::vector<float>& to) {
            std::vector<Stretch> out;
            for (size_t i = 0; i < from.size() && i < to.size(); ++i)
                out.push_back({from[i], to[i], zoneHalf});
            return out;
        };
        plan.horn = stretches(info->hornFrom, info->hornTo);
        plan.wiper = stretches(info->wiperFrom, info->wiperTo);
        plan.rain = stretches(info->rainFrom, info->rainTo);
        // Only the signs are sorted here. Stops, windows and stretches keep the order of the route
        // data.
        std::sort(plan.signs.begin(), plan.signs.end(),
                  [](const Sign& a, const Sign& b) { return a.centre < b.centre; });
        return plan;
    }

    // Without at least two points nothing can be placed, so the plan goes back with no distances,
    // stops or signs.
    if (!path || path->size() < 2) {
        if (path) plan.line = *path;
        return plan;
    }

    // No route data: lay the zones of the scene along the main list.
    plan.turnCode = view.drive.turnCode;
    plan.line = *path;
    plan.lineDist.push_back(0);
    for (size_t i = 1; i < plan.line.size(); ++i)
        plan.lineDist.push_back(plan.lineDist.back() + distance(plan.line[i - 1], plan.line[i]));
    const float lineEnd = plan.lineDist.back();

    std::vector<std::pair<std::string, Placed>> windowZones;
    std::vector<std::pair<float, float>> hornStart, hornStop, wiperStart, wiperStop, rainStart, rainStop;
    e.forEachObject([&](GameObject& o) {
        if (o.getComponent<TrainDetectingScript>()) {
            const std::string& n = o.name();
            Placed p{};
            bool placed = false;
            // Placing a zone searches the whole line, so it waits until the name has proved
            // relevant and is done once. Each branch must call at() before reading `p`, which is
            // blank until then.
            auto at = [&]() -> const Placed& {
                if (!placed) p = place(plan, o), placed = true;
                return p;
            };
            if (n == "TrainEndPoint") {
                if (at().onLine) plan.stops.push_back({p.at, p.half, parentName(o)});
            } else if (int lim = signLimit(n)) {
                if (at().onLine) plan.signs.push_back({p.at, p.half, lim});
            } else if (windowButton(n)) {
                if (at().onLine) windowZones.push_back({n, p});
            } else if (n == "ACCU_BONUS_START" || n == "ACCU_BONUS_STOP" || n == "WIPER_BONUS_START" ||
                       n == "WIPER_BONUS_STOP") {
                if (at().onLine) {
                    auto& list = n == "ACCU_BONUS_START"    ? hornStart
                                 : n == "ACCU_BONUS_STOP"   ? hornStop
                                 : n == "WIPER_BONUS_START" ? wiperStart
                                                            : wiperStop;
                    list.push_back({p.at, p.half});
                }
            }
        }
        // Tested apart from the names above, since rain zones are known by their component. A zone
        // with both flags enters both lists, but it cannot end its own stretch, because a stop
        // must lie beyond its start.
        if (auto* rain = o.getComponent<Rain_StartStop>()) {
            Placed p = place(plan, o);
            if (p.onLine) {
                if (rain->Rain_START) rainStart.push_back({p.at, p.half});
                if (rain->Rain_STOP) rainStop.push_back({p.at, p.half});
            }
        }
    });

    auto byCentre = [](const auto& a, const auto& b) { return a.centre < b.centre; };
    std::sort(plan.stops.begin(), plan.stops.end(), byCentre);
    std::sort(plan.signs.begin(), plan.signs.end(), byCentre);

    // Windows: zones of one name toggle its window, so they pair up in track order.
    std::sort(windowZones.begin(), windowZones.end(),
              [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
    std::vector<bool> used(windowZones.size(), false);
    // Each unused zone opens a window and the next one of the same name closes it. FirstRight at
    // 100 and 200 with SecondRight at 150 and 260 gives two overlapping windows, 100 to 200 and
    // 150 to 260.
    for (size_t i = 0; i < windowZones.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        Window w;
        w.open = windowZones[i].second.at;
        w.half = windowZones[i].second.half;
        // Stands when no partner is found: the window then stays open to the end of the line.
        w.close = lineEnd;
        w.button = windowButton(windowZones[i].first);
        for (size_t j = i + 1; j < windowZones.size(); ++j)
            if (!used[j] && windowZones[j].first == windowZones[i].first) {
                // Marks the closing zone as spent, so that the outer loop does not open another
                // window with it.
                used[j] = true;
                w.close = windowZones[j].second.at;
                break;
            }
        plan.windows.push_back(w);
    }
    plan.horn = pairStretches(hornStart, hornStop, lineEnd);
    plan.wiper = pairStretches(wiperStart, wiperStop, lineEnd);
    plan.rain = pairStretches(rainStart, rainStop, lineEnd);
    return plan;
}

} // namespace lp::game
