// Route files: what a good one parses into (track distances, junction windows, the lists of
// each stage), and how each kind of mistake is reported, with the file and the JSON path
// (the bad files are small edits of one good route under tests/fixtures/routes/).
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "content/Route.h"
#include "content/RouteBuilder.h"
#include "platform/SceneFile.h"

namespace lp::content {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kRoutes = fs::path(LP_TEST_FIXTURES) / "routes";

// Gives a fresh copy of the good route per call, so edits made for one case never reach the next.
// An unreadable file makes json::parse throw.
json goodDoc() {
    std::ifstream in(kRoutes / "good.json");
    return json::parse(in);
}

TEST(Route, GoodRouteParsesIntoTrackDistances) {
    EXPECT_TRUE(validateRoute(kRoutes / "good.json").empty());
    Route r;
    std::vector<std::string> errors;
    // The second argument stands in for the file name: it supplies the scene name "level1" and the
    // label in error lines. It must agree with the route's level, as the level2.json case further
    // down shows.
    ASSERT_TRUE(parseRoute(goodDoc(), "level1.json", r, errors)) << errors.front();
    EXPECT_EQ(r.scene, "level1");
    ASSERT_EQ(r.stations.size(), 7u);
    EXPECT_EQ(r.stations[2].name, "MUMBAI CENTRAL");
    // Distances are scene units from the first station: kilometre post times scale. At this
    // route's 110 units per km, post 10.2 lies at 1122.
    EXPECT_FLOAT_EQ(r.stations[3].distance, 10.2f * r.scale);
    EXPECT_DOUBLE_EQ(r.lengthKm(), 22);
    // The track goes on past the last station: 22 km at scale 110 is 2420 units, and kRunOut is
    // added to that.
    EXPECT_FLOAT_EQ(r.trackLength(), 22 * r.scale + kRunOut);
    EXPECT_EQ(r.limitAt(0), 50);
    // Asks one unit past the start of the second limit, so the check does not depend on which
    // limit holds exactly at the boundary.
    EXPECT_EQ(r.limitAt(r.limits[1].distance + 1), r.limits[1].limit);

    // "1L_Turn": one left turn; firstLeftPath until it is taken, then path.
    ASSERT_EQ(r.junctions.size(), 1u);
    const RouteJunction& j = r.junctions[0];
    EXPECT_EQ(j.window, "FirstLeft");
    EXPECT_EQ(j.button, "LBtn");
    EXPECT_EQ(j.before, PathId::firstLeftPath);
    EXPECT_EQ(j.after, PathId::path);
    // Both edges of the window are measured back from the fork in scene units, so they do not
    // stretch with the route's scale. The announcement has to come before the window opens.
    EXPECT_FLOAT_EQ(j.fork - j.windowOpen, kWindowOpenLead);
    EXPECT_FLOAT_EQ(j.fork - j.windowClose, kWindowCloseLead);
    EXPECT_LT(j.announce, j.windowOpen);
}

// The window and button of a turn follow the code's flag, also where the code's letter does
// not ("1L" is taken with the right flag), and each stage has its own list.
TEST(Route, JunctionWindowsFollowTheTurnCodesFlags) {
    // The vectors run in parallel, one entry per turn, and must have the same length: the loops
    // below index all of them by the position in km.
    struct Case {
        const char* code;
        std::vector<double> km;
        std::vector<std::string> sides, windows, buttons;
        std::vector<PathId> before;
    };
    // The last two codes have the same sides, windows and buttons but opposite paths before the
    // forks, so the paths cannot be worked out from the L and R letters alone. In "1L" the side
    // stays "L" while window and button are the right ones.
    const std::vector<Case> cases = {
        {"1L", {7.4}, {"L"}, {"FirstRight"}, {"RBtn"}, {PathId::firstLeftPath}},
        {"1R_Turn", {7.4}, {"R"}, {"FirstRight"}, {"RBtn"}, {PathId::firstRightPath}},
        {"1L2R",
         {7.4, 13.0},
         {"L", "R"},
         {"FirstLeft", "FirstRight"},
         {"LBtn", "RBtn"},
         {PathId::firstRightPath, PathId::firstLeftPath}},
        {"1L2R_TURN",
         {7.4, 13.0},
         {"L", "R"},
         {"FirstLeft", "FirstRight"},
         {"LBtn", "RBtn"},
         {PathId::firstLeftPath, PathId::firstRightPath}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        json doc = goodDoc();
        doc["turnCode"] = c.code;
        // At scale 110 the second fork, post 13.0, would be 308 units past the stop at post 10.2;
        // at 200 it is 560 units past it. Forks must keep a minimum distance from the stops on
        // both sides.
        doc["scale"] = 200; // room for two junctions
        // The good route's own junction has to go first, since the number of junctions must equal
        // the number of turns in the code.
        doc["junctions"] = json::array();
        for (size_t i = 0; i < c.km.size(); ++i)
            doc["junctions"].push_back({{"km", c.km[i]}, {"side", c.sides[i]}});
        Route r;
        std::vector<std::string> errors;
        ASSERT_TRUE(parseRoute(doc, "level1.json", r, errors)) << errors.front();
        ASSERT_EQ(r.junctions.size(), c.km.size());
        for (size_t i = 0; i < c.km.size(); ++i) {
            EXPECT_EQ(r.junctions[i].window, c.windows[i]);
            EXPECT_EQ(r.junctions[i].button, c.buttons[i]);
            EXPECT_EQ(r.junctions[i].before, c.before[i]);
        }
        // Whatever path a code starts on, the last turn leads to the plain path.
        EXPECT_EQ(r.junctions.back().after, PathId::path);
    }
}

// A whole number beyond what the reader holds is refused, never converted with a wrap.
TEST(Route, WholeNumbersOutOfRangeAreRefused) {
    // The first two texts parse as floating point numbers. The third is 2^64 - 1, which still fits
    // an unsigned 64-bit integer but would become -1 in a signed one, so the reader has to check
    // the unsigned kind as well.
    for (const char* text : {"1.5e22", "-1e19", "18446744073709551615"}) {
        SCOPED_TRACE(text);
        json doc = goodDoc();
        // Parsing the text gives the value the same JSON number type it would have when read from
        // a route file.
        doc["level"] = json::parse(text);
        Route r;
        std::vector<std::string> errors;
        EXPECT_FALSE(parseRoute(doc, "level1.json", r, errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find("/level: expected integer, got a number out of range"),
                  std::string::npos)
            << errors.front();
    }
}

TEST(Route, EachKindOfMistakeNamesTheFileAndThePlace) {
    struct Case {
        const char* file;
        const char* line; // the first error line, as reported
    };
    // Posts in the messages are scene units divided by the scale of 110. The stop at DADAR is at
    // 1122 units, so a fork 300 before it may lie at 822 at most, which is post 7.473. The start
    // limit of 772 gives 7.018, and a 36-unit stretch takes 0.327 km, hence 5.327 for one starting
    // at 5.0. A file in a subfolder is reported by its bare name.
    const std::vector<Case> cases = {
        {"km_order.json",
         "ROUTE: [km_order.json] /stations/3/km: expected a kilometre post above 4.0, got 2.0"},
        {"station_gap.json",
         "ROUTE: [station_gap.json] /stations/1/km: expected the stretch from CHURCHGATE to be at "
         "least 120 scene units long, got 110 (1.0 km at scale 110.0)"},
        {"stop_count.json",
         "ROUTE: [stop_count.json] /stations: expected 7 stations (level 1 has 7 stops), got 6"},
        {"first_station.json",
         "ROUTE: [first_station.json] /stations/0/name: expected \"CHURCHGATE\" (level 1 "
         "starts there), got \"Churchgate\""},
        {"zone_name.json",
         "ROUTE: [zone_name.json] /stations/2/name: \"Complet\" is the name of a track zone or scene "
         "object; a station cannot carry it"},
        {"unknown_turn_code.json", "ROUTE: [unknown_turn_code.json] /turnCode: expected a turn code of the "
                                   "branch table, got \"1l_turn\""},
        {"limit_value.json",
         "ROUTE: [limit_value.json] /limits/1/limit: expected one of 180, 150, 120, 100, 80, 50, 20, got 90"},
        {"junction_side.json",
         "ROUTE: [junction_side.json] /junctions/0/side: expected \"L\" (turn 1 of \"1L_Turn\"), got \"R\""},
        {"junction_count.json", "ROUTE: [junction_count.json] /junctions: expected 1 junction (turn code "
                                "\"1L_Turn\" has 1 turn), got 2"},
        {"junction_near_stop.json",
         "ROUTE: [junction_near_stop.json] /junctions/0/km: expected a fork at least 772 scene units from "
         "the start, "
         "clear of the stop at MUMBAI CENTRAL (kilometre post 7.018 or above), got 4.5"},
        {"fork_near_next_stop.json",
         "ROUTE: [fork_near_next_stop.json] /junctions/0/km: expected a fork at least 300 scene units "
         "before the next stop at DADAR (kilometre post 7.473 or below), got 7.6"},
        {"short_window.json",
         "ROUTE: [short_window.json] /horn/0/to: expected the stretch to be at least 36 scene "
         "units long (kilometre post 5.327 or above), got 5.2"},
        {"window_count.json",
         "ROUTE: [window_count.json] /horn: expected 5 horn and wiper windows in all (level 1), "
         "got 4 (2 horn, 2 wiper)"},
        {"signal_count.json",
         "ROUTE: [signal_count.json] /signals: expected 1 signal (level 1 has 1 in the level table), got 0"},
        {"wiper_without_rain.json",
         "ROUTE: [wiper_without_rain.json] /wiper/0: expected the wiper window inside a rain stretch"},
        {"scale_type.json", "ROUTE: [scale_type.json] /scale: expected number, got string"},
        {"unknown_key.json",
         "ROUTE: [unknown_key.json] /stations/1/kms: unknown key (expected one of name, km, devanagari, crowd)"},
        {"crowd_value.json",
         "ROUTE: [crowd_value.json] /stations/3/crowd: expected \"quiet\", \"normal\" or \"rush\", got \"busy\""},
        {"syntax.json",
         "ROUTE: [syntax.json] line 4, column 9: syntax error while parsing object - unexpected "
         "string literal; expected '}'"},
        {"mismatch/level2.json", "ROUTE: [level2.json] /level: expected 2 (the file is level2.json), got 1"},
        {"missing.json", "ROUTE: [missing.json] cannot open file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors = validateRoute(kRoutes / c.file);
        ASSERT_FALSE(errors.empty()) << c.file;
        // Only the first line is compared, so a mistake may cause further errors, but the one that
        // names its cause has to come first.
        EXPECT_EQ(errors.front(), c.line) << c.file;
    }
}

// A route may not be longer than any real line, in km or in scene units: its scene would not
// fit in memory. The limits themselves are allowed.
TEST(Route, RoutesBeyondTheLengthLimitAreRefused) {
    struct Case {
        double lastKm, scale;
        const char* error; // empty: the route is good
    };
    // The good rows sit exactly on a limit: 5000 km at scale 100 and 250 km at scale 2000 both
    // make 500000 units. 5000.5 km at scale 100 breaks both limits and is reported in km, so the
    // scene-unit message appears when the km limit is kept, as with 250.5 km making 501000 units.
    const std::vector<Case> cases = {
        {5000, 100, ""},
        {5000.5, 100,
         "/stations/6/km: expected a route of at most 5000.0 km from the first station, got 5000.5 km"},
        {100000, 10,
         "/stations/6/km: expected a route of at most 5000.0 km from the first station, got 100000.0 km"},
        {1e300, 10, "/stations/6/km: expected a route of at most 5000.0 km from the first station"},
        {250, 2000, ""},
        {250.5, 2000,
         "/stations/6/km: expected a route of at most 500000 scene units from the first station, "
         "got 501000 (250.5 km at scale 2000.0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastKm);
        json doc = goodDoc();
        doc["scale"] = c.scale;
        doc["stations"].back()["km"] = c.lastKm;
        Route r;
        std::vector<std::string> errors;
        // The result is ignored on purpose, because these edits can break other rules too. At
        // scale 10 the first 10.2 km shrink to 102 units, less than the 120 that two neighbouring
        // stations need between them. So the loop below picks out the length error and leaves the
        // rest.
        parseRoute(doc, "level1.json", r, errors);
        std::string found;
        for (const std::string& e : errors)
            if (e.find("expected a route of at most") != std::string::npos) found = e;
        if (*c.error == 0) {
            EXPECT_EQ(found, "");
        } else {
            // rfind with position 0 tests whether the line starts with the expected text. This
            // lets the 1e300 case leave out the number printed at the end, and a missing error
            // fails as well, since an empty string gives npos.
            EXPECT_EQ(found.rfind(std::string("ROUTE: [level1.json] ") + c.error, 0), 0u) << found;
        }
    }
}

// A station may carry its name in Devanagari for the name boards; anything else there is refused.
TEST(Route, StationNamesInDevanagari) {
    // The value is a json rather than a string so that a case can also carry a wrong type, such as
    // the number 7.
    struct Case {
        json value;
        const char* error; // empty: good
    };
    // A space between two words is accepted, but a space alone is not, and neither is a line break
    // after otherwise good letters.
    const std::vector<Case> cases = {
        {"दादर", ""},
        {"मुंबई सेंट्रल", ""},
        {"Dadar", "expected the station name in Devanagari letters, got \"Dadar\""},
        {"दादर\n", "expected the station name in Devanagari letters, got \"दादर\n\""},
        {" ", "expected the station name in Devanagari letters, got \" \""},
        {7, "expected string, got integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        json doc = goodDoc();
        doc["stations"][3]["devanagari"] = c.value;
        Route r;
        std::vector<std::string> errors;
        bool ok = parseRoute(doc, "level1.json", r, errors);
        if (*c.error == 0) {
            ASSERT_TRUE(ok) << errors.front();
            EXPECT_EQ(r.stations[3].devanagari, c.value.get<std::string>());
            // A station without the key gets an empty string, and setting station 3 must not spill
            // over to its neighbour.
            EXPECT_EQ(r.stations[2].devanagari, "");
        } else {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.front(), std::string("ROUTE: [level1.json] /stations/3/devanagari: ") + c.error);
        }
    }
}

// `locopilot validate` reports a broken route of the content folder, and a good one adds nothing.
TEST(Route, ValidateChecksTheRoutesFolder) {
    app::registerAllTypes();
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("lp_route_validate_" + std::to_string(::getpid()));
    // A failed ASSERT returns before the cleanup at the end, so a folder left under the same id is
    // cleared before use.
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "routes");
    fs::create_directories(root / "prefabs");
    // Validation also builds the route's scene, which needs this prefab; without it even the good
    // route would be reported, as the last step shows.
    fs::copy_file(fs::path(LP_CONTENT_DIR) / "prefabs" / "driving_hud.json",
                  root / "prefabs" / "driving_hud.json");
    // The copy has to be called level1.json because a route's level is checked against its file
    // name.
    fs::copy_file(kRoutes / "good.json", root / "routes" / "level1.json");
    std::vector<std::string> errors = SceneFiles::validate(root);
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Without overwrite_existing, copy_file throws when the target is already there.
    fs::copy_file(kRoutes / "km_order.json", root / "routes" / "level1.json",
                  fs::copy_options::overwrite_existing);
    errors = SceneFiles::validate(root);
    // The broken route must add its own line and nothing else, so a route that fails to parse may
    // not bring build errors with it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "ROUTE: [level1.json] /stations/3/km: expected a kilometre post above 4.0, got 2.0");

    // A route whose HUD prefab is missing fails when it is built, and says so.
    fs::copy_file(kRoutes / "good.json", root / "routes" / "level1.json",
                  fs::copy_options::overwrite_existing);
    fs::remove(root / "prefabs" / "driving_hud.json");
    errors = SceneFiles::validate(root);
    ASSERT_FALSE(errors.empty());
    // The wording is left open; the message only has to name the prefab that is absent.
    EXPECT_NE(errors[0].find("driving_hud.json"), std::string::npos) << errors[0];
    fs::remove_all(root);
}

} // namespace

// The other traffic of a route: where a signal may stand, the computer trains it may have,
// and the water a boat needs.
TEST(Route, SignalsAndTrafficAreCheckedWhereTheyStand) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* error; // the first error line after the file name; empty: the route is good
    };
    // Makes n trains whose starts are 1 km apart, each with a stretch from 0.5 to 1.5 km past its
    // start. With n = 5 and start = 1.0 they start at posts 1.0 to 5.0, and the good route's one
    // signal brings the total to 6, one above the limit.
    auto traffic = [](int n, double start) {
        json a = json::array();
        for (int i = 0; i < n; ++i)
            a.push_back({{"start", start + i}, {"from", start + i + 0.5}, {"to", start + i + 1.5}, {"track", 2}});
        return a;
    };
    // At scale 110 the stop at DADAR is at 1122 units, so a signal 332 past it stands at 1454,
    // post 13.218; one at 12.0 is only 198 past. Braces matter in the edits: a list of key and
    // value pairs becomes a JSON object, and one more pair of braces makes it an array holding
    // that object, as "water" needs and "boat" does not. The case that captures by reference uses
    // the traffic lambda, which must outlive this list.
    const std::vector<Case> cases = {
        {"as given", [](json&) {}, ""},
        {"too near the stop before it", [](json& d) { d["signals"][0]["km"] = 12.0; },
         "/signals/0/km: expected the signal at least 332 scene units past the stop at DADAR (kilometre "
         "post 13.218 or above: its computer train starts 300 units before it), got 12.0"},
        {"on the stop after it", [](json& d) { d["signals"][0]["km"] = 14.6; },
         "/signals/0/km: expected the signal clear of the stop at BANDRA (kilometre post 14.336 or below), got 14.6"},
        {"a fourth track", [](json& d) { d["signals"][0]["track"] = 4; },
         "/signals/0/track: expected a track beside the line from 1 to 3, got 4"},
        {"another train starts while the signal's one runs",
         [](json& d) { d["traffic"] = json::array({{{"start", 12.0}, {"from", 12.5}, {"to", 9.0}}}); },
         "/signals/0/km: expected no other computer train to start between kilometre post 11.073 and the "
         "signal, got one starting at kilometre post 12.0"},
        {"six computer trains", [&](json& d) { d["traffic"] = traffic(5, 1.0); },
         "/traffic: expected at most 5 computer trains in all (one per signal and one per traffic entry), got 6"},
        {"a river by name", [](json& d) { d["water"] = {{{"from", 6.0}, {"to", 7.5}, {"name", "Mithi"}}}; }, ""},
        {"a river's name that is not text",
         [](json& d) { d["water"] = {{{"from", 6.0}, {"to", 7.5}, {"name", 5}}}; },
         "/water/0/name: expected the river's name (a string), got integer"},
        {"a boat on dry land", [](json& d) { d["boat"] = {{"start", 5.0}, {"km", 6.0}}; },
         "/boat/km: expected a kilometre post over water (see \"water\"), got 6.0"},
        {"an unknown key", [](json& d) { d["signals"][0]["colour"] = "red"; },
         "/signals/0/colour: unknown key (expected one of km, track, wait)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = goodDoc();
        c.edit(doc);
        Route r;
        std::vector<std::string> errors;
        const bool ok = parseRoute(doc, "level1.json", r, errors);
        if (!*c.error) {
            EXPECT_TRUE(ok) << errors.front();
            // An accepted edit must also leave the route's signal in place, so that a good result
            // does not come from dropping it.
            EXPECT_EQ(r.traffic.signals.size(), 1u);
            continue;
        }
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), std::string("ROUTE: [level1.json] ") + c.error);
    }
}

} // namespace lp::content
