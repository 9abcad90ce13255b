#include "content/RouteScenery.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace lp::content {

namespace {

using nlohmann::json;

double round3(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;
}
json vec(Vec3 v) {
    return json::array({round3(v.x), round3(v.y), round3(v.z)});
}

// A pose a figure can take: the script, its flag and the clip that flag plays.
struct Pose {
    const char* type;
    const char* flag;
    const char* clip;
};

// Poses by what the figure does.
const std::vector<Pose> kWalk = {
    {"Character_Animation", "Walk", "walking"}, {"NEW_Anim_Char_1", "Walk", "walk"},
    {"NEW_Anim_Char_2", "Walk", "walk"},        {"NEW_Anim_Char_3", "Walk", "walk"},
    {"NEW_Anim_Char_4", "Walk", "walk"},        {"NEW_Anim_Char_5", "walk", "walk"},
};
const std::vector<Pose> kTalk = {
    {"Character_Animation", "Stand_Talk", "talk"},      {"Character_Animation", "Mitting", "meeting"},
    {"NEW_Anim_Char_1", "Standing_talk", "stand_talk"}, {"NEW_Anim_Char_1", "Standing_anger", "stand_anger"},
    {"NEW_Anim_Char_2", "Standing_talk", "stand_talk"}, {"NEW_Anim_Char_3", "Standing_talk", "stand_tank"},
    {"NEW_Anim_Char_4", "Standing_talk", "stand_talk"}, {"NEW_Anim_Char_5", "stand_talk", "stand_talk"},
};
const std::vector<Pose> kWait = {
    {"Character_Animation", "Idle", "idle"},
    {"Character_Animation", "Phone_Talk", "talk_on_phone"},
    {"NEW_Anim_Char_1", "idle_standing1", "idlestand1"},
    {"NEW_Anim_Char_1", "idle_standing2", "idlestand2"},
    {"NEW_Anim_Char_1", "Phone_Talk", "talk_phone"},
    {"NEW_Anim_Char_2", "idle_standing1", "stand_idle"},
    {"NEW_Anim_Char_2", "Phone_Talk", "talk_phone"},
    {"NEW_Anim_Char_2", "stand_steel_pos", "stand_steel_pos"},
    {"NEW_Anim_Char_3", "idle_standing1", "idle_stand"},
    {"NEW_Anim_Char_4", "talk_phone", "talk_phone"},
};
const std::vector<Pose> kBench = {
    {"Character_Animation", "Setting", "sitting"},
    {"Character_Animation", "Setting_Talk", "sit_talk"},
    {"NEW_Anim_Char_2", "seat_idle", "seat_idle"},
    {"NEW_Anim_Char_3", "idle_seating", "idle_seating"},
    {"NEW_Anim_Char_3", "laughing_seating", "laughing_seating"},
    {"NEW_Anim_Char_4", "seat_talk1", "seat_talk1"},
    {"NEW_Anim_Char_4", "seat_talk2", "seat_talk2"},
    {"NEW_Anim_Char_4", "seat_idle", "seat_idle"},
    {"NEW_Anim_Char_5", "seat_talk", "seat_talk"},
    {"NEW_Anim_Char_5", "seat_idle", "seat_idle"},
};
const std::vector<Pose> kBenchLying = {
    {"NEW_Anim_Char_3", "sleeping_on_banch", "sleeping_on_banch"},
    {"NEW_Anim_Char_3", "laying_on_banch", "laying_on_banch"},
};
const std::vector<Pose> kFloor = {
    {"NEW_Anim_Char_5", "seat_on_floor1", "seat_on_floor1"},
    {"NEW_Anim_Char_5", "seat_on_floor2", "seat_on_floor2"},
    {"NEW_Anim_Char_5", "seat_floor_idle", "seat_floor_idle"},
    {"NEW_Anim_Char_5", "laying_on_ground_idle", "laying_on_ground_idle"},
};
const std::vector<Pose> kDance = {
    {"NEW_Anim_Char_5", "dancing1", "dancing1"},
    {"NEW_Anim_Char_5", "dancing2", "dancing2"},
};

// The platforms of a station, in its frame: three pieces 40 long centred on x = 4.6 (see the
// route builder), their top 0.9 above the rails; the yellow lines 0.2 in from each edge, the
// awning posts down the middle (every 5 units), two benches on each piece at x = 5.4.
constexpr float kPlatformTop = 0.9f;
constexpr float kPlatformNear = 2.6f, kPlatformFar = 6.6f; // usable width, inside the yellow lines
constexpr float kPlatformStart = -78.0f, kPlatformEnd = 38.0f;
constexpr float kPieces[] = {-60.0f, -20.0f, 20.0f};
constexpr float kBenchX = 5.4f;
constexpr float kWalkLanes[] = {3.3f, 6.2f};
constexpr float kBeat = 18.0f; // 9 s at 2 units a second before a walker turns

struct Writer {
    SplitMix rng;
    const TrackLine& line;

    const Pose& pick(const std::vector<Pose>& v) { return v[rng.next() % v.size()]; }

    json figure(const Pose& p, Vec3 pos, float yaw, float scale) {
        json clips = json::array({json{{"name", p.clip}, {"length", 1}, {"loop", true}}});
        json o{{"name", "Passenger"},
               {"position", vec(pos)},
               {"rotation", json::array({0, round3(yaw), 0})},
               {"scale", json::array({round3(scale), round3(scale), round3(scale)})},
               {"components", json::array({json{{"type", "Animation"}, {"clips", clips}},
                                           json{{"type", p.type}, {p.flag, true}}})}};
        return o;
    }

    // A spot where someone can stand: off the walking lanes, the posts and the benches.
    Vec3 standingSpot() {
        for (int tries = 0; tries < 20; ++tries) {
            float x = rng.uniform(kPlatformNear + 1.1f, kPlatformFar - 0.2f);
            float z = rng.uniform(kPlatformStart + 1, kPlatformEnd - 1);
            if (std::fabs(x - 4.6f) < 0.45f) continue; // the awning posts' line
            bool nearBench = false;
            for (float pz : kPieces)
                for (float bz : {pz - 6, pz + 6})
                    nearBench = nearBench || (std::fabs(z - bz) < 1.6f && x > 4.9f);
            if (nearBench || std::fabs(z - 18) < 1.5f) continue; // and the stop marker
            return {x, kPlatformTop, z};
        }
        return {4.0f, kPlatformTop, -40.0f};
    }

    json crowd(const RouteStation& s) {
        const int count = s.crowd == "rush" ? kCrowdRush : s.crowd == "quiet" ? kCrowdQuiet : kCrowdNormal;
        json people = json::array();
        auto scale = [&] { return rng.uniform(0.9f, 1.08f); };
        // The benches first: two seats each, some taken.
        for (float pz : kPieces)
            for (float bz : {pz - 6, pz + 6})
                for (float seat : {-0.5f, 0.5f}) {
                    if (static_cast<int>(people.size()) >= count / 3 ||
                        !rng.chance(s.crowd == "rush" ? 0.85 : 0.4))
                        continue;
                    if (rng.chance(0.12))
                        people.push_back(figure(pick(kBenchLying), {kBenchX, kPlatformTop, bz}, 0, scale()));
                    else
                        people.push_back(
                            figure(pick(kBench), {kBenchX, kPlatformTop, bz + seat}, -90, scale()));
                }
        while (static_cast<int>(people.size()) < count) {
            double what = rng.unit();
            if (what < 0.28) {
                // Walking up and down one of the lanes, a whole beat inside the platforms.
                float lane = kWalkLanes[rng.next() % 2];
                bool up = rng.chance(0.5);
                float z = up ? rng.uniform(kPlatformStart, kPlatformEnd - kBeat)
                             : rng.uniform(kPlatformStart + kBeat, kPlatformEnd);
                people.push_back(figure(pick(kWalk), {lane, kPlatformTop, z}, up ? 0.0f : 180.0f, scale()));
            } else if (what < 0.62) {
                // A group talking, facing its middle.
                Vec3 c = standingSpot();
                int n = 2 + static_cast<int>(rng.next() % 2);
                float turn = rng.uniform(0, 360);
                for (int k = 0; k < n && static_cast<int>(people.size()) < count; ++k) {
                    float a = (turn + 360.0f * k / n) * kDeg2Rad;
                    Vec3 p{c.x + 0.55f * std::sin(a), c.y, c.z + 0.55f * std::cos(a)};
                    p.x = std::fmin(std::fmax(p.x, kPlatformNear + 0.8f), kPlatformFar);
                    people.push_back(figure(pick(kTalk), p, turn + 360.0f * k / n + 180, scale()));
                }
            } else if (what < 0.9) {
                // Waiting for the train: facing the track, now and then on the phone.
                people.push_back(figure(pick(kWait), standingSpot(), -90 + rng.uniform(-35, 35), scale()));
            } else if (what < 0.96) {
                people.push_back(figure(pick(kFloor), standingSpot(), rng.uniform(0, 360), scale()));
            } else {
                people.push_back(figure(pick(kDance), standingSpot(), rng.uniform(0, 360), scale()));
            }
        }
        return people;
    }

    json traffic() {
        json children = json::array();
        json road{{"name", "TrafficRoad"},
                  {"position", json::array({0, -0.42, 0})},
                  {"scale", json::array({2 * kTrafficRoadHalf, 0.1, 6})},
                  {"components",
                   json::array(
                       {json{{"type", "Renderer"},
                             {"mesh", "box"},
                             {"materials", json::array({json{{"name", "Road"}, {"color", "#3c3c3c"}}})}}})}};
        children.push_back(road);
        // Each vehicle keeps to one side of the line: it starts by the crossing heading away, or
        // far out heading in, and turns back before it reaches the barriers.
        struct Start {
            float x, yaw, lane;
        };
        const Start starts[] = {{14, 90, -1.5f}, {236, -90, -1.5f}, {-14, -90, 1.5f}, {-236, 90, 1.5f}};
        for (const Start& st : starts) {
            if (!rng.chance(0.8)) continue;
            double k = rng.unit();
            const char* kind = k < 0.5 ? "Car" : k < 0.8 ? "Autorickshaw" : "Bus";
            float x = st.x + (st.x > 0 ? 1 : -1) * rng.uniform(0, 12);
            children.push_back(json{{"name", kind},
                                    {"position", vec({x, 0, st.lane})},
                                    {"rotation", json::array({0, st.yaw, 0})},
                                    {"components", json::array({json{{"type", "MoveCar"}}})}});
        }
        return children;
    }
};

json placed(const char* name, Vec3 pos, float yaw, json children) {
    return json{{"name", name},
                {"position", vec(pos)},
                {"rotation", json::array({0, round3(yaw), 0})},
                {"children", std::move(children)}};
}

// The cab camera looks around when the player drags across the screen where no button is: a
// full-screen touch pad under the whole HUD, its drag bound to the camera's TouchScreen_Control.
void addLookAround(nlohmann::json& objects) {
    json* cab = nullptr;
    for (json& o : objects)
        if (o.value("name", "") == "Train" && o.contains("children"))
            for (json& c : o["children"])
                if (c.value("name", "") == "DrivingCameras" && c.contains("children"))
                    for (json& cam : c["children"])
                        if (cam.value("name", "") == "DriveCam0") cab = &cam;
    if (!cab || !Registry::find("TouchScreen_Control")) return;
    (*cab)["components"].push_back(json{{"type", "TouchScreen_Control"}});
    json pad{{"name", "LookPad"},
             {"components",
              json::array({json{{"type", "RectTransform"}, {"size", json::array({1280, 720})}},
                           json{{"type", "TouchPad"},
                                {"sensitivity", 0.02},
                                {"onDrag", json::array({json{{"target", "Train/DrivingCameras/DriveCam0"},
                                                             {"method", "PlayerRotation"}}})}}})}};
    // Drawn and hit-tested in the order of the objects: first, so every widget lies over it.
    objects.insert(objects.begin(), pad);
}

} // namespace

void addRouteScenery(const Route& route, const TrackLine& line, nlohmann::json& objects) {
    // Without the figure scripts (a build of the engine alone) there is nothing to bring to life.
    if (!Registry::find("Character_Animation") || !Registry::find("MoveCar")) return;
    Writer w{SplitMix(route.seed ^ 0xC40A7D5ull), line};
    for (const auto& s : route.stations)
        objects.push_back(placed("Crowd", line.at(s.distance), line.headingAt(s.distance), w.crowd(s)));
    for (const auto& c : route.crossings)
        objects.push_back(placed("Traffic", line.at(c.distance), line.headingAt(c.distance), w.traffic()));
    addLookAround(objects);
}

} // namespace lp::content
