#pragma once
// The geometry of a route: the centre line laid from its seed, the eight waypoint lists of the
// engine along it, and the coaches' lists behind them. The same route gives the same line.
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/Route.h"
#include "platform/Math.h"

namespace lp::content {

inline constexpr float kDegPerRadian = 180.0f / 3.14159265358979f;

// The scene's random numbers: splitmix64, the same sequence on every machine and library.
struct SplitMix {
    std::uint64_t state;
    explicit SplitMix(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    float uniform(float a, float b) { return a + static_cast<float>(unit()) * (b - a); }
    bool chance(double p) { return unit() < p; }
};

// Unit vectors along and to the right of a heading (yaw in degrees, 0 = +z, 90 = +x).
Vec3 forwardOf(float yawDeg);
Vec3 rightOf(float yawDeg);

// The centre line of the route: waypoints every kWaypointSpacing along `path`, with the
// heading at each. Same route, same line.
struct TrackLine {
    std::vector<Vec3> points;
    std::vector<float> headings; // yaw in degrees (0 = +z, 90 = +x)
    // Position and yaw at a track distance (clamped to the line).
    Vec3 at(float distance) const;
    float headingAt(float distance) const;
};
TrackLine layTrack(const Route& route);

// The eight waypoint lists, by PathId (unused lists empty).
struct RouteLists {
    std::vector<Vec3> lists[kPathCount];
    const std::vector<Vec3>& operator[](PathId id) const { return lists[static_cast<int>(id)]; }
};
RouteLists buildLists(const Route& route, const TrackLine& line);

// The coaches. Eight coach objects follow the engine, each on lists of its own laid on the same
// track a fixed distance behind the engine's; the coach checker switches on as many as the
// selected train has, and at every station sets them back on their markers, which ride on the
// engine at the same distances.
inline constexpr int kCoachCount = 8;
inline constexpr float kFirstCoachBack = 24.0f; // from the engine's origin to the first coach's centre
inline constexpr float kCoachPitch = 21.0f;     // from one coach's centre to the next
// Distance along the track from the engine's origin back to the centre of coach `coach` (0-based).
float coachBack(int coach);
// The lists of a vehicle `back` units behind one that follows `lists`: element i of each list
// lies `back` units (measured along that list) behind its element i; before the first
// waypoint the list runs on straight back. Unused lists stay empty.
RouteLists trailingLists(const RouteLists& lists, float back);

} // namespace lp::content
