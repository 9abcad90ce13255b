#include "content/RouteBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "content/RouteInfo.h"
#include "drive/GamePlayManager.h"
#include "drive/Station_Distance_Count.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneFile.h"
#include "platform/Triggers.h"
#include "train/CoachFollower.h"
#include "train/LastSave_Station.h"
#include "train/TrainScript.h"
#include "train/Train_Coach_CHECK.h"

namespace lp::content {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr float kPi = 3.14159265358979f;

// Past a fork the line bends to its side from 20 units on to kBendEnd, on a radius of
// kBendRadius; with the smoothing it is straight again some 24 units later, clear of the rear
// of a train standing at a stop kForkClearance after the fork.
constexpr float kBendEnd = 100.0f;
constexpr float kBendRadius = 420.0f;
// Straight line behind the centre of a stop: the engine entering it (half the stop and half its
// volume), its coaches (the last one's centre and half a coach) and the smoothing's reach.
constexpr float kStraightBehindStop = 250.0f;
constexpr float kDeg = 180.0f / kPi;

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

Vec3 forwardOf(float yawDeg) {
    float r = yawDeg / kDeg;
    return {std::sin(r), 0, std::cos(r)};
}
Vec3 rightOf(float yawDeg) {
    float r = yawDeg / kDeg;
    return {std::cos(r), 0, -std::sin(r)};
}

// Numbers in the generated document are rounded to millimetres: small and the same every time.
double round3(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r; // no "-0"
}
json vec(Vec3 v) {
    return json::array({round3(v.x), round3(v.y), round3(v.z)});
}
json vecList(const std::vector<Vec3>& pts) {
    json a = json::array();
    for (const Vec3& p : pts)
        a.push_back(vec(p));
    return a;
}
bool registered(const char* type) {
    return Registry::find(type) != nullptr;
}

json material(const std::string& name, const std::string& colour) {
    return json::array({json{{"name", name}, {"color", colour}}});
}
json renderer(const std::string& mesh, const std::string& matName, const std::string& colour) {
    return json{{"type", "Renderer"}, {"mesh", mesh}, {"materials", material(matName, colour)}};
}

json object(const std::string& name, Vec3 pos, float yaw, json components = json::array(),
            json children = json::array()) {
    json o{{"name", name}, {"position", vec(pos)}};
    if (yaw != 0) o["rotation"] = json::array({0, round3(yaw), 0});
    if (!components.empty()) o["components"] = std::move(components);
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

json box(Vec3 size, Vec3 center = {}) {
    json b{{"type", "BoxCollider"}, {"size", vec(size)}};
    if (center.x != 0 || center.y != 0 || center.z != 0) b["center"] = vec(center);
    return b;
}

std::string pathListName(PathId id) {
    return pathName(id);
}

// The route progress bar: half the travel of its left edge, and its height (HUD pixels).
constexpr float kProgressTravel = 200;
constexpr float kProgressHeight = 8;

// The waypoint a follower continues from when the drive resumes at a stop `distance` along the
// track: the first one ahead of it.
int savePointIndex(float distance) {
    return static_cast<int>(std::floor(distance / kWaypointSpacing)) + 1;
}

// Yaw and pitch (degrees) of a camera at `from` looking at `to`.
json lookRotation(Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    float horiz = std::sqrt(d.x * d.x + d.z * d.z);
    float pitch = std::atan2(-d.y, horiz) * kDeg;
    float yaw = std::atan2(d.x, d.z) * kDeg;
    return json::array({round3(pitch), round3(yaw), 0});
}

} // namespace

// ------------------------------------------------------------------ the centre line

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

// ------------------------------------------------------------------ the scene document

namespace {

struct SceneWriter {
    const Route& r;
    const TrackLine& line;
    json objects = json::array();
    SplitMix rng;

    SceneWriter(const Route& route, const TrackLine& l)
        : r(route), line(l), rng(route.seed ^ 0x5EEDF00Dull) {}

    Vec3 at(float d, float lateral = 0, float up = 0) const {
        Vec3 p = line.at(d) + rightOf(line.headingAt(d)) * lateral;
        p.y += up;
        return p;
    }
    float yaw(float d) const { return line.headingAt(d); }

    // A trigger zone across the track, `length` long along it.
    json zone(const std::string& name, float d, float length, json scripts) {
        json comps = json::array({box({kZoneWidth, 10, length})});
        for (auto& s : scripts)
            comps.push_back(std::move(s));
        return object(name, at(d), yaw(d), std::move(comps));
    }
    json dispatcher() const { return json{{"type", "TrainDetectingScript"}}; }

    void add(json o) { objects.push_back(std::move(o)); }

    std::vector<Vec3> stopPoints() const {
        std::vector<Vec3> v;
        for (const auto& s : r.stations)
            v.push_back(at(s.distance));
        return v;
    }

    json signalPost(const std::string& name, float d, float lateral, const std::string& lampColour) {
        json lamp = object(
            "Lamp", {0, 5.2f, 0}, 0,
            json::array({renderer("lamp", "SignalLamp", "#202020"),
                         json{{"type", "Light"}, {"color", lampColour}, {"intensity", 1}, {"on", true}}}));
        return object(name, at(d, lateral), yaw(d),
                      json::array({renderer("signal", "SignalPost", "#3a3a3a")}), json::array({lamp}));
    }

    void controller() {
        json stationCams = json::array();
        for (size_t i = 0; i < r.stations.size(); ++i)
            stationCams.push_back("StationCameras/StationCam" + std::to_string(i));
        json gpm{{"type", "GamePlayManager"},
                 {"continuePanel", "HUD/ContinuePanel"},
                 {"cameraObject", stationCams},
                 {"signalSprite", json::array({"signal_red", "signal_yellow", "signal_green"})},
                 {"totalAITrain", json::array()},
                 {"All_Camera_Obj", "Train/DrivingCameras"},
                 {"speedUpSlider", "HUD/Lever"},
                 {"speedLabel", "HUD/SpeedLbl"},
                 {"timerLbl", "HUD/TimerLbl"},
                 {"otherSoundEffect", "AllScripts/ClickSound"},
                 {"waitingObject", "HUD/WaitingPanel"},
                 {"messageDisplayObject", "HUD/MessageBanner"},
                 {"blastObject", "BlastTemplate"},
                 {"cylenderObject", "Train/BlastPoint"},
                 {"leftHandObject", "HUD/LeftHand"},
                 {"rightHandObject", "HUD/RightHand"},
                 {"signalImg", "HUD/SignalIcon"},
                 {"signalImg_BG_OBJ", "HUD/SignalBG"},
                 {"accuracyLbl", "HUD/AccuracyLbl"},
                 {"StartTutorial_Obj", "HUD/StartTutorialPanel"},
                 {"trainObject", "Train"}};
        json gf{{"type", "GeneralFunctions"},
                {"popupBG", json::array({nullptr, nullptr, "HUD/FailurePanel", "HUD/CompletePanel",
                                         "HUD/PausePanel", "HUD/ExitPanel"})},
                {"variousTrainCamera",
                 json::array({"Train/DrivingCameras/DriveCam0", "Train/DrivingCameras/DriveCam1",
                              "Train/DrivingCameras/DriveCam2"})},
                {"lightOnOff", json::array({"light_off", "light_on"})},
                {"hornSound", "AllScripts/HornSound"},
                {"breakSound", "AllScripts/BrakeSound"},
                {"trainBlastSound", "AllScripts/BlastSound"},
                {"fogLight", "Train/FogLight"},
                {"lightImg", "HUD/LightBtn"}};
        auto sound = [](const char* name, const char* clip) {
            return json{{"name", name},
                        {"components", json::array({{{"type", "AudioSource"}, {"clip", clip}}})}};
        };
        add(json{{"name", "AllScripts"},
                 {"components", json::array({gpm, gf})},
                 {"children", json::array({sound("ClickSound", "click"), sound("HornSound", "horn"),
                                           sound("BrakeSound", "brake"), sound("BlastSound", "blast")})}});

        // Where the train stands when a drive starts (element 0) or resumes at a station, and the
        // waypoint the followers continue from: the first one ahead of the stop's centre. It comes
        // after "AllScripts", so it starts after the controller has prepared the drive.
        {
            json points = json::array(), index = json::array();
            for (const auto& s : r.stations) {
                points.push_back(s.name + "/Placement");
                index.push_back(savePointIndex(s.distance));
            }
            add(json{{"name", "SavePoints"},
                     {"components", json::array({{{"type", "LastSave_Station"},
                                                  {"Station_POINT", points},
                                                  {"Train_OBJ", "Train"},
                                                  {"MAPPATH_Index", index}}})}});
        }

        json stations = json::array(), kms = json::array();
        for (size_t i = 1; i < r.stations.size(); ++i) {
            stations.push_back(vec(at(r.stations[i].distance)));
            kms.push_back(round3(r.stations[i].km - r.stations[i - 1].km));
        }
        add(json{{"name", "DistanceCounter"},
                 {"components", json::array({{{"type", "Station_Distance_Count"},
                                              {"Station", stations},
                                              {"STATION_KM", kms},
                                              {"Train", "Train"},
                                              {"Distance_TXT", "HUD/DistanceLbl"}},
                                             {{"type", "Live_Accuracy_CHECK"},
                                              {"Accuracy_TXT", "HUD/AccuracyLbl"},
                                              {"Accu_FillBar", "HUD/AccuracyFill"}}})}});
    }

    void train(const RouteLists& lists) {
        json ts{{"type", "TrainScript"}, {"trainSound", "Train/EngineSound"}, {"totalTurns", r.turnCode}};
        for (int i = 0; i < kPathCount; ++i)
            if (!lists.lists[i].empty()) ts[pathListName(static_cast<PathId>(i))] = vecList(lists.lists[i]);
        ts["Look_Obj"] = "TrainLook";

        json children = json::array();
        children.push_back(object("Engine_New", {0, 0, 2.5f}, 0, json::array({box({2.4f, 2.4f, 1})})));
        children.push_back(json{
            {"name", "EngineSound"},
            {"components", json::array({{{"type", "AudioSource"}, {"clip", "engine"}, {"loop", true}}})}});
        children.push_back(object("BlastPoint", {0, 1, 3}, 0));
        children.push_back(
            object("EngineBody", {0, 0, -5}, 0, json::array({renderer("engine", "Livery", r.livery)})));
        // The coaches' position markers ride on the engine, in line behind it.
        json marks = json::array();
        for (int c = 0; c < kCoachCount; ++c)
            marks.push_back(object("CoachMark" + std::to_string(c + 1), {0, 0, -coachBack(c)}, 0));
        children.push_back(json{{"name", "CoachMarks"}, {"children", marks}});
        // Wiper blades in front of the cab view, swung by the wiper switch (Wiper_On_Off).
        auto wiper = [](const char* name, float x, float parked) {
            json clip{{"name", "wipe"},
                      {"length", 1.2},
                      {"loop", true},
                      {"keys", json::array({{{"time", 0}, {"rotation", json::array({0, 0, parked})}},
                                            {{"time", 0.6}, {"rotation", json::array({0, 0, 0})}},
                                            {{"time", 1.2}, {"rotation", json::array({0, 0, parked})}}})}};
            json blade =
                object("Blade", {0, 0.6f, 0}, 0, json::array({renderer("box", "WiperBlade", "#111111")}));
            blade["scale"] = json::array({0.025, 1.0, 0.025});
            json o = object(
                name, {x, 2.8f, 4.8f}, 0,
                json::array(
                    {json{{"type", "Animation"}, {"clips", json::array({clip})}, {"defaultClip", "wipe"}}}),
                json::array({blade}));
            o["rotation"] = json::array({0, 0, parked});
            return o;
        };
        children.push_back(
            json{{"name", "Wipers"},
                 {"children", json::array({wiper("Wiper1", -0.7f, 80), wiper("Wiper2", 0.7f, -80)})}});
        json fog = object(
            "FogLight", {0, 2.2f, 3.2f}, 0,
            json::array({json{{"type", "Light"}, {"color", "#fff4d0"}, {"intensity", 1.5}, {"on", true}}}));
        fog["active"] = false;
        children.push_back(fog);
        auto cam = [](const char* name, Vec3 pos, float pitch, bool on) {
            json o = object(name, pos, 0,
                            json::array({json{{"type", "Camera"}, {"enabled", on}, {"fieldOfView", 60}}}));
            if (pitch != 0) o["rotation"] = json::array({pitch, 0, 0});
            return o;
        };
        children.push_back(json{
            {"name", "DrivingCameras"},
            {"children", json::array({cam("DriveCam0", {0, 3.3f, 3.4f}, 3, true),
                                      cam("DriveCam1", {0, 18, -coachBack(kCoachCount - 1) - 45}, 6, false),
                                      cam("DriveCam2", {0, 2.6f, 3.5f}, 0, false)})}});
        json train = object("Train", at(0), yaw(0),
                            json::array({box({3, 3, 6}), json{{"type", "Rigidbody"}}, ts}), children);
        add(train);
        add(json{{"name", "TrainLook"}});
        coaches(lists);
        add(json{{"name", "BlastTemplate"},
                 {"position", json::array({0, -1000, 0})},
                 {"components", json::array({{{"type", "ParticleSystem"}, {"playOnAwake", true}}})}});
    }

    // Eight coaches behind the engine, switched off; the coach checker on "Coaches" switches on
    // those the selected train has. Each follows lists of its own, the engine's moved back by its
    // distance behind the engine, with the engine's turn code: in every frame it picks the same
    // list as the engine, and at a junction its lists part where the engine's do, that distance
    // further on. The coaches carry no look object, so they face their next waypoint at once:
    // standing at a station after a resume they face along the line from the first second.
    void coaches(const RouteLists& lists) {
        static const char* types[] = {"TrainCoach1", "TrainCoach2", "TrainCoach3"};
        json children = json::array(), coachObjs = json::array(), marks = json::array();
        const Vec3 start = line.at(0);
        const float startYaw = yaw(0);
        for (int c = 0; c < kCoachCount; ++c) {
            const std::string name = "Coach" + std::to_string(c + 1);
            const std::string path = "Coaches/" + name;
            RouteLists own = trailingLists(lists, coachBack(c));
            json follower{{"type", types[c % 3]}, {"trainSound", path}, {"totalTurns", r.turnCode}};
            for (int i = 0; i < kPathCount; ++i)
                if (!own.lists[i].empty())
                    follower[pathListName(static_cast<PathId>(i))] = vecList(own.lists[i]);
            if (c % 3 == 0) follower["Follow_Obj"] = c == 0 ? "Train" : "Coaches/Coach" + std::to_string(c);
            json o = object(
                name, start - forwardOf(startYaw) * coachBack(c), startYaw,
                json::array(
                    {renderer("coach", "Livery", r.livery),
                     json{{"type", "AudioSource"}, {"clip", "running"}, {"loop", true}, {"volume", 0.1}},
                     follower}));
            o["active"] = false;
            children.push_back(std::move(o));
            coachObjs.push_back(path);
            marks.push_back("Train/CoachMarks/CoachMark" + std::to_string(c + 1));
        }
        add(json{{"name", "Coaches"},
                 {"components",
                  json::array(
                      {{{"type", "Train_Coach_CHECK"}, {"Coach_Obj", coachObjs}, {"Coach_POS_Obj", marks}}})},
                 {"children", children}});
    }

    void cameras() {
        json cams = json::array();
        for (size_t i = 0; i < r.stations.size(); ++i) {
            float d = r.stations[i].distance;
            Vec3 target = at(d, 0, 1.5f);
            Vec3 from = at(d - 32, -16, 7);
            json o{{"name", "StationCam" + std::to_string(i)},
                   {"position", vec(from)},
                   {"rotation", lookRotation(from, target)},
                   {"components", json::array({{{"type", "Camera"}, {"enabled", false}}})}};
            cams.push_back(o);
        }
        add(json{{"name", "StationCameras"}, {"children", cams}});
    }

    // The driving HUD, with the route progress bar along its top edge: the bar fills from the
    // right end of its track to the left as the route is driven.
    void hud() {
        json bar{
            {"name", "RouteProgressBar"},
            {"components", json::array({{{"type", "RectTransform"},
                                         {"anchor", json::array({1, 0})},
                                         {"pivot", json::array({1, 0})},
                                         {"size", json::array({0, kProgressHeight})}},
                                        {{"type", "Image"}, {"sprite", "bar"}, {"raycastTarget", false}}})}};
        json track{{"name", "RouteProgress"},
                   {"components",
                    json::array({{{"type", "RectTransform"},
                                  {"position", json::array({0, 342})},
                                  {"size", json::array({2 * kProgressTravel, kProgressHeight})}},
                                 {{"type", "Image"}, {"sprite", "progress_bg"}, {"raycastTarget", false}},
                                 {{"type", "Train_Location"},
                                  {"Track_Slider", "HUD/RouteProgress/RouteProgressBar"},
                                  {"Move_Value", kProgressTravel}}})},
                   {"children", json::array({bar})}};
        add(json{
            {"prefab", "prefabs/driving_hud.json"}, {"name", "HUD"}, {"children", json::array({track})}});
    }

    void stations() {
        for (size_t i = 0; i < r.stations.size(); ++i) {
            const RouteStation& s = r.stations[i];
            json children = json::array();
            for (float z : {-60.0f, -20.0f, 20.0f})
                children.push_back(object("Platform", {4.6f, 0, z}, 0,
                                          json::array({renderer("platform", "Platform", "#b8b0a0")})));
            children.push_back(object("NameBoard", {8, 0, 8}, 90,
                                      json::array({renderer("nameboard", "NameBoard", "#f2d21b")})));
            children.push_back(object("Placement", {0, 0, 0}, 0));
            json comps = json::array();
            if (i > 0) {
                // The station's name zone ahead of the platform, and the stopping point.
                float gap = s.distance - r.stations[i - 1].distance;
                float lead = std::min(kStationZoneLead, gap / 2);
                comps.push_back(box({kZoneWidth, 10, kZoneLength}, {0, 0, -lead}));
                comps.push_back(dispatcher());
                children.push_back(object(
                    "TrainEndPoint", {0, 0, 0}, 0,
                    json::array({box({12, 10, kStopZoneLength}),
                                 dispatcher(),
                                 {{"type", "Train_NextStation"}, {"StopHERE_OBJ", s.name + "/StopHere"}}})));
                children.push_back(object("StopHere", {3.2f, 0, kStopZoneLength / 2 - 2}, 0,
                                          json::array({renderer("box", "StopHere", "#ffcc00")})));
                children.back()["scale"] = json::array({0.6, 2.5, 0.2});
            }
            add(object(s.name, at(s.distance), yaw(s.distance), comps, children));
            // Departure signal at the platform's end.
            add(signalPost("Signal", s.distance + 45, -3.6f, "#20ff40"));
        }
        const float last = r.stations.back().distance;
        const float prev = r.stations[r.stations.size() - 2].distance;
        float c = std::max(last - kCompleteLead, prev + kStopZoneLength / 2 + kZoneLength);
        add(zone("Complet", c, kZoneLength, json::array({dispatcher()})));
        // Buffer stop at the end of the line.
        add(object("BufferStop", at(r.trackLength() - 2), yaw(r.trackLength() - 2),
                   json::array({renderer("bufferstop", "BufferStop", "#c02020")})));
    }

    void limits() {
        for (const auto& l : r.limits) {
            json sign =
                object("Sign", {3.4f, 2.6f, 0}, 0, json::array({renderer("box", "LimitSign", "#ffffff")}));
            sign["scale"] = json::array({0.9, 0.9, 0.1});
            json o = zone(std::to_string(l.limit), l.distance, kZoneLength, json::array({dispatcher()}));
            o["children"] = json::array({sign});
            add(o);
        }
    }

    void junctions(const RouteLists& lists) {
        for (size_t k = 0; k < r.junctions.size(); ++k) {
            const RouteJunction& j = r.junctions[k];
            bool right = j.button == "RBtn";
            json announce = json::array();
            if (registered("Turn_Signal_Ahead"))
                announce.push_back(
                    json{{"type", "Turn_Signal_Ahead"}, {"Turn_Left", !right}, {"Turn_Right", right}});
            add(zone(right ? "RightTurnAhead" : "LeftTurnAhead", j.announce, kZoneLength, announce));
            add(zone(j.window, j.windowOpen, kZoneLength, json::array({dispatcher()})));
            add(zone(j.window, j.windowClose, kZoneLength, json::array({dispatcher()})));
            add(signalPost("JunctionSignal", j.fork - 50, j.side == 'L' ? 3.6f : -3.6f, "#ffd020"));
            // The siding of the earlier stage's list ends at a buffer stop that wrecks the train.
            const std::vector<Vec3>& siding = lists[j.before];
            Vec3 forkPoint = line.at(j.fork);
            float sidingYaw = yaw(j.fork);
            Vec3 tangent = forwardOf(sidingYaw);
            Vec3 stopAt = forkPoint + tangent * (kSidingLength - 8);
            stopAt.y = line.at(j.fork + kSidingLength - 8).y;
            (void)siding;
            add(object("Obstruct", stopAt, sidingYaw,
                       json::array({box({4, 4, kMinZoneLength}), dispatcher(),
                                    renderer("bufferstop", "BufferStop", "#c02020")})));
        }
        // After the last junction the turn buttons are locked when its window was left closed.
        if (!r.junctions.empty() && registered("STOP_TURN")) {
            const RouteJunction& j = r.junctions.back();
            add(zone(j.window, j.fork + 40, kZoneLength, json::array({{{"type", "STOP_TURN"}}})));
        }
    }

    void bonuses() {
        for (const auto& h : r.horn) {
            add(zone("ACCU_BONUS_START", h.from, kZoneLength, json::array({dispatcher()})));
            add(zone("ACCU_BONUS_STOP", h.to, kZoneLength, json::array({dispatcher()})));
        }
        for (const auto& w : r.wiper) {
            add(zone("WIPER_BONUS_START", w.from, kZoneLength, json::array({dispatcher()})));
            add(zone("WIPER_BONUS_STOP", w.to, kZoneLength, json::array({dispatcher()})));
        }
        if (!r.rain.empty()) {
            json rain{{"name", "Rain"},
                      {"active", false},
                      {"components",
                       json::array({{{"type", "ParticleSystem"}, {"loop", true}, {"playOnAwake", true}}})}};
            add(rain);
            if (registered("Rain_StartStop")) {
                for (const auto& s : r.rain) {
                    add(zone("RainStart", s.from, kZoneLength,
                             json::array({{{"type", "Rain_StartStop"},
                                           {"Rain_START", true},
                                           {"Rain_Particle_Obj", "Rain"}}})));
                    add(zone("RainStop", s.to, kZoneLength,
                             json::array({{{"type", "Rain_StartStop"},
                                           {"Rain_STOP", true},
                                           {"Rain_Particle_Obj", "Rain"}}})));
                }
            }
        }
    }

    void tunnels() {
        for (const auto& t : r.tunnels) {
            add(zone("TunnelIn", t.from, kZoneLength,
                     json::array({{{"type", "Tunnel_Camera"}, {"Tunnel_Enter", true}}})));
            add(zone("TunnelOut", t.to, kZoneLength,
                     json::array({{{"type", "Tunnel_Camera"}, {"Tunnel_Exit", true}}})));
            json pieces = json::array();
            for (float d = t.from + 5; d < t.to; d += 10)
                pieces.push_back(object("TunnelPiece", at(d), yaw(d),
                                        json::array({renderer("tunnel", "Rock", "#6b5f52")})));
            add(json{{"name", "Tunnel"}, {"children", pieces}});
        }
    }

    void crossings() {
        for (const auto& c : r.crossings) {
            json comps = json::array();
            if (registered("Crossing_animation")) comps.push_back(json{{"type", "Crossing_animation"}});
            json o = zone("Crossing", c.distance, kZoneLength, comps);
            json road = object("Road", {0, -0.4f, 0}, 0, json::array({renderer("box", "Road", "#3c3c3c")}));
            road["scale"] = json::array({40, 0.1, 6});
            json barrierA =
                object("Barrier", {-6, 1, -5}, 0, json::array({renderer("box", "Barrier", "#e8e8e8")}));
            barrierA["scale"] = json::array({6, 0.2, 0.2});
            json barrierB =
                object("Barrier", {6, 1, 5}, 0, json::array({renderer("box", "Barrier", "#e8e8e8")}));
            barrierB["scale"] = json::array({6, 0.2, 0.2});
            o["children"] = json::array({road, barrierA, barrierB});
            add(o);
        }
    }

    // Is the side strip at `d` taken by something else (platforms, a siding, a tunnel, a road)?
    bool busy(float d, float lateral) const {
        for (const auto& s : r.stations)
            if (std::fabs(d - s.distance) < 110) return true;
        for (const auto& j : r.junctions) {
            bool sidingSide = (j.side == 'L') == (lateral > 0);
            if (d > j.fork - 60 && d < j.fork + kSidingLength + 60 && (sidingSide || std::fabs(lateral) < 30))
                return true;
        }
        for (const auto& t : r.tunnels)
            if (d > t.from - 20 && d < t.to + 20) return true;
        for (const auto& c : r.crossings)
            if (std::fabs(d - c.distance) < 30) return true;
        return false;
    }

    // The line behind the departure stop, where the coaches stand at the start: it is not part
    // of the waypoint lists (the train never runs there), so it is drawn from plain boxes.
    void trackStub() {
        const float len = std::max(130.0f, coachBack(kCoachCount - 1) + 30);
        json parts = json::array();
        auto piece = [&](const char* name, Vec3 pos, Vec3 scale, const char* mat, const char* colour) {
            json o = object(name, pos, 0, json::array({renderer("box", mat, colour)}));
            o["scale"] = vec(scale);
            parts.push_back(std::move(o));
        };
        piece("Ballast", {0, -0.43f, -len / 2}, {3.2f, 0.3f, len}, "Ballast", "#80766b");
        for (float x : {-0.76f, 0.76f})
            piece("Rail", {x, -0.08f, -len / 2}, {0.1f, 0.16f, len}, "Rail", "#9e9ea8");
        for (float z = -0.8f; z > -len; z -= 1.6f)
            piece("Sleeper", {0, -0.22f, z}, {2.5f, 0.14f, 0.26f}, "Sleeper", "#614c3d");
        parts.push_back(object("BufferStop", {0, 0, -len + 1}, 180,
                               json::array({renderer("bufferstop", "BufferStop", "#c02020")})));
        add(object("TrackStub", at(0), yaw(0), json::array(), parts));
    }

    void scenery() {
        trackStub();
        add(json{{"name", "Ground"}, {"components", json::array({renderer("ground", "Grass", "#ffffff")})}});
        add(json{{"name", "Track"}, {"components", json::array({renderer("track", "Ballast", "#8a8278")})}});
        json trees = json::array(), houses = json::array();
        const float len = r.trackLength();
        for (float d = rng.uniform(20, 60); d < len; d += rng.uniform(45, 110)) {
            float side = rng.chance(0.5) ? 1.0f : -1.0f;
            float lateral = side * rng.uniform(14, 45);
            float scale = rng.uniform(0.8f, 1.4f);
            if (busy(d, lateral)) continue;
            json t = object("Tree", at(d, lateral), rng.uniform(0, 360),
                            json::array({renderer("tree", "Tree", "#2f6b2a")}));
            t["scale"] = json::array({round3(scale), round3(scale), round3(scale)});
            trees.push_back(t);
        }
        static const char* colours[] = {"#d9c7a3", "#c98f6b", "#e6e0d0", "#a9b7c6", "#d8a0a0"};
        for (float d = rng.uniform(100, 300); d < len; d += rng.uniform(220, 520)) {
            float side = rng.chance(0.5) ? 1.0f : -1.0f;
            float lateral = side * rng.uniform(28, 70);
            const char* colour = colours[rng.next() % 5];
            if (busy(d, lateral)) continue;
            houses.push_back(object("House", at(d, lateral), yaw(d) + (rng.chance(0.5) ? 0.0f : 90.0f),
                                    json::array({renderer("building", "House", colour)})));
        }
        add(json{{"name", "Trees"}, {"children", trees}});
        add(json{{"name", "Houses"}, {"children", houses}});
    }

    void routeInfo(const TrackLine& l) {
        json info{{"type", "RouteInfo"},
                  {"level", r.level},
                  {"turnCode", r.turnCode},
                  {"scale", r.scale},
                  {"waypointSpacing", kWaypointSpacing},
                  {"trackLength", round3(r.trackLength())},
                  {"stopZoneLength", kStopZoneLength},
                  {"zoneLength", kZoneLength}};
        json names = json::array(), kms = json::array(), dist = json::array();
        for (const auto& s : r.stations) {
            names.push_back(s.name);
            kms.push_back(round3(s.km));
            dist.push_back(round3(s.distance));
        }
        info["stationNames"] = names;
        info["stationKm"] = kms;
        info["stationDistance"] = dist;
        info["stationStops"] = vecList(stopPoints());
        const float last = r.stations.back().distance;
        const float prev = r.stations[r.stations.size() - 2].distance;
        info["completeDistance"] =
            round3(std::max(last - kCompleteLead, prev + kStopZoneLength / 2 + kZoneLength));
        json ld = json::array(), lv = json::array();
        for (const auto& x : r.limits) {
            ld.push_back(round3(x.distance));
            lv.push_back(x.limit);
        }
        info["limitDistance"] = ld;
        info["limitValue"] = lv;
        json jo = json::array(), jc = json::array(), jf = json::array(), js = json::array(),
             jw = json::array(), jb = json::array();
        for (const auto& j : r.junctions) {
            jo.push_back(round3(j.windowOpen));
            jc.push_back(round3(j.windowClose));
            jf.push_back(round3(j.fork));
            js.push_back(std::string(1, j.side));
            jw.push_back(j.window);
            jb.push_back(j.button);
        }
        info["junctionOpen"] = jo;
        info["junctionClose"] = jc;
        info["junctionFork"] = jf;
        info["junctionSide"] = js;
        info["junctionWindow"] = jw;
        info["junctionButton"] = jb;
        auto stretch = [&](const std::vector<RouteStretch>& v, const char* from, const char* to) {
            json a = json::array(), b = json::array();
            for (const auto& s : v) {
                a.push_back(round3(s.from));
                b.push_back(round3(s.to));
            }
            info[from] = a;
            info[to] = b;
        };
        stretch(r.horn, "hornFrom", "hornTo");
        stretch(r.wiper, "wiperFrom", "wiperTo");
        stretch(r.rain, "rainFrom", "rainTo");
        stretch(r.tunnels, "tunnelFrom", "tunnelTo");
        json cr = json::array();
        for (const auto& c : r.crossings)
            cr.push_back(round3(c.distance));
        info["crossing"] = cr;
        info["pathPoints"] = vecList(l.points);
        add(json{{"name", "RouteInfo"}, {"components", json::array({info})}});
    }
};

} // namespace

json sceneDocument(const Route& route) {
    registerRouteInfo();
    TrackLine line = layTrack(route);
    RouteLists lists = buildLists(route, line);
    SceneWriter w(route, line);
    w.controller();
    w.train(lists);
    w.cameras();
    w.hud();
    w.stations();
    w.limits();
    w.junctions(lists);
    w.bonuses();
    w.tunnels();
    w.crossings();
    w.scenery();
    w.routeInfo(line);
    return json{{"scene", route.scene}, {"objects", std::move(w.objects)}};
}

bool buildRouteScene(Engine& e, const fs::path& contentRoot, const Route& route, std::string& error) {
    if (route.stations.size() < 2) {
        error = "ROUTE: [" + route.file + "] the route has no stations";
        return false;
    }
    json doc = sceneDocument(route);
    return SceneFiles::loadJson(e, doc, contentRoot, "routes/" + route.file, error);
}

namespace {

bool isLevelName(const std::string& name) {
    if (name.size() <= 5 || name.rfind("level", 0) != 0) return false;
    return std::all_of(name.begin() + 5, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += (s.empty() ? "" : "\n") + l;
    return s;
}

} // namespace

void addRouteSource(Engine& e, fs::path contentRoot) {
    registerRouteInfo();
    e.addSceneSource(
        [root = std::move(contentRoot)](Engine& eng, const std::string& name, std::string& error) {
            error.clear();
            if (!isLevelName(name)) return false;
            std::error_code ec;
            if (!fs::is_regular_file(root / "routes" / (name + ".json"), ec)) return false;
            Route route;
            std::vector<std::string> errors;
            if (!loadRoute(root, name, route, errors)) {
                error = joinLines(errors);
                if (error.empty()) error = "ROUTE: [" + name + ".json] cannot be read";
                return false;
            }
            return buildRouteScene(eng, root, route, error);
        });
}

namespace {

// How far a coach's marker may lie off the track at a stop.
constexpr float kMarkerTolerance = 0.25f;

// The point and the heading of a waypoint list at a track distance.
Vec3 pathPoint(const std::vector<Vec3>& l, float d) {
    if (l.empty()) return {};
    float f = std::clamp(d / kWaypointSpacing, 0.0f, static_cast<float>(l.size() - 1));
    size_t i = std::min(static_cast<size_t>(f), l.size() - 1);
    if (i + 1 >= l.size()) return l.back();
    return l[i] + (l[i + 1] - l[i]) * (f - static_cast<float>(i));
}
float pathHeading(const std::vector<Vec3>& l, float d) {
    Vec3 a = pathPoint(l, d - kWaypointSpacing / 2), b = pathPoint(l, d + kWaypointSpacing / 2);
    return std::atan2(b.x - a.x, b.z - a.z) * kDeg;
}
// Distance from `p` to the list near the track distance `near`.
float distanceToPath(const std::vector<Vec3>& l, Vec3 p, float near) {
    float best = std::numeric_limits<float>::max();
    const int c = static_cast<int>(near / kWaypointSpacing), n = static_cast<int>(l.size());
    for (int i = std::max(1, c - 16); i < std::min(n, c + 16); ++i) {
        Vec3 a = l[static_cast<size_t>(i - 1)], ab = l[static_cast<size_t>(i)] - a;
        float t = std::clamp(dot(p - a, ab) / std::max(1e-6f, dot(ab, ab)), 0.0f, 1.0f);
        best = std::min(best, distance(p, a + ab * t));
    }
    return best;
}

} // namespace

std::vector<std::string> checkBuiltScene(Engine& e, const Route& route) {
    std::vector<std::string> errors;
    auto fail = [&](const std::string& what) {
        errors.push_back("ROUTE: [" + route.file + "] built scene: " + what);
    };
    Scene* scene = e.currentScene();
    if (!scene) {
        fail("no scene");
        return errors;
    }
    GameObject* trainObj = SceneFiles::findPath(*scene, "Train");
    TrainScript* ts = trainObj ? trainObj->getComponent<TrainScript>() : nullptr;
    if (!ts) {
        fail("no \"Train\" with a TrainScript");
        return errors;
    }
    const TurnCodeRow* row = findTurnCode(ts->totalTurns);
    if (!row) fail("turn code \"" + ts->totalTurns + "\" is not in the branch table");
    if (ts->path.empty()) fail("the list path is empty");
    // The lists of one follower, `back` units behind the engine (0 for the engine itself): as
    // long as path, coinciding at each junction until its window closes (the turn is taken
    // inside it, and every vehicle switches list in the same frame), parting after the fork.
    auto checkLists = [&](const std::string& who, const PathFollower& f, float back) {
        if (!row) return;
        if (f.totalTurns != ts->totalTurns)
            fail(who + " has the turn code \"" + f.totalTurns + "\", the engine \"" + ts->totalTurns + "\"");
        if (f.path.size() != ts->path.size())
            fail(who + ": path has " + std::to_string(f.path.size()) + " waypoints, the engine's " +
                 std::to_string(ts->path.size()));
        for (int k = 0; k <= row->turns; ++k) {
            const auto& l = f.list(row->lists[k]);
            if (l.size() < f.path.size())
                fail(who + ": list " + pathName(row->lists[k]) + " has " + std::to_string(l.size()) +
                     " waypoints, fewer than path's " + std::to_string(f.path.size()));
        }
        for (const auto& j : route.junctions) {
            const auto& a = f.list(j.before);
            const auto& b = f.list(j.after);
            size_t close = static_cast<size_t>(std::max(0.0f, j.windowClose / kWaypointSpacing));
            size_t open = static_cast<size_t>(std::max(0.0f, j.announce / kWaypointSpacing));
            for (size_t i = open; i <= close && i < a.size() && i < b.size(); ++i)
                if ((a[i] - b[i]).length() > 0.01f) {
                    fail(who + ": lists " + pathName(j.before) + " and " + pathName(j.after) +
                         " part before the window of " + j.window + " closes (waypoint " + std::to_string(i) +
                         ")");
                    break;
                }
            size_t beyond = static_cast<size_t>((j.fork + kSidingLength + back) / kWaypointSpacing);
            if (beyond < a.size() && beyond < b.size() && (a[beyond] - b[beyond]).length() < 5)
                fail(who + ": lists " + pathName(j.before) + " and " + pathName(j.after) +
                     " do not part after the fork at " + std::to_string(j.km) + " km");
        }
    };
    checkLists("the engine", *ts, 0);

    // The coaches: the checker with its eight coaches and markers; each coach a follower whose
    // path keeps its distance behind the engine's, and a marker at that distance on the engine.
    GameObject* coachesObj = SceneFiles::findPath(*scene, "Coaches");
    auto* check = coachesObj ? coachesObj->getComponent<Train_Coach_CHECK>() : nullptr;
    if (!check) {
        fail("no \"Coaches\" with a Train_Coach_CHECK");
    } else if (check->Coach_Obj.size() != static_cast<size_t>(kCoachCount) ||
               check->Coach_POS_Obj.size() != static_cast<size_t>(kCoachCount)) {
        fail("the coach checker has " + std::to_string(check->Coach_Obj.size()) + " coaches and " +
             std::to_string(check->Coach_POS_Obj.size()) + " markers, expected " +
             std::to_string(kCoachCount));
    } else {
        for (int c = 0; c < kCoachCount; ++c) {
            const std::string who = "coach " + std::to_string(c + 1);
            GameObject* coach = check->Coach_Obj[static_cast<size_t>(c)];
            GameObject* mark = check->Coach_POS_Obj[static_cast<size_t>(c)];
            const CoachFollower* f = coach ? coach->getComponent<CoachFollower>() : nullptr;
            if (!f || !mark) {
                fail(who + " has no coach follower or no marker");
                continue;
            }
            if (coach->activeSelf()) fail(who + " is switched on in the scene (the coach checker does that)");
            const float back = coachBack(c);
            bool onEngine = false;
            for (Transform* t = mark->transform().parent(); t && !onEngine; t = t->parent())
                onEngine = &t->gameObject() == trainObj;
            if (!onEngine ||
                std::fabs(distance(mark->transform().position(), trainObj->transform().position()) - back) >
                    0.01f)
                fail(who + ": its marker does not ride on the engine " + std::to_string(back) +
                     " units behind it");
            // At every stop, wherever the engine stands in it, the marker lies on the track.
            const Transform& tt = trainObj->transform();
            const Vec3 local = tt.rotation().conjugate() * (mark->transform().position() - tt.position());
            for (size_t k = 1; k < route.stations.size(); ++k)
                for (float offset : {-kStopZoneLength / 2 - 3, 0.0f, kStopZoneLength / 2}) {
                    const float d = route.stations[k].distance + offset;
                    const Vec3 at =
                        pathPoint(ts->path, d) + Quat::euler(0, pathHeading(ts->path, d), 0) * local;
                    const float off = distanceToPath(ts->path, at, d - back);
                    if (off > kMarkerTolerance) {
                        fail(who + ": with the engine " + std::to_string(static_cast<int>(offset)) +
                             " units from the stop at " + route.stations[k].name + " its marker lies " +
                             std::to_string(off) + " units off the track");
                        k = route.stations.size();
                        break;
                    }
                }
            checkLists(who, *f, back);
            for (size_t i = 0; i < f->path.size() && i < ts->path.size(); ++i)
                if (std::fabs(distance(f->path[i], ts->path[i]) - back) > 1.0f) {
                    fail(who + ": waypoint " + std::to_string(i) + " of path is not " + std::to_string(back) +
                         " units behind the engine's");
                    break;
                }
        }
    }

    // The station placement: a point and a waypoint index for every station.
    GameObject* saveObj = SceneFiles::findPath(*scene, "SavePoints");
    auto* save = saveObj ? saveObj->getComponent<LastSave_Station>() : nullptr;
    if (!save) {
        fail("no \"SavePoints\" with a LastSave_Station");
    } else {
        if (save->Train_OBJ != trainObj) fail("the station placement does not place \"Train\"");
        if (save->Station_POINT.size() != route.stations.size() ||
            save->MAPPATH_Index.size() != route.stations.size())
            fail("the station placement has " + std::to_string(save->Station_POINT.size()) + " points and " +
                 std::to_string(save->MAPPATH_Index.size()) +
                 " waypoint indexes, expected one per station (" + std::to_string(route.stations.size()) +
                 ")");
        for (size_t k = 0; k < save->Station_POINT.size() && k < save->MAPPATH_Index.size(); ++k) {
            GameObject* p = save->Station_POINT[k];
            const int w = save->MAPPATH_Index[k];
            if (!p || w < 0 || w >= static_cast<int>(ts->path.size()) ||
                distance(p->transform().position(), ts->path[static_cast<size_t>(w)]) >
                    kWaypointSpacing + 0.01f)
                fail("station " + std::to_string(k) +
                     " has no placement point with a waypoint just ahead of it");
        }
    }
    // Stops, cameras, completion.
    size_t stops = 0;
    float completeAt = -1;
    std::vector<Vec3> stopCentres;
    for (auto& u : scene->objects()) {
        if (u->isDestroyed()) continue;
        if (u->name() == "TrainEndPoint") {
            ++stops;
            stopCentres.push_back(u->transform().position());
        }
    }
    if (stops + 1 != route.stations.size())
        fail("expected " + std::to_string(route.stations.size() - 1) +
             " stopping points \"TrainEndPoint\", found " + std::to_string(stops));
    GameObject* all = SceneFiles::findPath(*scene, "AllScripts");
    GamePlayManager* gpm = all ? all->getComponent<GamePlayManager>() : nullptr;
    if (!gpm) {
        fail("no \"AllScripts\" with a GamePlayManager");
    } else {
        size_t cams = 0;
        for (auto* c : gpm->cameraObject)
            cams += c != nullptr;
        if (cams != route.stations.size())
            fail("expected " + std::to_string(route.stations.size()) + " station cameras, found " +
                 std::to_string(cams));
    }
    const RouteInfo* info = nullptr;
    if (GameObject* io = SceneFiles::findPath(*scene, "RouteInfo")) info = io->getComponent<RouteInfo>();
    if (!info) {
        fail("no \"RouteInfo\"");
    } else {
        completeAt = info->completeDistance;
        size_t n = route.stations.size();
        if (!(completeAt > route.stations[n - 2].distance + kStopZoneLength / 2 &&
              completeAt < route.stations[n - 1].distance - kStopZoneLength / 2))
            fail("\"Complet\" does not lie between the last two stops");
    }
    if (!SceneFiles::findPath(*scene, "Complet")) fail("no \"Complet\" zone");
    // Zones long enough that the fastest train cannot cross one between two frames.
    for (auto& u : scene->objects()) {
        if (u->isDestroyed()) continue;
        for (auto* b : u->getComponents<BoxCollider>()) {
            if (b->isMoving()) continue;
            Vec3 s = u->transform().lossyScale();
            float along = b->size.z * std::fabs(s.z);
            if (along < kMinZoneLength)
                fail("zone \"" + u->name() + "\" is " + std::to_string(along) +
                     " units long along the track, less than " + std::to_string(kMinZoneLength));
        }
    }
    // The distance counter knows every stop after the departure and the route's length.
    if (GameObject* dc = SceneFiles::findPath(*scene, "DistanceCounter")) {
        auto* counter = dc->getComponent<Station_Distance_Count>();
        if (!counter || counter->Station.size() + 1 != route.stations.size())
            fail("the distance counter does not list every stop after the departure");
        else {
            double sum = 0;
            for (float k : counter->STATION_KM)
                sum += k;
            if (std::fabs(sum - route.lengthKm()) > 0.01)
                fail("the distance counter's stretches add up to " + std::to_string(sum) +
                     " km, the route is " + std::to_string(route.lengthKm()));
        }
    } else {
        fail("no \"DistanceCounter\"");
    }
    return errors;
}

std::vector<std::string> validateRoutes(const fs::path& contentRoot) {
    std::vector<std::string> errors;
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(contentRoot / "routes", ec))
        for (const auto& d : fs::directory_iterator(contentRoot / "routes", ec))
            if (d.is_regular_file() && d.path().extension() == ".json") files.push_back(d.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::vector<std::string> found = validateRoute(file);
        if (!found.empty()) {
            errors.insert(errors.end(), found.begin(), found.end());
            continue;
        }
        std::string name = file.stem().string();
        std::string label = file.filename().string();
        if (!isLevelName(name)) {
            errors.push_back("ROUTE: [" + label + "] expected a file name levelN.json");
            continue;
        }
        Route route;
        std::vector<std::string> loadErrors;
        if (!loadRoute(contentRoot, name, route, loadErrors)) {
            errors.insert(errors.end(), loadErrors.begin(), loadErrors.end());
            continue;
        }
        log::Capture cap;
        std::string err;
        std::vector<std::string> built;
        {
            Engine e;
            addRouteSource(e, contentRoot);
            if (!e.loadSceneNow(name, &err))
                errors.push_back(err);
            else
                built = checkBuiltScene(e, route);
        }
        for (const auto& l : cap.lines())
            if (l.level != LogLevel::Info && l.text != err)
                errors.push_back(l.text.rfind("SCENE: [", 0) == 0 || l.text.rfind("ROUTE: [", 0) == 0
                                     ? l.text
                                     : "ROUTE: [" + label + "] warning while building: " + l.text);
        errors.insert(errors.end(), built.begin(), built.end());
    }
    return errors;
}

void addRouteValidator() {
    static bool done = false;
    if (done) return;
    done = true;
    SceneFiles::addValidator([](const fs::path& root, std::vector<std::string>& errors) {
        std::vector<std::string> found = validateRoutes(root);
        errors.insert(errors.end(), found.begin(), found.end());
    });
}

} // namespace lp::content
