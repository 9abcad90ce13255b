// The people and vehicles of a platform, run headless by `locopilot run` over a fixture scene
// (tests/fixtures/scenes/platform_crowd.json) with their positions traced every frame: a walker
// turns at the ends of its beat, a figure told to talk and walk at once slides on for good, a
// bystander stays put and an autorickshaw turns back after 30 s.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = LP_TEST_FIXTURES;

struct Sample {
    double t;
    json pos; // by object name: [x, y, z]
};

// Where along its track each sample puts an object: the coordinate `axis` of its position.
std::vector<double> along(const std::vector<Sample>& s, const std::string& name, int axis) {
    std::vector<double> v;
    for (const auto& x : s)
        v.push_back(x.pos.at("pos:" + name).at(axis).get<double>());
    return v;
}

// Times at which the movement along `v` changes direction.
std::vector<double> turns(const std::vector<Sample>& s, const std::vector<double>& v) {
    std::vector<double> out;
    int last = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        double d = v[i] - v[i - 1];
        int dir = d > 1e-6 ? 1 : d < -1e-6 ? -1 : 0;
        if (dir != 0 && last != 0 && dir != last) out.push_back(s[i - 1].t);
        if (dir != 0) last = dir;
    }
    return out;
}

TEST(CrowdScenario, WalkersTurnAtTheEndsOfTheirBeat) {
    const fs::path dir = fs::temp_directory_path() / ("lp_crowd_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path trace = dir / "trace.jsonl", err = dir / "err.txt";
    std::string cmd = std::string("'") + LP_LOCOPILOT_EXE + "' run '" +
                      (kFixtures / "scenes" / "platform_crowd.json").string() +
                      "' --seconds 40 --watch pos:Walker,pos:Talker,pos:Bystander,pos:Autorickshaw" +
                      " --profile '" + (dir / "profile").string() + "' --trace '" + trace.string() + "' 2>'" +
                      err.string() + "'";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    {
        std::ifstream e(err);
        std::string warnings((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
        EXPECT_EQ(warnings, ""); // every clip asked for is there, nothing to warn about
    }
    std::vector<Sample> s;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line);
        s.push_back({j.at("t").get<double>(), j});
    }
    ASSERT_EQ(s.size(), 2400u);

    // The walker (turned to face +x) walks 2 units a second: out to 18 in 9 s, back, out again.
    std::vector<double> x = along(s, "Walker", 0);
    std::vector<double> walkerTurns = turns(s, x);
    ASSERT_EQ(walkerTurns.size(), 4u);
    for (size_t i = 0; i < walkerTurns.size(); ++i)
        EXPECT_NEAR(walkerTurns[i], 9.0 * (i + 1), 0.05) << "turn " << i;
    double lo = 1e9, hi = -1e9;
    for (double v : x) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_NEAR(hi, 18, 0.1);
    EXPECT_NEAR(lo, 0, 0.1);
    for (const auto& smp : s) // its own forward axis only: nothing sideways or up
        EXPECT_NEAR(smp.pos.at("pos:Walker").at(2).get<double>(), 0, 1e-3);

    // Talking and walking: the earlier flag picks the pose, the walk flag still moves it, and
    // with no reversals it never comes back.
    std::vector<double> tz = along(s, "Talker", 2);
    EXPECT_TRUE(turns(s, tz).empty());
    EXPECT_NEAR(tz.back() - 10, 2 * 40, 0.2);

    // No flag set: the fallback pose, standing still.
    for (double v : along(s, "Bystander", 2))
        EXPECT_DOUBLE_EQ(v, 20);

    // The autorickshaw (facing -x) drives 7 units a second and turns back once, at 30 s.
    std::vector<double> ax = along(s, "Autorickshaw", 0);
    std::vector<double> carTurns = turns(s, ax);
    ASSERT_EQ(carTurns.size(), 1u);
    EXPECT_NEAR(carTurns[0], 30, 0.05);
    EXPECT_NEAR(ax.back(), -210 + 70, 0.5);
    fs::remove_all(dir);
}

} // namespace
