/*
 * Turns a parsed route into a playable scene: a JSON document is assembled and handed to the scene
 * loader. The registered scene source checks the level name, loads the route file and passes the
 * route on, under a memory reserve, to the document builder. That lays the track line, derives the
 * waypoint lists from it and lets one writer append objects to a shared array. Objects refer to
 * one another by paths such as "Train/FogLight", so a name written in one method must be spelt the
 * same in another. The writer needs at least two stations, and the controller objects go in first.
 */
#include "content/RouteBuilder.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "content/RouteInfo.h"
#include "content/RouteScenery.h"
#include "platform/Engine.h"
#include "platform/Registry.h"
#include "platform/SceneFile.h"

namespace lp::content {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr float kDeg = kDegPerRadian;

// Numbers in the generated document are rounded to millimetres: small and the same every time.
double round3(double v) {
    // A float widened to double carries noise digits (0.1f is 0.10000000149...); rounding to three
    // decimals writes it as 0.1, and 2.34567 becomes 2.346.
    double r = std::round(v * 1000.0) / 1000.0;
    // Minus zero compares equal to zero, so this test catches it as well; -0.0004 rounds to -0 and
    // is written as 0.
    return r == 0 ? 0.0 : r; // no "-0"
}
json vec(Vec3 v) {
    return json::array({round3(v.x), round3(v.y), round3(v.z)});
}
json vecList(const std::vector<Vec3>& pts) {
    // Built in place: a long route's lists hold tens of thousands of points.
    json::array_t a;
    // The final size is known, so reserving it avoids regrowing the array and holding two copies
    // of a long list for a moment.
    a.reserve(pts.size());
    for (const Vec3& p : pts)
        a.emplace_back(json::array_t{round3(p.x), round3(p.y), round3(p.z)});
    return json(std::move(a));
}
// Lets a caller leave out a component whose type the registry does not know. Most callers still
// place the zone itself, so the object stays findable by name.
bool registered(const char* type) {
    return Registry::find(type) != nullptr;
}

// A list with a single entry, because "materials" is an array. The explicit json::array keeps the
// braces from being read as some other JSON shape.
json material(const std::string& name, const std::string& colour) {
    return json::array({json{{"name", name}, {"color", colour}}});
}
json renderer(const std::string& mesh, const std::string& matName, const std::string& colour) {
    return json{{"type", "Renderer"}, {"mesh", mesh}, {"materials", material(matName, colour)}};
}

// Common shape of a scene object. Only yaw can be given here; callers that need pitch or roll
// overwrite "rotation" afterwards, in the order pitch, yaw, roll in degrees. A zero yaw and empty
// component or child arrays are left out, which keeps the document small.
json object(const std::string& name, Vec3 pos, float yaw, json components = json::array(),
            json children = json::array()) {
    json o{{"name", name}, {"position", vec(pos)}};
    if (yaw != 0) o["rotation"] = json::array({0, round3(yaw), 0});
    if (!components.empty()) o["components"] = std::move(components);
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

// The centre is an offset in the object's own frame and is written only when it is not zero.
json box(Vec3 size, Vec3 center = {}) {
    json b{{"type", "BoxCollider"}, {"size", vec(size)}};
    if (center.x != 0 || center.y != 0 || center.z != 0) b["center"] = vec(center);
    return b;
}

// The key under which a follower component receives this list; the engine and the coaches both use
// it, so their lists carry the same names.
std::string pathListName(PathId id) {
    return pathName(id);
}

// The route progress bar: half the travel of its left edge, and its height (HUD pixels).
constexpr float kProgressTravel = 200;
constexpr float kProgressHeight = 8;

// The waypoint a follower continues from when the drive resumes at a stop `distance` along the
// track: the first one ahead of it.
int savePointIndex(float distance) {
    // A stop at 210 gives floor(52.5) + 1 = 53, the waypoint at 212. A stop exactly on waypoint 52
    // (208) also gives 53, so the train never aims at the point it stands on. The departure at 0
    // gives 1.
    return static_cast<int>(std::floor(distance / kWaypointSpacing)) + 1;
}

// Yaw and pitch (degrees) of a camera at `from` looking at `to`.
json lookRotation(Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    float horiz = std::sqrt(d.x * d.x + d.z * d.z);
    // Pitch is positive downwards, hence the minus: a target 5.5 below and 35.8 away horizontally
    // gives about 8.7 degrees.
    float pitch = std::atan2(-d.y, horiz) * kDeg;
    // Yaw 0 looks along +z and 90 along +x, which is why x comes first in atan2.
    float yaw = std::atan2(d.x, d.z) * kDeg;
    return json::array({round3(pitch), round3(yaw), 0});
}

} // namespace

// ------------------------------------------------------------------ the scene document

namespace {

// Collects the scene's root objects in the order its methods are called. It keeps references to
// the route and the track line, so both must outlive it. Positions come from track distances
// through at() and yaw(), which makes the objects follow the curves.
struct SceneWriter {
    const Route& r;
    const TrackLine& line;
    json objects = json::array();
    SplitMix rng;

    // The generator starts from the route's own seed, so the same route file gives the same trees
    // and houses at every load. Only scenery() draws from it.
    SceneWriter(const Route& route, const TrackLine& l)
        : r(route), line(l), rng(route.seed ^ 0x5EEDF00Dull) {}

    // Point beside the line: positive `lateral` is to the right of the direction of travel,
    // negative to the left, and `up` is added to the height of the track there.
    Vec3 at(float d, float lateral = 0, float up = 0) const {
        Vec3 p = line.at(d) + rightOf(line.headingAt(d)) * lateral;
        p.y += up;
        return p;
    }
    float yaw(float d) const { return line.headingAt(d); }

    // A trigger zone across the track, `length` long along it.
    json zone(const std::string& name, float d, float length, json scripts) {
        // The collider is centred on `d`, so a zone of length 12 at distance 300 reaches from 294
        // to 306: the train touches it 6 units before the nominal distance.
        json comps = json::array({box({kZoneWidth, 10, length})});
        for (auto& s : scripts)
            comps.push_back(std::move(s));
        return object(name, at(d), yaw(d), std::move(comps));
    }
    // Carries no settings, so the zones that use it differ only by their object name. Renaming
    // such a zone changes what it means.
    json dispatcher() const { return json{{"type", "TrainDetectingScript"}}; }

    void add(json o) { objects.push_back(std::move(o)); }

    std::vector<Vec3> stopPoints() const {
        std::vector<Vec3> v;
        for (const auto& s : r.stations)
            v.push_back(at(s.distance));
        return v;
    }

    json signalPost(const std::string& name, float d, float lateral, const std::string& lampColour) {
        // The lamp is a child 5.2 above the foot of the post, so it moves and turns with the post.
        json lamp = object(
            "Lamp", {0, 5.2f, 0}, 0,
            json::array({renderer("lamp", "SignalLamp", "#202020"),
                         json{{"type", "Light"}, {"color", lampColour}, {"intensity", 1}, {"on", true}}}));
        return object(name, at(d, lateral), yaw(d),
                      json::array({renderer("signal", "SignalPost", "#3a3a3a")}), json::array({lamp}));
    }

    void controller() {
        json stationCams = json::array();
        // One path per station in station order; cameras() must create the same names with the
        // same numbers.
        for (size_t i = 0; i < r.stations.size(); ++i)
            stationCams.push_back("StationCameras/StationCam" + std::to_string(i));
        // These values are paths to objects that train(), cameras() and the HUD prefab supply,
        // along with names of sprites. The train parts are created later in the document, so
        // renaming one there means changing it here too.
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
        // The two nulls in "popupBG" hold places 0 and 1, so the failure panel stays at index 2,
        // complete at 3, pause at 4 and exit at 5. Removing them would shift every panel.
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
                {"lightImg", "HUD/LightBtn"},
                // The sound and music switches of the HUD and their pictures (on, off).
                {"changeSoundButtons", json::array({"sound_on", "sound_off", "music_on", "music_off"})},
                {"buttonClip", "switch_click"},
                {"soundButton", "HUD/AudioSwitches/SoundBtn"},
                {"musicButton", "HUD/AudioSwitches/MusicBtn"},
                {"_ratedialog", "HUD/RateDialog"}};
        // Child object with one sound source, reachable as "AllScripts/NAME", the form the two
        // components above use.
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
                // Both arrays are filled in the same pass, so entry i of each belongs to station
                // i.
                index.push_back(savePointIndex(s.distance));
            }
            add(json{{"name", "SavePoints"},
                     {"components", json::array({{{"type", "LastSave_Station"},
                                                  {"Station_POINT", points},
                                                  {"Train_OBJ", "Train"},
                                                  {"MAPPATH_Index", index}}})}});
        }

        json stations = json::array(), kms = json::array();
        // Starts at 1 because the departure is not a destination. Entry 0 therefore holds the
        // second station's position and the length of the first leg: posts 0 and 2.1 give 2.1 km.
        // The legs come from the kilometre posts, not from track distances, so the route's scale
        // does not affect them.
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

    // The player's train wears the livery of the train type in use (Texture_Change): type 1 the
    // route's own colours, types 2 to 4 theirs, as the train shop shows them.
    json liveries() const {
        json mats = json::array();
        // The order is the meaning: index 0 is train type 1 and index 3 is type 4. The route's own
        // colour has to stay first, since "Matirial_POS" starts at 0.
        for (const char* colour : {r.livery.c_str(), "#e0a526", "#2e7d32", "#1f4fa8"})
            mats.push_back(json{{"name", "Livery"}, {"color", colour}});
        return json{{"type", "Texture_Change"}, {"NEW_Matirial", mats}, {"Matirial_POS", 0}};
    }

    void train(const RouteLists& lists) {
        json ts{{"type", "TrainScript"}, {"trainSound", "Train/EngineSound"}, {"totalTurns", r.turnCode}};
        // Lists the route does not use are empty and are left out, so the component gets only the
        // keys it has points for.
        for (int i = 0; i < kPathCount; ++i)
            if (!lists.lists[i].empty()) ts[pathListName(static_cast<PathId>(i))] = vecList(lists.lists[i]);
        ts["Look_Obj"] = "TrainLook";

        json children = json::array();
        // A second, thin collider at the nose: centred 2.5 ahead and 1 long, it covers 2 to 3
        // ahead of the train's origin and ends level with the front of the 6 long body box.
        children.push_back(object("Engine_New", {0, 0, 2.5f}, 0, json::array({box({2.4f, 2.4f, 1})})));
        children.push_back(json{{"name", "EngineSound"},
                                {"components", json::array({{{"type", "AudioSource"},
                                                             {"clip", "engine"},
                                                             {"loop", true},
                                                             {"spatialBlend", 1},
                                                             {"minDistance", 15}}})}});
        // Sits on the front face of the body box; the controller's "cylenderObject" points here.
        children.push_back(object("BlastPoint", {0, 1, 3}, 0));
        children.push_back(object("EngineBody", {0, 0, -5}, 0,
                                  json::array({renderer(leadCarMesh(r), "Livery", r.livery), liveries()})));
        // The coaches' position markers ride on the engine, in line behind it.
        json marks = json::array();
        // Numbered from 1 like the coaches themselves; coaches() lists these paths next to the
        // coach with the same number.
        for (int c = 0; c < kCoachCount; ++c)
            marks.push_back(object("CoachMark" + std::to_string(c + 1), {0, 0, -coachBack(c)}, 0));
        children.push_back(json{{"name", "CoachMarks"}, {"children", marks}});
        // Wiper blades in front of the cab view, swung by the wiper switch (Wiper_On_Off).
        auto wiper = [](const char* name, float x, float parked) {
            // The last key repeats the first, so the loop has no jump: from the parked angle to
            // upright at 0.6 s and back at 1.2 s.
            json clip{{"name", "wipe"},
                      {"length", 1.2},
                      {"loop", true},
                      {"keys", json::array({{{"time", 0}, {"rotation", json::array({0, 0, parked})}},
                                            {{"time", 0.6}, {"rotation", json::array({0, 0, 0})}},
                                            {{"time", 1.2}, {"rotation", json::array({0, 0, parked})}}})}};
            // The blade is offset from its pivot object, so turning the pivot sweeps it through an
            // arc instead of spinning it in place.
            json blade =
                object("Blade", {0, 0.6f, 0}, 0, json::array({renderer("box", "WiperBlade", "#111111")}));
            blade["scale"] = json::array({0.025, 1.0, 0.025});
            json o = object(
                name, {x, 2.8f, 4.8f}, 0,
                json::array(
                    {json{{"type", "Animation"}, {"clips", json::array({clip})}, {"defaultClip", "wipe"}}}),
                json::array({blade}));
            // A roll, which object() cannot set. It equals the first key of the clip, so the blade
            // does not jump when the wiping starts.
            o["rotation"] = json::array({0, 0, parked});
            return o;
        };
        children.push_back(
            json{{"name", "Wipers"},
                 {"children", json::array({wiper("Wiper1", -0.7f, 80), wiper("Wiper2", 0.7f, -80)})}});
        json fog = object(
            "FogLight", {0, 2.2f, 3.2f}, 0,
            json::array({json{{"type", "Light"}, {"color", "#fff4d0"}, {"intensity", 1.5}, {"on", true}}}));
        // The light component is on but its object is inactive, so activating the object is enough
        // to light it.
        fog["active"] = false;
        children.push_back(fog);
        // Only one driving camera may start enabled; DriveCam0 does, the other two wait to be
        // switched to.
        auto cam = [](const char* name, Vec3 pos, float pitch, bool on) {
            json o = object(name, pos, 0,
                            json::array({json{{"type", "Camera"}, {"enabled", on}, {"fieldOfView", 60}}}));
            if (pitch != 0) o["rotation"] = json::array({pitch, 0, 0});
            return o;
        };
        // DriveCam1 is set 45 units behind the last possible coach, so its view takes in the whole
        // train whatever number of coaches is in use. The other two sit at the cab and move with
        // the engine, as children of the train.
        children.push_back(json{
            {"name", "DrivingCameras"},
            {"children", json::array({cam("DriveCam0", {0, 3.3f, 3.4f}, 3, true),
                                      cam("DriveCam1", {0, 18, -coachBack(kCoachCount - 1) - 45}, 6, false),
                                      cam("DriveCam2", {0, 2.6f, 3.5f}, 0, false)})}});
        // The lists are moved, not copied: they are most of a long route's document.
        json trainParts = json::array({box({3, 3, 6}), json{{"type", "Rigidbody"}}});
        trainParts.push_back(std::move(ts));
        // The train starts at track distance 0, the centre of the departure stop, facing along the
        // line there.
        add(object("Train", at(0), yaw(0), std::move(trainParts), std::move(children)));
        // An empty object, the target of "Look_Obj" above. It is a root object, so it does not
        // move with the train by itself.
        add(json{{"name", "TrainLook"}});
        coaches(lists);
        // The particles play as soon as the object is active. At 1000 units below the origin that
        // first burst is out of sight; the controller knows the object as "blastObject".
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
        // The types repeat in threes, so coaches 1, 4 and 7 are TrainCoach1, coaches 2, 5 and 8
        // TrainCoach2, and so on.
        static const char* types[] = {"TrainCoach1", "TrainCoach2", "TrainCoach3"};
        json children = json::array(), coachObjs = json::array(), marks = json::array();
        const Vec3 start = line.at(0);
        const float startYaw = yaw(0);
        for (int c = 0; c < kCoachCount; ++c) {
            const std::string name = "Coach" + std::to_string(c + 1);
            const std::string path = "Coaches/" + name;
            RouteLists own = trailingLists(lists, coachBack(c));
            // "trainSound" is the coach's own path, because the running sound is a component of
            // the coach and not a child object as on the engine.
            json follower{{"type", types[c % 3]}, {"trainSound", path}, {"totalTurns", r.turnCode}};
            for (int i = 0; i < kPathCount; ++i)
                if (!own.lists[i].empty())
                    follower[pathListName(static_cast<PathId>(i))] = vecList(own.lists[i]);
            // Only the first type of each group of three gets a "Follow_Obj", the vehicle directly
            // ahead. Names count from 1 while c counts from 0, so "Coach" + c is the one in front:
            // for c = 3, which is Coach4, it is Coach3.
            if (c % 3 == 0) follower["Follow_Obj"] = c == 0 ? "Train" : "Coaches/Coach" + std::to_string(c);
            json sound{{"type", "AudioSource"},
                       {"clip", "running"},
                       {"loop", true},
                       {"volume", 0.1},
                       {"spatialBlend", 1}};
            json parts = json::array({renderer(carMesh(r), "Livery", r.livery), liveries(), std::move(sound)});
            parts.push_back(std::move(follower));
            // Placed straight back from the departure point, not along the waypoint lists, which
            // do not reach behind distance 0. trackStub() draws the straight track they stand on.
            json o = object(name, start - forwardOf(startYaw) * coachBack(c), startYaw, std::move(parts));
            o["active"] = false;
            children.push_back(std::move(o));
            coachObjs.push_back(path);
            marks.push_back("Train/CoachMarks/CoachMark" + std::to_string(c + 1));
        }
        // "Coach_Obj" and "Coach_POS_Obj" are parallel: entry i of the second is the marker on the
        // engine for coach i of the first.
        json coachesObj{{"name", "Coaches"},
                        {"components", json::array({{{"type", "Train_Coach_CHECK"},
                                                     {"Coach_Obj", coachObjs},
                                                     {"Coach_POS_Obj", marks}}})}};
        coachesObj["children"] = std::move(children);
        add(std::move(coachesObj));
    }

    void cameras() {
        json cams = json::array();
        for (size_t i = 0; i < r.stations.size(); ++i) {
            float d = r.stations[i].distance;
            Vec3 target = at(d, 0, 1.5f);
            // The camera stands 32 before the stop, 16 to the left and 7 up, and looks at a point
            // 1.5 above the track at the stop. On straight level track that is a pitch of about
            // 8.7 degrees down and a turn of about 26.6 degrees to the right. All of them start
            // disabled.
            Vec3 from = at(d - 32, -16, 7);
            json o{{"name", "StationCam" + std::to_string(i)},
                   {"position", vec(from)},
                   {"rotation", lookRotation(from, target)},
                   {"components", json::array({{{"type", "Camera"}, {"enabled", false}}})}};
            cams.push_back(o);
        }
        add(json{{"name", "StationCameras"}, {"children", cams}});
    }

    // The driving HUD, with the route progress bar along its top edge. The bar's script widens it
    // by moving its left edge outwards; the bar is mirrored (scale x -1) about the left end of its
    // track, so it fills from there in the direction of travel, left to right.
    void hud() {
        // The pivot is the bar's right edge, fixed to the left end of the track. A width of 400
        // would reach 400 to the left of it; the mirroring turns that into 400 to the right.
        // Pivot, anchor and scale only work together. The bar starts with no width.
        json bar{
            {"name", "RouteProgressBar"},
            {"scale", json::array({-1, 1, 1})},
            {"components", json::array({{{"type", "RectTransform"},
                                         {"anchor", json::array({0, 0})},
                                         {"pivot", json::array({1, 0})},
                                         {"size", json::array({0, kProgressHeight})}},
                                        {{"type", "Image"}, {"sprite", "bar"}, {"raycastTarget", false}}})}};
        // A child of the track and not of the bar, as the bar's mirrored scale would turn the text
        // round.
        json caption{{"name", "RouteCaption"},
                     {"components", json::array({{{"type", "RectTransform"},
                                                  {"anchor", json::array({0, 0.5})},
                                                  {"pivot", json::array({1, 0.5})},
                                                  {"position", json::array({-8, 0})},
                                                  {"size", json::array({80, 18})}},
                                                 {{"type", "Label"},
                                                  {"text", "ROUTE"},
                                                  {"fontSize", 13},
                                                  {"alignment", "right"},
                                                  {"color", "#ffd86b"}}})}};
        // As wide as twice the travel (400), so the bar exactly fills it when its edge has moved
        // the full distance.
        json track{{"name", "RouteProgress"},
                   {"components",
                    json::array({{{"type", "RectTransform"},
                                  {"position", json::array({0, 342})},
                                  {"size", json::array({2 * kProgressTravel, kProgressHeight})}},
                                 {{"type", "Image"}, {"sprite", "progress_bg"}, {"raycastTarget", false}},
                                 {{"type", "Train_Location"},
                                  {"Track_Slider", "HUD/RouteProgress/RouteProgressBar"},
                                  {"Move_Value", kProgressTravel}}})},
                   {"children", json::array({bar, caption})}};
        // The name has to stay "HUD": the paths in the controller and the progress bar begin with
        // it.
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
            json board = json::array({renderer("nameboard", "NameBoard", "#f2d21b")});
            // The board reads the station's name; in Devanagari too on a second line.
            if (!s.devanagari.empty())
                board.push_back({{"type", "Label"}, {"text", s.name + "\n" + s.devanagari}});
            children.push_back(object("NameBoard", {8, 0, 8}, 90, board));
            // Marks the centre of the stop; the save points place a resumed train here.
            children.push_back(object("Placement", {0, 0, 0}, 0));
            json comps = json::array();
            // The first station gets no name zone and no stopping point, since the train already
            // stands there when the drive starts.
            if (i > 0) {
                // The station's name zone ahead of the platform, and the stopping point.
                float gap = s.distance - r.stations[i - 1].distance;
                // With stops 400 apart the zone lies the full 150 before the centre; with stops
                // 120 apart it lies 60 before, halfway, so it cannot reach back into the previous
                // station's stopping zone.
                float lead = std::min(kStationZoneLead, gap / 2);
                // The collider belongs to the station object itself, because that object carries
                // the station's name. It is therefore moved back with an offset in the station's
                // own frame instead of being a zone of its own.
                comps.push_back(box({kZoneWidth, 10, kZoneLength}, {0, 0, -lead}));
                comps.push_back(dispatcher());
                children.push_back(object(
                    "TrainEndPoint", {0, 0, 0}, 0,
                    json::array({box({12, 10, kStopZoneLength}),
                                 dispatcher(),
                                 {{"type", "Train_NextStation"}, {"StopHERE_OBJ", s.name + "/StopHere"}}})));
                // The stop marker flashes through its frames, bright to deep amber and back.
                json flash = json::array();
                for (const char* c : {"#ffcc00", "#ffe680", "#fff2b3", "#ffe680", "#ffcc00", "#ff9900"})
                    flash.push_back(json{{"name", "StopHere_Flash"}, {"color", c}});
                // Two units inside the far end of the stopping zone: 40 / 2 - 2 = 18 past the
                // centre.
                children.push_back(object("StopHere", {3.2f, 0, kStopZoneLength / 2 - 2}, 0,
                                          json::array({renderer("box", "StopHere", "#ffcc00"),
                                                       {{"type", "ArrowAnimation"},
                                                        {"NEW_Matirial", flash},
                                                        {"Matirial_POS", 0}}})));
                // back() is still the StopHere object at this point; stopMarkers() appends more
                // children, so it has to come after this line.
                children.back()["scale"] = json::array({0.6, 2.5, 0.2});
                stopMarkers(children);
            }
            add(object(s.name, at(s.distance), yaw(s.distance), comps, children));
            // Departure signal at the platform's end.
            add(signalPost("Signal", s.distance + 45, -3.6f, "#20ff40"));
        }
        const float last = r.stations.back().distance;
        // Reads the last but one station, so fewer than two stations would index outside the
        // vector; buildRouteScene() turns such routes away beforehand.
        const float prev = r.stations[r.stations.size() - 2].distance;
        // Normally 120 before the last stop. When the last two stops are less than 152 apart, that
        // would come too near the previous one, so the zone goes 32 past the previous stop, clear
        // of its stopping zone, which ends at 20. routeInfo() repeats this formula for
        // "completeDistance", and the two must stay equal.
        float c = std::max(last - kCompleteLead, prev + kStopZoneLength / 2 + kZoneLength);
        add(zone("Complet", c, kZoneLength, json::array({dispatcher()})));
        // Buffer stop at the end of the line.
        add(object("BufferStop", at(r.trackLength() - 2), yaw(r.trackLength() - 2),
                   json::array({renderer("bufferstop", "BufferStop", "#c02020")})));
    }

    // Where the stopping zone begins and ends, for the driver: a board at each end on the
    // platform's edge, facing the coming train, and a striped line on the edge between them.
    static void stopMarkers(json& children) {
        const float half = kStopZoneLength / 2;
        auto board = [](const char* name, float z, const char* mesh, const char* text) {
            // The text sits slightly behind the board's origin in the station's frame, on the side
            // the train comes from.
            json label = object("Text", {0, 2.45f, -0.09f}, 0,
                                json::array({{{"type", "Label"},
                                              {"text", text},
                                              {"fontSize", 6},
                                              {"color", json::array({0.05, 0.05, 0.05, 1})}}}));
            return object(name, {2.75f, 0.9f, z}, 0, json::array({renderer(mesh, "StopBoard", "#ffffff")}),
                          json::array({label}));
        };
        children.push_back(board("StopBoard_Start", -half, "stopboard_start", "STOP ZONE"));
        children.push_back(board("StopBoard_End", half, "stopboard_end", "STOP"));
        json line = object("StopLine", {2.35f, 0.905f, 0}, 0,
                           json::array({renderer("stopline", "StopLine", "#ffffff")}));
        // Stretched to the zone's length. Like the boards it is derived from kStopZoneLength, so
        // the markings follow when the zone is resized.
        line["scale"] = json::array({1, 1, kStopZoneLength});
        children.push_back(std::move(line));
    }

    // The station ambience: heard from the approach to each stop until the train has left it.
    // The drive starts it at the departure; a zone after each station's platform ends it.
    void stationSounds() {
        for (size_t i = 0; i + 1 < r.stations.size(); ++i) {
            const float here = r.stations[i].distance, next = r.stations[i + 1].distance;
            const float gap = next - here;
            const float lead = std::min(kStationZoneLead, gap / 2);
            // The off zone must come before the on zone. With stops 400 apart they lie at 100 and
            // 265 past this stop. With stops 120 apart they lie at 50 and 75, and two zones of
            // length 12 still do not overlap.
            add(zone("STATION_SOUND_OFF", here + std::min(100.0f, gap / 2 - 10), kZoneLength,
                     json::array({dispatcher()})));
            // Lies 15 beyond the centre of the next station's name zone, so the two zones of
            // length 12 leave a gap between them.
            add(zone("STATION_SOUND_ON", next - lead + 15, kZoneLength, json::array({dispatcher()})));
        }
    }

    void limits() {
        for (const auto& l : r.limits) {
            json sign =
                object("Sign", {3.4f, 2.6f, 0}, 0, json::array({renderer("box", "LimitSign", "#ffffff")}));
            sign["scale"] = json::array({0.9, 0.9, 0.1});
            // The limit itself is the zone's name, "80" for example; no other field carries it.
            json o = zone(std::to_string(l.limit), l.distance, kZoneLength, json::array({dispatcher()}));
            // zone() creates no children, so setting the array here loses nothing.
            o["children"] = json::array({sign});
            add(o);
        }
    }

    void junctions(const RouteLists& lists) {
        for (size_t k = 0; k < r.junctions.size(); ++k) {
            const RouteJunction& j = r.junctions[k];
            // The direction shown follows the button that takes the turn; the signal's position
            // below follows `side`.
            bool right = j.button == "RBtn";
            json announce = json::array();
            // Without this component the zone is still placed, only with no script on it.
            if (registered("Turn_Signal_Ahead"))
                announce.push_back(
                    json{{"type", "Turn_Signal_Ahead"}, {"Turn_Left", !right}, {"Turn_Right", right}});
            add(zone(right ? "RightTurnAhead" : "LeftTurnAhead", j.announce, kZoneLength, announce));
            // Two zones share the window's name: the first one the train meets opens the window,
            // the second closes it. They can be told apart only by the order in which they are
            // reached.
            add(zone(j.window, j.windowOpen, kZoneLength, json::array({dispatcher()})));
            add(zone(j.window, j.windowClose, kZoneLength, json::array({dispatcher()})));
            // Stands 50 before the fork on the side away from the turn: for a turn to the left it
            // is on the right.
            add(signalPost("JunctionSignal", j.fork - 50, j.side == 'L' ? 3.6f : -3.6f, "#ffd020"));
            // The siding of the earlier stage's list ends at a buffer stop that wrecks the train.
            const std::vector<Vec3>& siding = lists[j.before];
            Vec3 forkPoint = line.at(j.fork);
            float sidingYaw = yaw(j.fork);
            Vec3 tangent = forwardOf(sidingYaw);
            // The siding runs straight on from the fork, so its end lies along the fork's heading
            // and not along the line, which curves away. The stop is 8 short of the siding's 160;
            // its box of length 10 covers 147 to 157.
            Vec3 stopAt = forkPoint + tangent * (kSidingLength - 8);
            // The height is taken from the main line at the same distance, as the straight step
            // above ignores changes in level between the two.
            stopAt.y = line.at(j.fork + kSidingLength - 8).y;
            (void)siding;
            add(object("Obstruct", stopAt, sidingYaw,
                       json::array({box({4, 4, kMinZoneLength}), dispatcher(),
                                    renderer("bufferstop", "BufferStop", "#c02020")})));
        }
        // After the last junction the turn buttons are locked when its window was left closed.
        if (!r.junctions.empty() && registered("STOP_TURN")) {
            const RouteJunction& j = r.junctions.back();
            // Bears the window's name but no dispatcher, so it does not count as a third opening
            // or closing zone. It lies 40 past the fork, after the point where the turn is taken.
            add(zone(j.window, j.fork + 40, kZoneLength, json::array({{{"type", "STOP_TURN"}}})));
        }
    }

    void bonuses() {
        for (const auto& h : r.horn) {
            // Each bonus stretch becomes a pair of zones centred on its two ends; the train has to
            // pass the start zone first.
            add(zone("ACCU_BONUS_START", h.from, kZoneLength, json::array({dispatcher()})));
            add(zone("ACCU_BONUS_STOP", h.to, kZoneLength, json::array({dispatcher()})));
        }
        for (const auto& w : r.wiper) {
            add(zone("WIPER_BONUS_START", w.from, kZoneLength, json::array({dispatcher()})));
            add(zone("WIPER_BONUS_STOP", w.to, kZoneLength, json::array({dispatcher()})));
        }
        if (!r.rain.empty()) {
            // One rain object serves all rain stretches of the route. It starts inactive, and the
            // zones below refer to it by its name.
            json rain{{"name", "Rain"},
                      {"active", false},
                      {"components",
                       json::array({{{"type", "ParticleSystem"}, {"loop", true}, {"playOnAwake", true}}})}};
            // The rain's clouds turn slowly while it rains (the window's sky follows the turn).
            if (registered("Sky_Rotation"))
                rain["children"] = json::array(
                    {json{{"name", "Sky"},
                          {"components", json::array({renderer("sky", "Sky", "#ffffff"), {{"type", "Sky_Rotation"}}})}}});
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
            // One piece per 10 units, centred in its share: a tunnel from 300 to 340 gets pieces
            // at 305, 315, 325 and 335. Each takes the heading at its own distance, so the tube
            // follows a curve.
            for (float d = t.from + 5; d < t.to; d += 10)
                pieces.push_back(object("TunnelPiece", at(d), yaw(d),
                                        json::array({renderer("tunnel", "Rock", "#6b5f52")})));
            // The parent has no position or rotation of its own, so the pieces can keep their
            // world coordinates.
            add(json{{"name", "Tunnel"}, {"children", pieces}});
        }
    }

    void crossings() {
        for (const auto& c : r.crossings) {
            json comps = json::array();
            if (registered("Crossing_animation")) comps.push_back(json{{"type", "Crossing_animation"}});
            json o = zone("Crossing", c.distance, kZoneLength, comps);
            // Sits in the zone's own frame, so its 40 units run across the track and its 6 along
            // it, slightly below track level.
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
            // The route leaves to one side while the siding runs straight on, so the siding lies
            // on the other side of the line: a turn to the left has it on the right, where
            // `lateral` is positive.
            bool sidingSide = (j.side == 'L') == (lateral > 0);
            // The siding's side is closed at any width, the other side only within 30. For a left
            // turn at fork + 100, a tree at +40 or -20 is refused and one at -40 is kept.
            if (d > j.fork - 60 && d < j.fork + kSidingLength + 60 && (sidingSide || std::fabs(lateral) < 30))
                return true;
        }
        for (const auto& t : r.tunnels)
            if (d > t.from - 20 && d < t.to + 20) return true;
        for (const auto& c : r.crossings)
            if (std::fabs(d - c.distance) < 30) return true;
        // Asks the traffic data with a margin of 30, as for crossings, so nothing is planted in
        // the water.
        if (r.traffic.inWater(d, 30)) return true;
        return false;
    }

    // The line behind the departure stop, where the coaches stand at the start: it is not part
    // of the waypoint lists (the train never runs there), so it is drawn from plain boxes.
    void trackStub() {
        // At least 130, and always 30 longer than the reach of the last coach, so the standing
        // train fits whatever coachBack() gives.
        const float len = std::max(130.0f, coachBack(kCoachCount - 1) + 30);
        json parts = json::array();
        // Positions are in the stub's own frame, where the departure stop is 0 and negative z runs
        // back behind the train.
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
        // Turned by 180 degrees to face the train from behind, one unit inside the end of the
        // stub.
        parts.push_back(object("BufferStop", {0, 0, -len + 1}, 180,
                               json::array({renderer("bufferstop", "BufferStop", "#c02020")})));
        add(object("TrackStub", at(0), yaw(0), json::array(), parts));
    }

    void scenery() {
        trackStub();
        add(json{{"name", "Ground"}, {"components", json::array({renderer("ground", "Grass", "#ffffff")})}});
        add(json{{"name", "Track"}, {"components", json::array({renderer("track", "Ballast", "#8a8278")})}});
        json trees = json::array(), houses = json::array();
        // A suburban line runs between city blocks, which the window draws from the look.
        const float len = r.look.setting == "suburban" ? 0.0f : r.trackLength();
        for (float d = rng.uniform(20, 60); d < len; d += rng.uniform(45, 110)) {
            float side = rng.chance(0.5) ? 1.0f : -1.0f;
            float lateral = side * rng.uniform(14, 45);
            float scale = rng.uniform(0.8f, 1.4f);
            // A skipped place draws no rotation, so it uses fewer random numbers than a planted
            // tree. Moving a station or a tunnel can therefore shift trees and houses further
            // along, even with the same seed.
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
            // The 5 must equal the number of entries in `colours`.
            const char* colour = colours[rng.next() % 5];
            if (busy(d, lateral)) continue;
            // Half the houses stand in line with the track and half at right angles to it.
            houses.push_back(object("House", at(d, lateral), yaw(d) + (rng.chance(0.5) ? 0.0f : 90.0f),
                                    json::array({renderer("building", "House", colour)})));
        }
        add(json{{"name", "Trees"}, {"children", trees}});
        add(json{{"name", "Houses"}, {"children", houses}});
    }

    void routeInfo(const TrackLine& l) {
        // Plain numbers about the route for code that works on the finished scene. Lists that
        // belong together are parallel arrays: entry i of "stationNames", "stationKm" and
        // "stationDistance" is the same station. Distances are track distances, rounded like the
        // rest of the document.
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
        // The same expression as in stations(), so this value is the centre of the "Complet" zone.
        info["completeDistance"] =
            round3(std::max(last - kCompleteLead, prev + kStopZoneLength / 2 + kZoneLength));
        json ld = json::array(), lv = json::array();
        for (const auto& x : r.limits) {
            ld.push_back(round3(x.distance));
            lv.push_back(x.limit);
        }
        info["limitDistance"] = ld;
        info["limitValue"] = lv;
        // Six parallel arrays, one entry per junction in route order.
        json jo = json::array(), jc = json::array(), jf = json::array(), js = json::array(),
             jw = json::array(), jb = json::array();
        for (const auto& j : r.junctions) {
            jo.push_back(round3(j.windowOpen));
            jc.push_back(round3(j.windowClose));
            jf.push_back(round3(j.fork));
            // Made into a string because the JSON library stores a bare char as a number: 'L'
            // would come out as 76.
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
        // Splits a list of stretches into two parallel arrays under the two keys; a route without
        // such stretches gets two empty arrays.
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
        json sd = json::array();
        for (const auto& s : r.traffic.signals)
            sd.push_back(round3(s.distance));
        info["signalDistance"] = sd;
        info["sideTracks"] = r.traffic.tracksUsed();
        info["pathPoints"] = vecList(l.points);
        add(json{{"name", "RouteInfo"}, {"components", json::array({info})}});
    }
};

} // namespace

// Builds the whole document without touching an engine. The route must be complete, with its
// distances filled in, and have at least two stations.
json sceneDocument(const Route& route) {
    // Repeated here although addRouteSource() does it too, so a document can also be built when no
    // scene source has been added. It comes first because the writer asks the registry which
    // components exist.
    registerRouteInfo();
    registerRouteLook();
    TrackLine line = layTrack(route);
    RouteLists lists = buildLists(route, line);
    // The writer refers to `route` and `line`, which both live until the function returns.
    SceneWriter w(route, line);
    // Goes first so that "AllScripts" precedes the save points and the train in the object list.
    w.controller();
    w.train(lists);
    w.cameras();
    w.hud();
    w.stations();
    w.stationSounds();
    w.limits();
    w.junctions(lists);
    w.bonuses();
    w.tunnels();
    w.crossings();
    // The callback only builds a zone and leaves the list alone; the function gets the writer's
    // list to add to.
    addRouteTrackside(
        route,
        [&](const std::string& name, float d, float length, json scripts) {
            return w.zone(name, d, length, std::move(scripts));
        },
        w.objects);
    addTraffic(route, line, w.objects);
    w.scenery();
    addRouteScenery(route, line, w.objects);
    w.routeInfo(line);
    w.objects.push_back(lookObject(route));
    // Moved, because a copy would hold the complete scene in memory twice.
    return json{{"scene", route.scene}, {"objects", std::move(w.objects)}};
}

namespace {

// Memory held back while a scene is built, in proportion to its size. The first allocation
// that fails gives it up and ends the build: what is freed lets the half-built scene be taken
// apart, which allocates too. Without the reserve the scene is not built at all.
class MemoryReserve {
  public:
    // The handler is installed before the block is requested. If that request fails, giveUp()
    // finds nothing to free and throws, the nothrow form of new turns this into null, and
    // holding() reports false.
    explicit MemoryReserve(std::size_t bytes) : previous_(std::set_new_handler(&giveUp)) {
        held() = new (std::nothrow) char[bytes];
    }
    ~MemoryReserve() {
        // The old handler returns before the block is freed. After giveUp() has run, the pointer
        // is already null and the delete does nothing.
        std::set_new_handler(previous_);
        delete[] held();
        held() = nullptr;
    }
    // A copy's destructor would restore the handler and free the block while the first object
    // still relied on both.
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;
    bool holding() const { return held() != nullptr; }

  private:
    // Static because a new-handler is a plain function without an object to work on. All reserves
    // would share this one pointer, so only one may exist at a time.
    static char*& held() {
        static char* block = nullptr;
        return block;
    }
    static void giveUp() {
        delete[] held();
        held() = nullptr;
        // Throwing ends the allocation attempt. Returning instead would make operator new try
        // again, and the build would carry on with the reserve already spent.
        throw std::bad_alloc();
    }
    std::new_handler previous_;
};

} // namespace

bool buildRouteScene(Engine& e, const fs::path& contentRoot, const Route& route, std::string& error) {
    // Also catches a route with a single station, since the writer reads the last but one.
    if (route.stations.size() < 2) {
        error = "ROUTE: [" + route.file + "] the route has no stations";
        return false;
    }
    // A scene too large for the memory left is an error of its route file, not the end of the game.
    try {
        // About 1 KB a waypoint: taking the scene document apart lists its values.
        const std::size_t waypoints = static_cast<std::size_t>(std::max(1, route.waypointCount()));
        // 32 MiB at least. The waypoint term takes over above 32,768 waypoints, about 131,000
        // scene units or some 1,310 km at scale 100.
        MemoryReserve reserve(std::max<std::size_t>(32u << 20, waypoints * 1024));
        if (!reserve.holding()) throw std::bad_alloc();
        // Declared after the reserve and so destroyed before it: the document is taken apart while
        // the reserve is still in place.
        json doc = sceneDocument(route);
        // Problems found by the loader are reported through its own `error`; the message below is
        // only for running out of memory.
        return SceneFiles::loadJson(e, doc, contentRoot, "routes/" + route.file, error);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Both exceptions end up here. By now the reserve and the half-built document are gone, so
    // there is room to compose the message.
    error = "ROUTE: [" + route.file + "] not enough memory to build the scene of the route";
    return false;
}

bool isLevelName(const std::string& name) {
    // Needs at least one character after "level" and is case-sensitive: "level12" passes, while
    // "level", "Level1" and "level1b" do not. As only digits may follow, the name stays a single
    // file name when it is joined to a path.
    if (name.size() <= 5 || name.rfind("level", 0) != 0) return false;
    // isdigit() is undefined for negative values, which a plain char can hold for non-ASCII text,
    // hence the cast.
    return std::all_of(name.begin() + 5, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

namespace {

// Puts a line break between lines but none at the end; an empty list gives an empty string.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += (s.empty() ? "" : "\n") + l;
    return s;
}

} // namespace

void addRouteSource(Engine& e, fs::path contentRoot) {
    registerRouteInfo();
    registerRouteLook();
    // The source owns its copy of the content root, as it is called long after this function has
    // returned.
    e.addSceneSource(
        [root = std::move(contentRoot)](Engine& eng, const std::string& name, std::string& error) {
            // False with an empty error says that there is no route of this name; false with a
            // text says that the route exists but could not be used. A message left from an
            // earlier call would blur the two.
            error.clear();
            if (!isLevelName(name)) return false;
            std::error_code ec;
            // With the error code argument a failed lookup gives false instead of an exception,
            // and the name then counts as having no route.
            if (!fs::is_regular_file(root / "routes" / (name + ".json"), ec)) return false;
            Route route;
            std::vector<std::string> errors;
            if (!loadRoute(root, name, route, errors)) {
                error = joinLines(errors);
                // A failed load must not look like a missing route, so a text is supplied when the
                // parser left none.
                if (error.empty()) error = "ROUTE: [" + name + ".json] cannot be read";
                return false;
            }
            return buildRouteScene(eng, root, route, error);
        });
}

} // namespace lp::content
