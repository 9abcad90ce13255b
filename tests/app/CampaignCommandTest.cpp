// `locopilot campaign --autopilot`: the whole game from an empty profile through the menus'
// own buttons, with every change of the balance checked against the game's prices and rewards
// worked out here from the content (route lengths, the inventory's prices) and the drive rules.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CampaignCommand.h"
#include "app/Cli.h"
#include "app/GameSetup.h"
#include "content/Route.h"
#include "menus/Route_Select_Inventory.h"
#include "platform/PrefStore.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class CampaignCommandTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("lp_campaign_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        GameManager::resetAll();
    }
    void TearDown() override { fs::remove_all(dir); }

    int run(std::vector<std::string> args, std::string& out, std::string& err) {
        std::ostringstream o, e;
        args.insert(args.begin(), "campaign");
        GameManager::resetAll();
        const int code = lp::app::runCli(args, o, e);
        out = o.str();
        err = e.str();
        return code;
    }
    static std::vector<json> lines(const std::string& out) {
        std::vector<json> v;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            if (!l.empty()) v.push_back(json::parse(l));
        return v;
    }
};

TEST_F(CampaignCommandTest, BadArgumentsAreRefusedWithStatus2) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--json"},
                                                 {"--autopilot", "--levels", "2-1"},
                                                 {"--autopilot", "--levels", "x"},
                                                 {"--autopilot", "--levels", "9-11"},
                                                 {"--autopilot", "--frobnicate"},
                                                 {"--autopilot", "extra"}}) {
        std::string out, err;
        EXPECT_EQ(run(args, out, err), lp::app::kExitUsage) << args.back();
        EXPECT_NE(err.find("locopilot campaign: "), std::string::npos) << err;
    }
}

// A value the scene sets on a script of a prefab (null when it leaves it to the script).
json prefabField(const std::string& prefabFile, const std::string& field) {
    std::ifstream f(fs::path(lp::app::defaultContentRoot()) / "prefabs" / prefabFile);
    if (!f) return nullptr;
    const json prefab = json::parse(f);
    json found;
    std::function<void(const json&)> walk = [&](const json& j) {
        if (j.is_object()) {
            if (j.contains(field) && !j.at(field).is_object()) found = j.at(field);
            for (const auto& [k, v] : j.items())
                walk(v);
        } else if (j.is_array()) {
            for (const auto& v : j)
                walk(v);
        }
    };
    walk(prefab);
    return found;
}

// The inventory's prices are values the scene sets on its script, or the script's own when the
// scene leaves them.
int inventoryPrice(const std::string& field, int scriptDefault) {
    const json v = prefabField("home_inventory.json", field);
    return v.is_number() ? v.get<int>() : scriptDefault;
}

// The number at the end of a claim's name ("quest 5", "rank 2", "daily reward (board, day 3)").
int claimNumber(const std::string& item) {
    const size_t end = item.find_last_of("0123456789");
    if (end == std::string::npos) return -1;
    const size_t begin = item.find_last_not_of("0123456789", end) + 1;
    return std::stoi(item.substr(begin, end - begin + 1));
}

// Checks a claim's coins against the rewards of the screen that paid them.
void checkClaim(const std::string& what, const std::string& item, int change) {
    SCOPED_TRACE(item);
    if (what == "daily reward") {
        const int day = claimNumber(item);
        ASSERT_GE(day, 1);
        ASSERT_LE(day, 7);
        EXPECT_EQ(change, item.find("board") != std::string::npos ? 500 * day : 250 * day + 250);
    } else if (what == "wheel") {
        const std::set<int> prizes{2000, 1800, 1400, 1200, 1000, 800, 500, 300};
        EXPECT_TRUE(prizes.count(change)) << change;
    } else if (what == "quest" || what == "rank") {
        const json rewards =
            prefabField("home_quests.json", what == "quest" ? "Quest_Value" : "Rank_Reward_coin");
        const int i = claimNumber(item) - (what == "rank" ? 1 : 0);
        ASSERT_TRUE(rewards.is_array() && i >= 0 && i < static_cast<int>(rewards.size())) << rewards.dump();
        EXPECT_EQ(change, rewards.at(static_cast<size_t>(i)).get<int>());
    }
}

bool isClaim(const std::string& what) {
    return what == "daily reward" || what == "quest" || what == "rank" || what == "wheel";
}

// The claims of all the lines, in order: {what, item, coins}.
std::vector<std::tuple<std::string, std::string, int>> claimsOf(const std::vector<json>& report) {
    std::vector<std::tuple<std::string, std::string, int>> out;
    for (const json& line : report) {
        const json& claimed = line.contains("summary") ? line.at("claimedAtEnd") : line.at("claimed");
        const json& steps = line.at("steps");
        size_t k = 0;
        for (const json& s : steps)
            if (isClaim(s.at("what"))) {
                EXPECT_LT(k, claimed.size()) << line.dump();
                if (k >= claimed.size()) break;
                EXPECT_EQ(claimed.at(k).at("coins"), s.at("change"));
                out.emplace_back(s.at("what"), claimed.at(k).at("item"), s.at("change"));
                ++k;
            }
        EXPECT_EQ(k, claimed.size()) << line.dump();
    }
    return out;
}

int routeKm(const fs::path& content, int level) {
    lp::content::Route route;
    std::vector<std::string> errors;
    EXPECT_TRUE(lp::content::loadRoute(content, "level" + std::to_string(level), route, errors));
    return static_cast<int>(route.lengthKm());
}

// Follows the balance through every drive's steps: each change is one of the game's prices or
// rewards, worked out here, the balance never goes below 0 and the reports agree with each other.
void checkMoney(const std::vector<json>& report, int startCoins, int startLoan,
                const fs::path& content = lp::app::defaultContentRoot()) {
    const Route_Select_Inventory defaults;
    const int repair = inventoryPrice("Repair_Value", defaults.Repair_Value),
              wash = inventoryPrice("Wash_Value", defaults.Wash_Value),
              coach = inventoryPrice("Couch_Buy_Value", defaults.Couch_Buy_Value);
    int coins = startCoins, loan = startLoan, lastFuel = 0;
    std::map<int, int> feesPaid; // entry fees paid, by level
    // Coaches of train types 1 to 4 as a new player has them; the band's train drives a level
    // (levels 0-2 type 1, 3-5 type 2, ...), bought at the inventory's price.
    int coaches[4] = {2, 4, 5, 6};
    const int trainPrice[4] = {0, 40000, 55000, 75000};
    for (size_t i = 0; i + 1 < report.size(); ++i) {
        const json& d = report[i];
        SCOPED_TRACE(d.dump());
        EXPECT_EQ(d.at("coinsBefore").get<int>(), coins) << "the balance runs on from drive to drive";
        const int level = d.at("level").get<int>();
        const int type = level / 3;
        const int km = routeKm(content, level);
        // The coaches bought before the drive burn fuel too.
        int fuel = coaches[type] * 15 * km;
        for (const json& s : d.at("steps")) {
            fuel = coaches[type] * 15 * km;
            const std::string what = s.at("what");
            const int change = s.at("change");
            coins += change;
            EXPECT_EQ(s.at("coins").get<int>(), coins) << what;
            EXPECT_GE(coins, 0) << what;
            if (what == "firstRun") {
                EXPECT_EQ(change, 25000);
            } else if (what == "wash") {
                EXPECT_EQ(change, -wash);
            } else if (what == "repair") {
                EXPECT_EQ(change, -repair);
            } else if (what == "coach") {
                EXPECT_EQ(change, -coach);
                ++coaches[type];
            } else if (what == "train") {
                EXPECT_EQ(change, -trainPrice[type]);
            } else if (what == "entry fee") {
                EXPECT_EQ(change, -100);
                ++feesPaid[level];
            } else if (what == "fuel") {
                EXPECT_EQ(change, -fuel);
                lastFuel = fuel;
            } else if (what == "refund") {
                EXPECT_EQ(change, lastFuel);
            } else if (what == "loan") {
                EXPECT_GT(change, 0);
                loan += change;
                EXPECT_LE(loan, 100000);
            } else if (isClaim(what)) {
                EXPECT_GT(change, 0);
            } else if (what == "earnings") {
                // Fuel back with half of it scaled by the accuracy as bonus, 200 coins per horn or
                // wiper bonus, less what goes to the bank out of the bonus.
                const int accuracy = d.at("accuracy");
                const int bonus = static_cast<int>(fuel * 0.5 * (accuracy / 100.0));
                const int repaid = d.at("loanRepaid");
                const int bonuses = change + repaid - fuel - (d.at("result") == "completed" ? bonus : 0);
                EXPECT_GE(bonuses, 0);
                EXPECT_EQ(bonuses % 200, 0) << bonuses;
                EXPECT_LE(repaid, bonus);
                loan -= repaid;
            } else {
                ADD_FAILURE() << "a change of the balance nobody accounts for: " << what << " " << change;
            }
        }
        EXPECT_EQ(d.at("coinsAfter").get<int>(), coins);
        EXPECT_EQ(d.at("result"), "completed");
        EXPECT_EQ(d.at("fuel").get<int>(), fuel);
    }
    // The last visit home's claims, after the last drive.
    int claimed = 0;
    for (const json& s : report.back().at("steps")) {
        EXPECT_TRUE(isClaim(s.at("what"))) << s.dump();
        coins += s.at("change").get<int>();
        EXPECT_EQ(s.at("coins").get<int>(), coins);
    }
    for (const auto& [what, item, change] : claimsOf(report)) {
        checkClaim(what, item, change);
        claimed += change;
    }
    EXPECT_EQ(report.back().at("claimed").get<int>(), claimed);
    EXPECT_EQ(report.back().at("coins").get<int>(), coins);
    EXPECT_EQ(report.back().at("loan").get<int>(), loan);
    // Every level driven paid its entry fee once, however often it was driven.
    for (size_t i = 0; i + 1 < report.size(); ++i)
        EXPECT_EQ(feesPaid[report[i].at("level").get<int>()], 1) << "level " << report[i].at("level");
}

// Every campaign here plays on one fixed day (a Thursday), so that the daily reward is the same
// each time.
const std::string kNow = "2026-12-24T09:30:00";

// Writes a player who has been through the first run and has taken the day's reward, with the
// figures given.
void writeProfile(const fs::path& dir, const std::vector<std::pair<std::string, int>>& values) {
    lp::PrefStore prefs(dir);
    prefs.setString(Keys::ACCEPT_DAY, "Thursday");
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, int>>{{Keys::FIRST_TIME_INVENTORY, 100},
                                                  {Keys::trainBuy(1), 1},
                                                  {Keys::trainCoach(1), 2},
                                                  {Keys::trainCoachMax(1), 8},
                                                  {Keys::trainSpeed(1), 100},
                                                  {Keys::trainBrake(1), 5},
                                                  {Keys::trainControl(1), 6},
                                                  {Keys::SELECTED_TRAIN, 1},
                                                  {Keys::FirstTime_Inventory_Demo, 100}})
        prefs.setInt(key, value);
    for (const auto& [key, value] : values)
        prefs.setInt(key, value);
    ASSERT_TRUE(prefs.flush());
}

TEST_F(CampaignCommandTest, FromAnEmptyProfileLevelsZeroToTwoAreCompletedThroughTheMenus) {
    std::string out, err;
    const int code =
        run({"--autopilot", "--json", "--levels", "0-2", "--now", kNow, "--profile", dir.string()}, out, err);
    const std::vector<json> report = lines(out);
    ASSERT_FALSE(report.empty()) << err;
    const json& summary = report.back();
    ASSERT_EQ(code, lp::app::kExitOk) << summary.dump() << "\n" << err;
    EXPECT_EQ(summary.at("completed"), json({0, 1, 2}));

    checkMoney(report, 0, 0);
    // The day's reward once; the first run's three free spins before the first drive, and each
    // spin a rank gives in its visit, each paying a prize.
    std::map<std::string, int> claims;
    int spins = 3;
    const json rankSpins = prefabField("home_quests.json", "Rank_Reward_spin");
    for (const auto& [what, item, change] : claimsOf(report)) {
        ++claims[what];
        if (what == "rank") spins += rankSpins.at(static_cast<size_t>(claimNumber(item) - 1)).get<int>();
    }
    EXPECT_EQ(claims["daily reward"], 1) << out;
    EXPECT_EQ(claims["wheel"], spins) << out;
    int firstVisitSpins = 0;
    for (const json& c : report.front().at("claimed"))
        firstVisitSpins += c.at("item") == "wheel spin";
    EXPECT_EQ(firstVisitSpins, 3) << out;

    // The same profile is played the same way again.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string again, err2;
    EXPECT_EQ(run({"--autopilot", "--json", "--levels", "0-2", "--now", kNow, "--profile", dir.string()},
                  again, err2),
              code);
    EXPECT_EQ(again, out);

    // Later the same day there is no reward left to take.
    std::string later, err3;
    ASSERT_EQ(run({"--autopilot", "--json", "--levels", "0", "--now", "2026-12-24T18:00:00", "--profile",
                   dir.string()},
                  later, err3),
              lp::app::kExitOk)
        << later << err3;
    for (const auto& [what, item, change] : claimsOf(lines(later)))
        EXPECT_NE(what, "daily reward") << later;
}

TEST_F(CampaignCommandTest, ABalanceShortOfTheDriveBorrowsAndTheBonusPaysTheLoanBack) {
    // 500 coins: the wash and the fuel are paid with the bank's money.
    writeProfile(dir, {{Keys::TOTAL_XP, 500}, {Keys::TRAIN_REPAIR, 1}, {Keys::TRAIN_WASH, 0}});
    std::string out, err;
    ASSERT_EQ(
        run({"--autopilot", "--json", "--levels", "0", "--now", kNow, "--profile", dir.string()}, out, err),
        lp::app::kExitOk)
        << out << err;
    const std::vector<json> report = lines(out);
    ASSERT_EQ(report.size(), 2u) << out;
    EXPECT_FALSE(report[0].at("loans").empty());
    EXPECT_GT(report[0].at("loanRepaid").get<int>(), 0);
    checkMoney(report, 500, 0);
}

TEST_F(CampaignCommandTest, ARouteOfTheNextBandIsDrivenOnceEarlierRoutesHaveEarnedItsTrain) {
    // The content with a short route for level 3, which train type 2 drives, and a player
    // some drives short of that train's 40000 coins even with the quests the first drives
    // complete claimed.
    const fs::path content = dir / "content";
    fs::copy(lp::app::defaultContentRoot(), content, fs::copy_options::recursive);
    fs::copy_file(fs::path(LP_TEST_FIXTURES) / "campaign" / "level3.json", content / "routes" / "level3.json",
                  fs::copy_options::overwrite_existing);
    const fs::path profile = dir / "profile";
    writeProfile(profile, {{Keys::TOTAL_XP, 26000},
                           {Keys::TRAIN_REPAIR, 1},
                           {Keys::trainCoach(2), 4},
                           {Keys::trainCoachMax(2), 8},
                           {Keys::trainSpeed(2), 140},
                           {Keys::trainBrake(2), 8},
                           {Keys::trainControl(2), 8}});
    std::string out, err;
    ASSERT_EQ(run({"--autopilot", "--json", "--levels", "0-3", "--content", content.string(), "--now", kNow,
                   "--profile", profile.string()},
                  out, err),
              lp::app::kExitOk)
        << out << err;
    const std::vector<json> report = lines(out);
    ASSERT_GE(report.size(), 6u) << out;
    EXPECT_EQ(report.back().at("completed"), json({0, 1, 2, 3}));
    // Level 0 pays the most: it is driven again until the balance buys the train and its drive.
    const json& last = report[report.size() - 2];
    EXPECT_EQ(last.at("level"), 3);
    // Its entry fee first, through the route information, then the train in the inventory.
    EXPECT_EQ(last.at("bought").at(0), json({{"item", "entry fee"}, {"price", 100}}));
    EXPECT_EQ(last.at("bought").at(1), json({{"item", "train"}, {"price", 40000}}));
    EXPECT_TRUE(last.at("loans").empty());
    for (size_t i = 3; i + 2 < report.size(); ++i)
        EXPECT_EQ(report[i].at("level"), 0);
    checkMoney(report, 26000, 0, content);
}

TEST_F(CampaignCommandTest, AQuestTheDriveCompletesIsClaimedOnTheWayHome) {
    // 900 km driven of the 1000 a quest asks for; the quests a first drive completes besides
    // (the first 100 km, accuracy) were claimed long ago.
    writeProfile(dir, {{Keys::TOTAL_XP, 30000},
                       {Keys::TRAIN_REPAIR, 1},
                       {Keys::trainQuestTotalDriveKM(1), 900},
                       {Keys::trainQuestMinAccuracy(1), 100},
                       {Keys::questAccept(9), 1},
                       {Keys::questAccept(11), 1},
                       {Keys::questAccept(12), 1},
                       {Keys::questAccept(13), 1},
                       {Keys::RANK_NUMBER, 1},
                       {Keys::RANK_TARGET, 3}});
    std::string out, err;
    ASSERT_EQ(
        run({"--autopilot", "--json", "--levels", "0", "--now", kNow, "--profile", dir.string()}, out, err),
        lp::app::kExitOk)
        << out << err;
    const std::vector<json> report = lines(out);
    ASSERT_EQ(report.size(), 2u) << out;
    checkMoney(report, 30000, 0);
    // The drive's kilometres complete it: claimed in the visit home after the drive, the last one.
    EXPECT_EQ(report.back().at("claimedAtEnd"), json::parse(R"([{"item":"quest 10","coins":6000}])")) << out;
    EXPECT_EQ(report[0].at("claimed"), json::array()) << out;
}

// The whole game from a new player on: the first band's routes earn the coins, the bank lends
// the second band's train and its long first drive (earning that much on the short routes would
// take dozens of drives), the long routes' bonuses pay the loans back and buy the third band's
// train and more coaches, every price and reward accounted for.
TEST_F(CampaignCommandTest, FromAnEmptyProfileEveryLevelIsCompletedWithLoansWithinTheBanksLimit) {
    std::string out, err;
    const int code = run({"--autopilot", "--json", "--now", kNow, "--profile", dir.string()}, out, err);
    const std::vector<json> report = lines(out);
    ASSERT_FALSE(report.empty()) << err;
    const json& summary = report.back();
    ASSERT_EQ(code, lp::app::kExitOk) << summary.dump() << "\n" << err;
    EXPECT_EQ(summary.at("completed"), json({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    checkMoney(report, 0, 0);
    // Levels 0 to 2 are driven once each and level 3 follows at once, on a loan for its train.
    ASSERT_GE(report.size(), 5u);
    EXPECT_EQ(report[3].at("level"), 3);
    EXPECT_FALSE(report[3].at("loans").empty());
    EXPECT_LT(report.size(), 20u) << "no long runs of earning drives";
    for (size_t i = 0; i + 1 < report.size(); ++i)
        EXPECT_GE(report[i].at("accuracy").get<int>(), 95) << report[i].at("level");
}

TEST_F(CampaignCommandTest, AProfileWithNoWayOnEndsWithStatus1AndSaysWhy) {
    // Nothing in hand, the bank's limit reached, and the train needs a repair.
    writeProfile(dir, {{Keys::TOTAL_XP, 0}, {Keys::Total_Borrow_Money, 100000}, {Keys::TRAIN_REPAIR, 0}});
    std::string out, err;
    EXPECT_EQ(
        run({"--autopilot", "--json", "--levels", "0", "--now", kNow, "--profile", dir.string()}, out, err),
        lp::app::kExitFailed);
    const std::vector<json> report = lines(out);
    ASSERT_FALSE(report.empty()) << err;
    EXPECT_EQ(report.back().at("result"), "stopped");
    const std::string why = report.back().at("why");
    EXPECT_NE(why.find("does not pay for the repair"), std::string::npos) << why;
    EXPECT_NE(why.find("the bank lends no more"), std::string::npos) << why;
}

} // namespace
