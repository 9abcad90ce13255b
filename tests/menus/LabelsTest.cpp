// The two label scripts that choose their text by the name of their object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/GamePlayManager.h"
#include "drive/Station_Distance_Count.h"
#include "game/GameTypes.h"
#include "menus/Calculated_TEXT_Lable.h"
#include "menus/Route_Select_Inventory.h"
#include "menus/TextLabelUpdateScript.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

constexpr float kStep = 1.0f / 64;

// The scripts read their values from statics and PlayerPrefs, which outlive a test's engine, so
// the fixture puts them back to known values around each test.
class LabelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        Station_Distance_Count::NextStation = 0;
        Station_Distance_Count::TOTAL_Dist = 0;
        GamePlayManager::Train_Slider_Val = 0;
        // With no function set here, the script reads Route_Select_Inventory::TRAIN_INDEX instead,
        // so the 1 set below decides the engine cost shown by default.
        Calculated_TEXT_Lable::inventoryTrainIndex = nullptr;
        Route_Select_Inventory::TRAIN_INDEX = 1;
        lp::registerEngineTypes();
        lp::registerGameTypes();
    }
    void TearDown() override {
        Station_Distance_Count::NextStation = 0;
        Station_Distance_Count::TOTAL_Dist = 0;
        GamePlayManager::Train_Slider_Val = 0;
        // A test may have set a lambda that refers to its own local variable, which is gone once
        // the test body ends.
        Calculated_TEXT_Lable::inventoryTrainIndex = nullptr;
    }

    // A label object of that name carrying the script T; returns the text after one frame.
    template <class T>
    std::string shown(const std::string& objectName, const std::string& before = "unchanged") {
        // The object stays in the engine after the call, so a loop over rows gathers objects, and
        // those of earlier calls are stepped again with each new one.
        auto* o = engine.createObject(objectName);
        auto* label = o->addComponent<lp::Label>();
        // The text is set before the script runs, so a script that writes an empty string ("") can
        // be told from one that does not know the name ("unchanged").
        label->text = before;
        o->addComponent<T>();
        engine.step(kStep);
        return label->text;
    }

    lp::Engine engine;
};

struct Row {
    const char* name;
    const char* text;
};

} // namespace

TEST_F(LabelsTest, TextLabelUpdateScriptShowsTheDriveByObjectName) {
    GameManager::speedLimit_Min = 30;
    GameManager::speedLimit = 80;
    GameManager::NXT_speedLimit_Min = 10;
    GameManager::NXT_speedLimit = 120;
    GameManager::fromStationName = "Pune";
    GameManager::toStationName = "Bhusaval";
    GameManager::msgDisplay = "Signal Ahead";
    GameManager::totalTimeDisplay = "04:50";
    GameManager::totalStartion = 3;
    GameManager::totalSignal = 1;
    // Levels are stored from zero: 3 is shown as "Level - 4". In "Level 4.2" the second figure is
    // likewise one more than the NextStation of 1 set below.
    GameManager::levelNo = 3;
    GameManager::failReason = "Signal Missed";
    Station_Distance_Count::NextStation = 1;
    // The value lies exactly between two whole numbers, and the expected "63%" fixes that a half
    // is rounded up; rounding to the even neighbour would give 62.
    GamePlayManager::Train_Slider_Val = 62.5f;
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 25400);

    // The last two rows are names the script must leave alone. "speedlimittxt" differs from the
    // first row in case only, so the match has to be case-sensitive.
    const Row rows[] = {
        {"SpeedLimitTxt", "30-80"},
        {"NEXT_SpeedLimitTxt", "10-120"},
        {"fromStationName", "Pune"},
        {"TotalCoin_TXT", "25400"},
        {"toStationName", "Bhusaval"},
        {"ObservationLbl", "Signal Ahead"},
        {"totalTimeDisplay", "04:50"},
        {"totalStationDisplay", "Stop - 3"},
        {"totalSignalDisplay", "Signal - 1"},
        {"Level_From_To_Station", "Pune To Bhusaval"},
        {"Level_No_Show", "Level 4.2"},
        {"Level_No", "Level - 4"},
        {"Fail_Reason_TXT", "Signal Missed"},
        {"Exc_Percent_TXT", "63%"},
        {"NEED_Upgrade", ""},
        {"TrainName", "Duronto"},
        {"SomethingElse", "unchanged"},
        {"speedlimittxt", "unchanged"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(shown<TextLabelUpdateScript>(r.name), r.text) << r.name;
}

TEST_F(LabelsTest, TextLabelUpdateScriptEdgeCases) {
    GameManager::levelNo = 0;
    EXPECT_EQ(shown<TextLabelUpdateScript>("Level_No"), "Level - 1");
    GameManager::failReason = "Time Over";
    EXPECT_EQ(shown<TextLabelUpdateScript>("NEED_Upgrade"), "Upgrade your train & complete this level");
    // The trailing space makes this a different reason: the upgrade hint needs the exact text
    // "Time Over", and any other reason here empties the label.
    GameManager::failReason = "Time Over ";
    EXPECT_EQ(shown<TextLabelUpdateScript>("NEED_Upgrade"), "");
    GameManager::failReason.clear();
    EXPECT_EQ(shown<TextLabelUpdateScript>("Fail_Reason_TXT"), "");

    struct Train {
        int level;
        const char* name;
    };
    // The levels sit at the edges of the bands: 5 is the last Duronto, 6 and 8 bound Garib Rath, 9
    // and 11 bound Rajdhani. Just outside, at 12 and -1, the label keeps its text.
    for (const Train t :
         {Train{0, "CENTRAL LINE"}, Train{1, "WESTERN LINE 1"}, Train{2, "WESTERN LINE 2"},
          Train{5, "Duronto"}, Train{6, "Garib Rath"}, Train{8, "Garib Rath"}, Train{9, "Rajdhani"},
          Train{11, "Rajdhani"}, Train{12, "unchanged"}, Train{-1, "unchanged"}}) {
        GameManager::levelNo = t.level;
        EXPECT_EQ(shown<TextLabelUpdateScript>("TrainName"), t.name) << t.level;
    }
}

// One label is kept over two frames here, unlike in shown(), which makes a new object per call and
// so would miss a script that writes its text only once.
TEST_F(LabelsTest, TheTextFollowsItsValueEveryFrame) {
    auto* o = engine.createObject("Accuracy_TXT");
    auto* label = o->addComponent<lp::Label>();
    o->addComponent<Calculated_TEXT_Lable>();
    GameManager::accuracy = 100;
    engine.step(kStep);
    EXPECT_EQ(label->text, "100 %");
    GameManager::accuracy = 99;
    engine.step(kStep);
    EXPECT_EQ(label->text, "99 %");
}

TEST_F(LabelsTest, CalculatedTextLableShowsFiguresAndBalancesByObjectName) {
    GameManager::accuracy = 87;
    GameManager::Lvl_Acc_Earn = 4350;
    GameManager::Lvl_Horn_Earn = 400;
    GameManager::Lvl_Wiper_Earn = 200;
    GameManager::Lvl_Total_Earning = 4950;
    // The half must show as "42.5 km", while the whole number 30 further down must show without a
    // decimal part.
    Station_Distance_Count::TOTAL_Dist = 42.5f;
    PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, 3000);
    // Two labels share this count: TOTAL_SPIN_TXT puts "Free Spin - " before it and
    // Total_Spin_CLAIM_TXT shows the bare number.
    PlayerPrefs::SetInt(Keys::TOTAL_SPIN, 3);
    PlayerPrefs::SetInt(Keys::Total_Borrow_Money, 15000);
    PlayerPrefs::SetInt(Keys::REMAIN_QUEST_CLAIM, 2);
    PlayerPrefs::SetInt(Keys::M_Coachs, 4);
    PlayerPrefs::SetInt(Keys::M_Pasengers, 240);
    PlayerPrefs::SetInt(Keys::M_TicketRate, 15);
    PlayerPrefs::SetInt(Keys::M_EarnProfit, 3600);

    const Row rows[] = {
        {"Accuracy_TXT", "87 %"},
        {"Lvl_Acc_Earn_Coin", "4350"},
        {"Lvl_Horn_Earn_Coin", "400"},
        {"Lvl_Wiper_Earn_Coin", "200"},
        {"Lvl_Total_Earning", "4950"},
        {"FUEL_PRICE_TXT", "3000"},
        {"TOTAL_SPIN_TXT", "Free Spin - 3"},
        {"Total_Dist_TXT", "Distance - 42.5 km"},
        {"Total_Borrow_Coin_TXT", "15000"},
        {"Q_CLAIM_TXT", "2"},
        {"Total_Spin_CLAIM_TXT", "3"},
        {"M_Coach_Number_TXT", "4"},
        {"M_Passenger_TXT", "240"},
        {"M_Ticketrate_TXT", "15"},
        {"M_EarnProfit_TXT", "You may earn up to <color=#AAFF08>3600</color> coin with this drive"},
        {"Engine_Cost_TXT_Borrow", "0"}, // the inventory's train type 1
        {"Accuracy", "unchanged"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(shown<Calculated_TEXT_Lable>(r.name), r.text) << r.name;

    Station_Distance_Count::TOTAL_Dist = 30;
    EXPECT_EQ(shown<Calculated_TEXT_Lable>("Total_Dist_TXT"), "Distance - 30 km");
}

TEST_F(LabelsTest, EngineCostFollowsTheInventorysTrain) {
    int train = 0;
    // The lambda holds train by reference, so each assignment in the loop changes what the script
    // reads without setting the function again.
    Calculated_TEXT_Lable::inventoryTrainIndex = [&] { return train; };
    // Here the name column holds the train type as text, not an object name. Types 1 to 4 have a
    // cost, type 1 costing 0; types 0 and 5 on either side leave the label as it was.
    const Row rows[] = {{"1", "0"},     {"2", "40000"},     {"3", "55000"},
                        {"4", "75000"}, {"0", "unchanged"}, {"5", "unchanged"}};
    for (const Row& r : rows) {
        train = std::stoi(r.name);
        EXPECT_EQ(shown<Calculated_TEXT_Lable>("Engine_Cost_TXT_Borrow"), r.text) << r.name;
    }
    // In the game the inventory screen's own train type is read.
    Calculated_TEXT_Lable::inventoryTrainIndex = nullptr;
    const int before = Route_Select_Inventory::TRAIN_INDEX;
    // Type 3 gives 55000 as it did through the function, so both sources lead to the same table.
    Route_Select_Inventory::TRAIN_INDEX = 3;
    EXPECT_EQ(shown<Calculated_TEXT_Lable>("Engine_Cost_TXT_Borrow"), "55000");
    Route_Select_Inventory::TRAIN_INDEX = before;
}

// Both scripts sit on an object with no label, under a name that TextLabelUpdateScript knows. The
// frame must pass without a crash and without a label being added.
TEST_F(LabelsTest, ALabelScriptWithoutALabelDoesNothing) {
    auto* o = engine.createObject("Level_No");
    o->addComponent<TextLabelUpdateScript>();
    o->addComponent<Calculated_TEXT_Lable>();
    engine.step(kStep);
    EXPECT_EQ(o->getComponent<lp::Label>(), nullptr);
}
