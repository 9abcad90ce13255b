#include "content/RouteGeometry.h"

#include <algorithm>
#include <set>

namespace lp::content {

namespace {

constexpr float kDeg = kDegPerRadian;

// Past a fork the line bends to its side from 20 units on to kBendEnd, on a radius of
// kBendRadius; with the smoothing it is straight again some 24 units later, clear of the rear
// of a train standing at a stop kForkClearance after the fork.
constexpr float kBendEnd = 100.0f;
constexpr float kBendRadius = 420.0f;
// Straight line behind the centre of a stop: the engine entering it (half the stop and half its
// volume), its coaches (the last one's centre and half a coach) and the smoothing's reach.
constexpr float kStraightBehindStop = 250.0f;

float smoothstep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Moving average over `radius` points each side.
std::vector<float> smooth(const std::vector<float>& v, int radius) {
    std::vector<float> out(v.size());
    std::vector<double> prefix(v.size() + 1, 0);
    for (size_t i = 0; i < v.size(); ++i)
        prefix[i + 1] = prefix[i] + v[i];
    for (size_t i = 0; i < v.size(); ++i) {
        size_t a = i >= static_cast<size_t>(radius) ? i - radius : 0;
        size_t b = std::min(v.size(), i + radius + 1);
        out[i] = static_cast<float>((prefix[b] - prefix[a]) / static_cast<double>(b - a));
    }
    return out;
}

} // namespace

Vec3 forwardOf(float yawDeg) {
    float r = yawDeg / kDeg;
    return {std::sin(r), 0, std::cos(r)};
}
Vec3 rightOf(float yawDeg) {
    float r = yawDeg / kDeg;
    return {std::cos(r), 0, -std::sin(r)};
}

Vec3 TrackLine::at(float distance) const {
    if (points.empty()) return {};
    float f = std::clamp(distance / kWaypointSpacing, 0.0f, static_cast<float>(points.size() - 1));
    size_t i = static_cast<size_t>(std::floor(f));
    if (i + 1 >= points.size()) return points.back();
    float t = f - static_cast<float>(i);
    return points[i] + (points[i + 1] - points[i]) * t;
}

float TrackLine::headingAt(float distance) const {
    if (headings.empty()) return 0;
    float f = std::clamp(distance / kWaypointSpacing, 0.0f, static_cast<float>(headings.size() - 1));
    size_t i = static_cast<size_t>(std::floor(f));
    if (i + 1 >= headings.size()) return headings.back();
    float t = f - static_cast<float>(i);
    return headings[i] + (headings[i + 1] - headings[i]) * t;
}

TrackLine layTrack(const Route& route) {
    const int n = std::max(2, route.waypointCount());
    const float ds = kWaypointSpacing;
    SplitMix rng(route.seed * 0x2545F4914F6CDD1Dull + 0x1234567ull);

    // Curvature (radians per unit) in stretches: straights and wide curves, turning back
    // towards the general direction of the line when it has wandered off.
    std::vector<float> kappa(n, 0), mask(n, 1), forced(n, 0);
    float heading = 0;
    for (int i = 0; i < n;) {
        int len = static_cast<int>(rng.uniform(300, 1100) / ds);
        float k = 0;
        if (!rng.chance(0.35)) {
            float radius = rng.uniform(1200, 3200);
            float sign = rng.chance(0.5) ? 1.0f : -1.0f;
            if (heading > 0.45f) sign = -1;
            if (heading < -0.45f) sign = 1;
            k = sign / radius;
        }
        for (int j = i; j < std::min(n, i + len); ++j)
            kappa[j] = k;
        heading += k * static_cast<float>(len) * ds;
        i += len;
    }
    auto index = [&](float d) { return static_cast<int>(std::lround(d / ds)); };
    auto straight = [&](float from, float to) {
        for (int i = std::max(0, index(from)); i <= std::min(n - 1, index(to)); ++i)
            mask[i] = 0;
    };
    // Straight through stations and before forks; past a fork the line bends to its side,
    // while the siding runs on straight. Behind a stop the line is straight for the whole train
    // (and the smoothing's reach): wherever the engine stands in the stop, the coaches' markers,
    // which ride on it in line, lie on the track.
    for (const auto& st : route.stations)
        straight(st.distance - kStraightBehindStop, st.distance + 200);
    for (const auto& j : route.junctions) {
        straight(j.fork - kAnnounceLead - 40, j.fork + kSidingLength + 80);
        float sign = j.side == 'L' ? -1.0f : 1.0f;
        for (int i = std::max(0, index(j.fork + 20)); i <= std::min(n - 1, index(j.fork + kBendEnd)); ++i)
            forced[i] = sign / kBendRadius;
    }
    for (const auto& t : route.tunnels)
        straight(t.from - 20, t.to + 20);
    std::vector<float> k1 = smooth(smooth(kappa, 12), 12);
    std::vector<float> m1 = smooth(mask, 10);
    std::vector<float> f1 = smooth(forced, 6);
    for (int i = 0; i < n; ++i)
        kappa[i] = k1[i] * m1[i] * m1[i] + f1[i];

    // Heights: a level at each station, eased from one to the next between the platforms.
    std::vector<float> levels;
    float h = rng.uniform(0.5f, 2.5f);
    for (size_t s = 0; s < route.stations.size(); ++s) {
        if (s > 0) {
            float gap = route.stations[s].distance - route.stations[s - 1].distance;
            float change = rng.uniform(-1, 1) * 0.006f * std::max(0.0f, gap - 400);
            h = std::clamp(h + std::clamp(change, -4.0f, 4.0f), 0.3f, 6.0f);
        }
        levels.push_back(h);
    }
    auto heightAt = [&](float d) {
        if (levels.empty()) return 0.0f;
        for (size_t s = 1; s < route.stations.size(); ++s) {
            float a = route.stations[s - 1].distance, b = route.stations[s].distance;
            if (d <= b) {
                float lead = std::min(200.0f, (b - a) / 4);
                float t = (d - a - lead) / std::max(1.0f, b - a - 2 * lead);
                return levels[s - 1] + (levels[s] - levels[s - 1]) * smoothstep(t);
            }
        }
        return levels.back();
    };

    TrackLine line;
    line.points.resize(n);
    line.headings.resize(n);
    float theta = rng.uniform(-0.4f, 0.4f);
    Vec3 p{0, 0, 0};
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            float mid = theta + kappa[i - 1] * ds / 2;
            p = p + Vec3{std::sin(mid), 0, std::cos(mid)} * ds;
            theta += kappa[i - 1] * ds;
        }
        line.points[i] = {p.x, heightAt(static_cast<float>(i) * ds), p.z};
        line.headings[i] = theta * kDeg;
    }
    return line;
}

RouteLists buildLists(const Route& route, const TrackLine& line) {
    RouteLists out;
    out.lists[static_cast<int>(PathId::path)] = line.points;
    const TurnCodeRow* row = findTurnCode(route.turnCode);
    if (!row) return out;
    std::set<int> done{static_cast<int>(PathId::path)};
    for (const auto& j : route.junctions) {
        int id = static_cast<int>(j.before);
        if (!done.insert(id).second) continue;
        std::vector<Vec3> list = line.points;
        Vec3 forkPoint = line.at(j.fork);
        Vec3 tangent = forwardOf(line.headingAt(j.fork));
        Vec3 end{};
        for (size_t i = 0; i < list.size(); ++i) {
            float t = static_cast<float>(i) * kWaypointSpacing - j.fork;
            if (t <= 0) continue;
            if (t <= kSidingLength) {
                Vec3 q = forkPoint + tangent * t;
                end = {q.x, line.points[i].y, q.z};
            }
            list[i] = end;
        }
        out.lists[id] = std::move(list);
    }
    // A list of the code that no junction leads off (none in a valid route) follows the line.
    for (int k = 0; k <= row->turns; ++k) {
        int id = static_cast<int>(row->lists[k]);
        if (out.lists[id].empty()) out.lists[id] = line.points;
    }
    return out;
}

float coachBack(int coach) {
    return kFirstCoachBack + kCoachPitch * static_cast<float>(coach);
}

namespace {
// The point of a list at fractional index f; before element 0 the list runs on straight back.
Vec3 alongList(const std::vector<Vec3>& l, float f) {
    if (l.empty()) return {};
    if (f <= 0) {
        Vec3 back = l.size() > 1 ? (l[0] - l[1]).normalized() : Vec3{0, 0, -1};
        return l[0] + back * (-f * kWaypointSpacing);
    }
    size_t i = static_cast<size_t>(std::floor(f));
    if (i + 1 >= l.size()) return l.back();
    float t = f - static_cast<float>(i);
    return l[i] + (l[i + 1] - l[i]) * t;
}
} // namespace

RouteLists trailingLists(const RouteLists& lists, float back) {
    RouteLists out;
    const float shift = back / kWaypointSpacing;
    for (int k = 0; k < kPathCount; ++k) {
        const std::vector<Vec3>& l = lists.lists[k];
        std::vector<Vec3>& o = out.lists[k];
        o.resize(l.size());
        for (size_t i = 0; i < l.size(); ++i)
            o[i] = alongList(l, static_cast<float>(i) - shift);
    }
    return out;
}

} // namespace lp::content
