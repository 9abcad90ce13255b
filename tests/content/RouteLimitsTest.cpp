// The route format's lower limits, limit schedule, first-drive hints, tutorial hands and
// automatic turns: what the builder makes of them, and how each mistake is reported.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/Route.h"
#include "content/RouteBuilder.h"
#include "game/GameTypes.h"

namespace lp::content {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Starts from one good route document, adds or replaces keys in it, and checks what parseRoute and
// sceneDocument make of the result. One test carries a document with all five keys through parsing
// into a scene document, then looks up objects by name and components by type. The other parses a
// table of documents with one mistake each and expects a single error that names the file and the
// place. The fixture is read from disk again on each call, so an edit made for one case cannot
// reach the next.
json goodDoc() {
    std::ifstream in(fs::path(LP_TEST_FIXTURES) / "routes" / "good.json");
    return json::parse(in);
}

// The good route (CHURCHGATE to ANDHERI, "1L_Turn" with its fork at 7.4) with every key of
// these kinds.
json withTrackside() {
    json d = goodDoc();
    // The entry with min 0 ends the limit of 30. Without it, or with it as late as km 10.0, the
    // parser refuses the document, as the table of mistakes shows.
    d["minLimits"] = json::parse(R"([{"km": 6.4, "min": 30}, {"km": 8.0, "min": 0}])");
    d["schedule"] = json::parse(R"([{"km": 0, "min": 0, "max": 50}, {"km": 12, "min": 30, "max": 80}])");
    // LeftTurnAhead is given without a km because the parser refuses one there, while
    // Break_Tutorial stands at a place of its own.
    d["tutorial"] = json::parse(R"([{"km": 1.0, "hint": "Break_Tutorial"}, {"hint": "LeftTurnAhead"}])");
    d["hands"] = json::parse(R"([{"from": 5.5, "to": 7.0, "side": "L"}])");
    d["autoTurns"] = json::parse(R"([{"junction": 0}])");
    return d;
}

// The pointers lead into scene, so it must outlive them and stay unchanged. They keep the order of
// the scene's object list, and an object without a name counts as having an empty one.
std::vector<const json*> objectsNamed(const json& scene, const std::string& name) {
    std::vector<const json*> out;
    for (const json& o : scene["objects"])
        if (o.value("name", "") == name) out.push_back(&o);
    return out;
}

// Gives the first component of the type, or null if there is none. The object must have a
// "components" key, because operator[] on a const json cannot add a missing one.
const json* component(const json& o, const std::string& type) {
    for (const json& c : o["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

TEST(RouteTrackside, BuildsZonesScheduleHintsHandsAndAutomaticTurns) {
    registerGameTypes();
    Route r;
    std::vector<std::string> errors;
    ASSERT_TRUE(parseRoute(withTrackside(), "level1.json", r, errors)) << errors.front();
    const json scene = sceneDocument(r);

    auto lower = objectsNamed(scene, "MinLimit");
    // An ASSERT, since the next lines index both elements and must not run on a shorter list.
    ASSERT_EQ(lower.size(), 2u);
    EXPECT_EQ((*component(*lower[0], "Min_SpeedLimit"))["Min_Speed_Limit"], 30);
    EXPECT_EQ((*component(*lower[1], "Min_SpeedLimit"))["Min_Speed_Limit"], 0);

    auto schedule = objectsNamed(scene, "SpeedSchedule");
    ASSERT_EQ(schedule.size(), 1u);
    const json& s = *component(*schedule[0], "STARTING_SpeedLimit_MIN_MAX");
    // The schedule becomes three parallel arrays, where index i of each comes from entry i of the
    // route: the entry at km 12 with 30 and 80 fills index 1 of all three.
    EXPECT_EQ(s["Speed_Change_Timing"], json::parse("[0, 12]"));
    EXPECT_EQ(s["Speed_MIN_VAL"], json::parse("[0, 30]"));
    EXPECT_EQ(s["Speed_MAX_VAL"], json::parse("[50, 80]"));

    // A hint of its own, and one on the route's announcement zone beside its warning.
    auto brake = objectsNamed(scene, "Break_Tutorial");
    ASSERT_EQ(brake.size(), 1u);
    EXPECT_EQ((*component(*brake[0], "FirstTime_Tutorial"))["Tutorial_Obj"], "HUD/Tutorial_Obj_Braking");
    auto announce = objectsNamed(scene, "LeftTurnAhead");
    ASSERT_EQ(announce.size(), 1u);
    EXPECT_NE(component(*announce[0], "Turn_Signal_Ahead"), nullptr);
    ASSERT_NE(component(*announce[0], "FirstTime_Tutorial"), nullptr);

    EXPECT_EQ(objectsNamed(scene, "LeftHandOn").size(), 1u);
    EXPECT_EQ(objectsNamed(scene, "LeftHandOff").size(), 1u);
    // "1L_Turn" is taken at the first left window: the zone turns left.
    auto autoTurn = objectsNamed(scene, "AutoTurn");
    ASSERT_EQ(autoTurn.size(), 1u);
    EXPECT_EQ((*component(*autoTurn[0], "AUTO_Turn"))["Left_TURN"], true);
    EXPECT_EQ((*component(*autoTurn[0], "AUTO_Turn"))["Right_TURN"], false);
    const RouteJunction& j = r.junctions[0];
    ASSERT_EQ(r.trackside.autoTurns.size(), 1u);
    // The turn must lie inside the junction's window, more than one zone length from either end.
    EXPECT_GT(r.trackside.autoTurns[0].distance, j.windowOpen + kZoneLength);
    EXPECT_LT(r.trackside.autoTurns[0].distance, j.windowClose - kZoneLength);
}

TEST(RouteTrackside, MistakesNameThePlaceAndWhatWasExpected) {
    struct Case {
        // The top-level key to set, its JSON text, the path the error must name and a piece of
        // text it must contain.
        const char* key;
        const char* value;
        const char* path;
        const char* what;
    };
    // Each value breaks one rule only, since exactly one error is expected. In the first, 45 is
    // only 5 under the upper limit of 50, where 40 would be the highest allowed; its second entry
    // lifts the limit so that no other error joins in.
    const std::vector<Case> cases = {
        {"minLimits", R"([{"km": 6.4, "min": 45}, {"km": 8.0, "min": 0}])", "/minLimits/0/min",
         "at least 10 under the upper limit while it holds (50 km/h), got 45"},
        {"minLimits", R"([{"km": 6.4, "min": 30}])", "/minLimits/0", "lifted"},
        {"minLimits", R"([{"km": 6.4, "min": 30}, {"km": 10.0, "min": 0}])", "/minLimits/0",
         "clear of the stop at DADAR"},
        {"minLimits", R"([{"km": 8.0, "min": 0}, {"km": 7.0, "min": 0}])", "/minLimits/1/km",
         "expected a kilometre post above 8.0, got 7.0"},
        {"minLimits", R"([{"km": 30, "min": 0}])", "/minLimits/0/km", "(the route)"},
        {"minLimits", R"([{"km": 6.4, "min": "30"}])", "/minLimits/0/min", "expected integer, got string"},
        {"minLimits", R"([{"km": 6.4, "min": 0, "max": 50}])", "/minLimits/0/max", "unknown key"},
        {"minLimits", R"({"km": 6.4})", "/minLimits", "expected array"},
        {"schedule", R"([{"km": 0.5, "min": 0, "max": 50}])", "/schedule/0/km", "expected integer"},
        {"schedule", R"([{"km": 3, "min": 0, "max": 50}, {"km": 3, "min": 0, "max": 80}])", "/schedule/1/km",
         "above 3"},
        {"schedule", R"([{"km": 0, "min": 45, "max": 50}])", "/schedule/0/max", "at least 10 above"},
        {"schedule", R"([{"km": 40, "min": 0, "max": 50}])", "/schedule/0/km", "from 0 to 22"},
        {"tutorial", R"([{"km": 1, "hint": "Sleep"}])", "/tutorial/0/hint",
         "expected one of \"Break_Tutorial\""},
        {"tutorial", R"([{"hint": "FirstRight"}])", "/tutorial/0/hint", "found none"},
        {"tutorial", R"([{"km": 3, "hint": "LeftTurnAhead"}])", "/tutorial/0/km", "takes no km"},
        {"tutorial", R"([{"hint": "Horn_Bonus_Tutorial"}])", "/tutorial/0/km", "missing"},
        {"tutorial", R"([{"km": 1, "hint": "Signal_Notify"}, {"km": 2, "hint": "Signal_Notify"}])",
         "/tutorial/1/hint", "already on the route"},
        {"hands", R"([{"from": 5.0, "to": 5.1, "side": "L"}])", "/hands/0/to", "at least 24 scene units"},
        {"hands", R"([{"from": 5.0, "to": 6.0, "side": "l"}])", "/hands/0/side", "expected \"L\" or \"R\""},
        {"autoTurns", R"([{"junction": 1}])", "/autoTurns/0/junction", "from 0 to 0"},
        {"autoTurns", R"([{"junction": 0}, {"junction": 0}])", "/autoTurns/1/junction", "already turns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        json d = goodDoc();
        d[c.key] = json::parse(c.value);
        Route r;
        std::vector<std::string> errors;
        EXPECT_FALSE(parseRoute(d, "level1.json", r, errors));
        // The message handles an empty list because it is also built when no error was reported,
        // and it shows the first and last error when there are several.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0] + " / " + errors.back());
        const std::string want = std::string("ROUTE: [level1.json] ") + c.path + ": ";
        // rfind from position 0 can match only at the start, so this is a prefix test. The colon
        // after the path makes it exact: an error at /minLimits/0/km does not pass for
        // /minLimits/0.
        EXPECT_EQ(errors[0].rfind(want, 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.what), std::string::npos) << errors[0];
    }
}

} // namespace
} // namespace lp::content
