// The quest and rank screen of the home scene through the headless runner, `locopilot run
// HomeScene`, with a prepared profile and the player's keys and taps from
// tests/fixtures/inputs/home_quests.jsonl: open it, claim by Enter and by tap, take the rank
// reward, scroll by keys and by drag, and leave it by the back key without being offered to
// leave the game.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/PrefStore.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = LP_TEST_FIXTURES;

class QuestScenario : public ::testing::Test {
  protected:
    fs::path dir;
    std::vector<json> frames;
    std::string log;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("lp_quests_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "profile");
    }
    void TearDown() override { fs::remove_all(dir); }

    // The last frame at or before time t (seconds).
    const json& at(double t) const {
        const json* best = &frames.front();
        for (const json& f : frames)
            if (f.at("t").get<double>() <= t + 1e-6) best = &f;
        return *best;
    }

    void run(const std::string& input, const std::string& watches, double seconds) {
        const fs::path trace = dir / "trace.jsonl", logFile = dir / "runner.log";
        std::ostringstream cmd;
        // On a Thursday whose daily reward is taken (the profile's "ACCEPT_DAY"): no daily popup
        // lies over the shop.
        cmd << '"' << LP_LOCOPILOT_EXE << "\" run HomeScene --now 2026-12-24T09:30:00 --seconds " << seconds
            << " --profile \"" << (dir / "profile").string() << "\" --input \""
            << (kFixtures / "inputs" / (input + ".jsonl")).string() << "\" --trace \"" << trace.string()
            << "\" --watch '" << watches << "' 2>\"" << logFile.string() << '"';
        const int status = std::system(cmd.str().c_str());
        std::ifstream logIn(logFile);
        log.assign(std::istreambuf_iterator<char>(logIn), {});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd.str() << "\n" << log;
        EXPECT_EQ(log.find("WARNING"), std::string::npos) << log; // every tap reached its button
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) frames.push_back(json::parse(line));
        if (frames.empty()) frames.push_back(json::object({{"t", 0}}));
    }
};

} // namespace

TEST_F(QuestScenario, ClaimsRankRewardScrollingAndTheBackKey) {
    {
        // Satabdi: 10 horn bonuses (quest 0 done) and 90 s driven; Garib Rath's last drive had
        // 8 coaches (quests 48 to 50 done); one claim made before.
        lp::PrefStore prefs(dir / "profile");
        prefs.setInt(Keys::FIRST_TIME_INVENTORY, 100);
        prefs.setInt(Keys::trainBuy(1), 1);
        prefs.setInt(Keys::SELECTED_TRAIN, 1);
        prefs.setInt(Keys::TOTAL_XP, 25000);
        prefs.setInt(Keys::trainQuestHorn(1), 10);
        prefs.setInt(Keys::trainQuestTotalDriveSec(1), 90);
        prefs.setInt(Keys::trainQuestTotalCoach(3), 8);
        prefs.setInt(Keys::RANK_TARGET, 1);
        prefs.setString(Keys::ACCEPT_DAY, "Thursday");
        ASSERT_TRUE(prefs.flush());
    }
    run("home_quests",
        "pref:TOTAL_XP,pref:TOTAL_SPIN,pref:RANK_NUMBER,pref:RANK_TARGET,active:Quest_Screen,active:"
        "RankClaim_Can,"
        "active:ShopPanel,active:Exit_Can,active:Quest_Notify_Shop,active:Quest_Row_0,active:Quest_Row_36,"
        "active:Quest_Row_42,active:Quest_Row_48,text:Quest_TXT_3,interactable:BT_Claim_Accept_49",
        5.5);
    ASSERT_GT(frames.size(), 1u) << log;
    EXPECT_EQ(at(0.1)["active:Quest_Notify_Shop"], true);
    // Q opens the screen over the home screen, the first quest waiting in view.
    const json& open = at(0.3);
    EXPECT_EQ(open["active:Quest_Screen"], true);
    EXPECT_EQ(open["active:ShopPanel"], false);
    EXPECT_EQ(open["active:Quest_Row_0"], true);
    EXPECT_EQ(open["text:Quest_TXT_3"], "Drive for 30 minutes (2/30)");
    // Enter claims it (500 coins); the claims reach rank 0's target of 2, and the list brings
    // the next quests waiting into view.
    const json& claimed = at(0.5);
    EXPECT_EQ(claimed["pref:TOTAL_XP"], 25500);
    EXPECT_EQ(claimed["pref:RANK_TARGET"], 2);
    EXPECT_EQ(claimed["active:Quest_Row_48"], true);
    EXPECT_EQ(claimed["active:RankClaim_Can"], false);
    // A second later the rank reward is offered; Enter takes it: 1000 coins and a free spin.
    EXPECT_EQ(at(1.5)["active:RankClaim_Can"], true);
    EXPECT_EQ(at(1.7)["pref:TOTAL_XP"], 26500);
    EXPECT_EQ(at(1.7)["pref:TOTAL_SPIN"], 1);
    EXPECT_EQ(at(3.7)["pref:RANK_NUMBER"], 1);
    EXPECT_EQ(at(3.7)["active:RankClaim_Can"], false);
    // A tap claims quest 49 (Garib Rath, 7 coaches: 3000 coins); its button is done.
    EXPECT_EQ(at(4.1)["pref:TOTAL_XP"], 29500);
    EXPECT_EQ(at(4.1)["interactable:BT_Claim_Accept_49"], false);
    // Page Up twice and Up: eleven rows up the list.
    EXPECT_EQ(at(4.45)["active:Quest_Row_36"], true);
    EXPECT_EQ(at(4.45)["active:Quest_Row_48"], false);
    // A finger drawn four rows up the list brings the rows below into view.
    EXPECT_EQ(at(4.65)["active:Quest_Row_36"], false);
    EXPECT_EQ(at(4.65)["active:Quest_Row_42"], true);
    // The back key closes the screen, not offering to leave; the next one does.
    const json& back = at(5.1);
    EXPECT_EQ(back["active:Quest_Screen"], false);
    EXPECT_EQ(back["active:ShopPanel"], true);
    EXPECT_EQ(back["active:Exit_Can"], false);
    EXPECT_EQ(frames.back()["active:Exit_Can"], true);
}
