// The route key `look`: what it reads into (and the default of a route without it), how it is
// carried into the driving scene, and the mistakes it reports with the file and JSON path.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/Route.h"
#include "content/RouteBuilder.h"

namespace lp::content {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the fixture from disk on each call, so a test can edit its document without affecting
// another test. If the file cannot be opened, json::parse gets empty input and throws, which fails
// the test instead of handing on an empty document.
json goodDoc() {
    std::ifstream in(fs::path(LP_TEST_FIXTURES) / "routes" / "good.json");
    return json::parse(in);
}

TEST(RouteLook, ReadIntoTheRouteAndCarriedIntoTheScene) {
    Route plain;
    std::vector<std::string> errors;
    ASSERT_TRUE(parseRoute(goodDoc(), "level1.json", plain, errors));
    EXPECT_EQ(plain.look.setting, "suburban"); // levels 0 to 2 are Mumbai's suburban lines
    EXPECT_TRUE(plain.look.electrified);
    EXPECT_EQ(plain.look.time, "noon");
    EXPECT_TRUE(plain.look.hills.empty());
    EXPECT_EQ(defaultLook(3).setting, "trunk");

    json doc = goodDoc();
    // The two stretches touch at 7.5, which is allowed: one may start exactly where the one before
    // ends. The refused case, a start at 5 after an end at 6, is in the test below.
    doc["look"] = json::parse(R"({"setting": "trunk", "electrified": false, "time": "dusk",
                                  "hills": [{"from": 5, "to": 7.5}, {"from": 7.5, "to": 9}]})");
    Route r;
    ASSERT_TRUE(parseRoute(doc, "level1.json", r, errors)) << errors.front();
    EXPECT_EQ(r.look.setting, "trunk");
    EXPECT_FALSE(r.look.electrified);
    EXPECT_EQ(r.look.time, "dusk");
    ASSERT_EQ(r.look.hills.size(), 2u);
    // The JSON gives kilometre posts but the parsed route holds track distances, so the expected
    // values go through the route's own distanceAt.
    EXPECT_FLOAT_EQ(r.look.hills[0].from, r.distanceAt(5));
    EXPECT_FLOAT_EQ(r.look.hills[0].to, r.distanceAt(7.5));

    const json scene = sceneDocument(r);
    const json* look = nullptr;
    // The loop variable must stay a reference, because look keeps a pointer into scene; a pointer
    // into a copy would dangle after that turn of the loop.
    for (const json& o : scene["objects"])
        if (o.value("name", "") == "RouteLook") look = &o["components"][0];
    ASSERT_NE(look, nullptr);
    EXPECT_EQ((*look)["type"], "RouteLook");
    EXPECT_EQ((*look)["setting"], "trunk");
    EXPECT_EQ((*look)["electrified"], false);
    EXPECT_EQ((*look)["time"], "dusk");
    // Index 1 is the start of the second stretch, post 7.5. The tolerance leaves room for rounding
    // in the scene document.
    EXPECT_NEAR((*look)["hillFrom"][1].get<float>(), r.distanceAt(7.5), 0.01);
}

TEST(RouteLook, MistakesNameTheFilePlaceAndWhatWasExpected) {
    struct Case {
        const char* look;
        const char* error; // the whole message after "ROUTE: [level1.json] "
    };
    const Case cases[] = {
        {"5", "/look: expected object, got integer"},
        {R"({"fog": true})", "/look/fog: unknown key (expected one of setting, electrified, time, hills)"},
        {R"({"setting": "rural"})", R"(/look/setting: expected one of "suburban", "trunk", got "rural")"},
        {R"({"electrified": "yes"})", "/look/electrified: expected true or false, got string"},
        {R"({"time": 12})", R"(/look/time: expected one of "morning", "noon", "dusk", got integer)"},
        {R"({"hills": {}})", "/look/hills: expected array, got object"},
        {R"({"hills": [{"from": 5}]})", "/look/hills/0/to: missing"},
        {R"({"hills": [{"from": "5", "to": 6}]})",
         "/look/hills/0/from: expected a kilometre post, got string"},
        {R"({"hills": [{"from": 5, "to": 4}]})",
         "/look/hills/0/to: expected a kilometre post above 5.0, got 4.0"},
        {R"({"hills": [{"from": 20, "to": 30}]})",
         "/look/hills/0: expected a stretch from 0.0 to 22.0 (the route), got 20.0 to 30.0"},
        {R"({"hills": [{"from": 2, "to": 6}, {"from": 5, "to": 8}]})",
         "/look/hills/1/from: expected a kilometre post at or above 6.0 (the end of the stretch before), got "
         "5.0"},
    };
    for (const Case& c : cases) {
        json doc = goodDoc();
        doc["look"] = json::parse(c.look);
        Route r;
        std::vector<std::string> errors;
        EXPECT_FALSE(parseRoute(doc, "level1.json", r, errors)) << c.look;
        // One mistake must give exactly one line, so a bad value may not set off follow-up errors.
        // The ASSERT also keeps errors[0] from being read on an empty list.
        ASSERT_EQ(errors.size(), 1u) << c.look;
        EXPECT_EQ(errors[0], std::string("ROUTE: [level1.json] ") + c.error) << c.look;
    }
}

} // namespace
} // namespace lp::content
