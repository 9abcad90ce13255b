// The crowds and traffic the route builder adds to every level: people on the platforms and
// nowhere else, as many as each station's crowd says, walkers whose whole beat lies on the
// platform, and vehicles that never drive onto the line.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "content/Route.h"
#include "content/RouteBuilder.h"
#include "content/RouteScenery.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kContent = LP_CONTENT_DIR;

float num(const json& o, const char* key, int i, float otherwise) {
    return o.contains(key) ? o[key][i].get<float>() : otherwise;
}

TEST(RouteScenery, EveryPlatformHasItsCrowdAndEveryCrossingItsTraffic) {
    lp::app::registerAllTypes();
    for (const char* level : {"level0", "level1", "level2"}) {
        SCOPED_TRACE(level);
        lp::content::Route r;
        std::vector<std::string> errors;
        ASSERT_TRUE(lp::content::loadRoute(kContent, level, r, errors));
        json doc = lp::content::sceneDocument(r);
        std::vector<json> crowds, traffic;
        for (const json& o : doc["objects"]) {
            if (o.value("name", "") == "Crowd") crowds.push_back(o);
            if (o.value("name", "") == "Traffic") traffic.push_back(o);
        }
        ASSERT_EQ(crowds.size(), r.stations.size());
        ASSERT_EQ(traffic.size(), r.crossings.size());
        int rush = 0;
        for (size_t i = 0; i < crowds.size(); ++i) {
            const auto& s = r.stations[i];
            SCOPED_TRACE(s.name);
            const json& people = crowds[i]["children"];
            const int expected = s.crowd == "rush"    ? lp::content::kCrowdRush
                                 : s.crowd == "quiet" ? lp::content::kCrowdQuiet
                                                      : lp::content::kCrowdNormal;
            EXPECT_EQ(static_cast<int>(people.size()), expected);
            rush += s.crowd == "rush";
            for (const json& p : people) {
                // On the platforms (x 2.1 to 7.1 and z -80 to 40 in the station's frame, top 0.9).
                float x = num(p, "position", 0, 0), y = num(p, "position", 1, 0),
                      z = num(p, "position", 2, 0);
                EXPECT_NEAR(y, 0.9f, 1e-3);
                EXPECT_GT(x, 2.3f);
                EXPECT_LT(x, 6.9f);
                EXPECT_GE(z, -80.0f);
                EXPECT_LE(z, 40.0f);
                // A walker's 18-unit beat, along the way it faces, stays on them too.
                const json& script = p["components"][1];
                if (script.value("Walk", false) || script.value("walk", false)) {
                    float yaw = num(p, "rotation", 1, 0);
                    float end = z + 18.0f * std::cos(yaw * 3.14159265f / 180);
                    EXPECT_GE(end, -80.0f);
                    EXPECT_LE(end, 40.0f);
                }
                // Its one clip is the one its flag plays: the figure never asks for a missing clip.
                EXPECT_EQ(p["components"][0]["clips"].size(), 1u);
            }
        }
        // The big suburban stations of the route at rush hour.
        EXPECT_GE(rush, 1);
        for (const json& t : traffic)
            for (const json& v : t["children"]) {
                if (v["name"] == "TrafficRoad") continue;
                // Each vehicle stays on its side: 210 units out and back from where it starts.
                float x = num(v, "position", 0, 0), yaw = num(v, "rotation", 1, 0);
                float far = x + 210.0f * std::sin(yaw * 3.14159265f / 180);
                EXPECT_GT(std::min(std::fabs(x), std::fabs(far)), 10.0f) << v.dump();
                EXPECT_GT(x * far, 0.0f) << "crosses the line: " << v.dump();
                EXPECT_LT(std::max(std::fabs(x), std::fabs(far)), lp::content::kTrafficRoadHalf);
            }
    }
}

} // namespace
