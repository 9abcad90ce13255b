// The end of a drive: the earnings and the loan repayment, the failure refund, progress and
// unlocking, quest counters, stars (shown and kept), the drive settled once, the double reward,
// the level table, the rate dialog and the star list.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "drive/Complete_Dialog.h"
#include "drive/EarnStarScript.h"
#include "drive/GeneralFunctions.h"
#include "drive/LevelTable.h"
#include "drive/Station_Distance_Count.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

// One sixty-fourth of a second is a power of two, so a float holds it exactly and summed frame
// times pick up no rounding error. The rate dialog test relies on this when it turns seconds into
// a number of frames.
constexpr float kStep = 1.0f / 64;

// A driving scene at its end: the command handler with its failure and completion panels, and
// the completion panel's dialog with three stars and the double-reward button.
struct ResultScene {
    // Objects and components below are made by this engine and held as plain pointers, so they are
    // usable only while the scene lives. A test that needs a second drive builds a second
    // ResultScene.
    lp::Engine engine;
    GeneralFunctions* gf = nullptr;
    lp::GameObject* failurePanel = nullptr;
    lp::GameObject* completionPanel = nullptr;
    Complete_Dialog* dialog = nullptr;
    std::vector<lp::GameObject*> stars;
    lp::Button* doubleButton = nullptr;

    // The store, the GameManager fields, the ad counters and TOTAL_Dist are global and outlive a
    // scene, so values from an earlier case would leak into the next one without this call. It is
    // static because it has to run before a ResultScene is constructed: the constructor already
    // runs a start-up frame that reads the store.
    static void resetState() {
        PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::Ads::reset();
        Station_Distance_Count::TOTAL_Dist = 0;
        lp::registerEngineTypes();
        lp::registerGameTypes();
    }

    // The store as a drive leaves it before its end: the train, the fuel paid, a pending drive.
    static void prepareDrive(int train = 2, int fuel = 3000, int balance = 10000) {
        PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, train);
        PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, fuel);
        PlayerPrefs::SetInt(Keys::TOTAL_XP, balance);
        PlayerPrefs::SetInt(Keys::ROUTE_COMP_OR_NOT_CHK, 1);
        PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, 3);
        PlayerPrefs::SetInt(Keys::TRAIN_REPAIR, 1);
    }

    // Wires the scene by hand and then runs one frame. Whatever start-up reads from the store must
    // be saved before this point, and whatever start-up overwrites, such as GameManager::levelNo,
    // must be set after it.
    ResultScene() {
        auto* all = engine.createObject("AllScripts");
        gf = all->addComponent<GeneralFunctions>();
        failurePanel = engine.createObject("FailPanel");
        failurePanel->setActive(false);
        completionPanel = engine.createObject("CompletePanel");
        // The panel is switched off before the dialog is added and its stars and button are
        // assigned. The dialog counts stars when its panel is shown, so an active panel could
        // count before Fill_Star_Obj is filled.
        completionPanel->setActive(false);
        dialog = completionPanel->addComponent<Complete_Dialog>();
        for (int i = 0; i < 3; ++i) {
            auto* star = engine.createObject("Star" + std::to_string(i), completionPanel);
            star->setActive(false);
            stars.push_back(star);
        }
        doubleButton = engine.createObject("DoubleXP", completionPanel)->addComponent<lp::Button>();
        dialog->Fill_Star_Obj = stars;
        dialog->BT_DoubleXP = doubleButton;
        // The handler finds its panels by position: index 2 is the one shown after a failure and
        // index 3 the one shown after a completion. The null entries keep those positions, so the
        // order here must match what GeneralFunctions uses.
        gf->popupBG = {nullptr, nullptr, failurePanel, completionPanel, nullptr, nullptr};
        step(); // start-up
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.step(kStep);
    }
    // Reads each star's own active flag and not whether its parent is visible, so the count means
    // the same while the completion panel is hidden. It walks the scene's list, which stays whole
    // when a test clears an entry in the dialog's list.
    int starsShown() const {
        int n = 0;
        for (auto* s : stars)
            n += s->activeSelf() ? 1 : 0;
        return n;
    }
};

int balance() {
    return PlayerPrefs::GetInt(Keys::TOTAL_XP);
}

// Everything a drive end may write, to compare before and after a second end call.
std::vector<int> settledKeys(int train) {
    std::vector<int> v;
    for (const char* k :
         {Keys::TOTAL_XP, Keys::Total_Borrow_Money, Keys::SAVE_LAST_STOP, Keys::ROUTE_COMP_OR_NOT_CHK,
          Keys::TRAIN_REPAIR, Keys::LVL_COMPLETE, Keys::UnlockedLevel, Keys::ALL_LVL_STAR})
        v.push_back(PlayerPrefs::GetInt(k));
    for (const std::string& k : {Keys::trainQuestRouteComplete(train), Keys::trainQuestTotalDriveKM(train),
                                 Keys::trainQuestTotalCoach(train), Keys::trainQuestMinAccuracy(train),
                                 Keys::levelStars(GameManager::levelNo)})
        v.push_back(PlayerPrefs::GetInt(k));
    for (int x : {GameManager::Lvl_Acc_Earn, GameManager::Lvl_Total_Earning, GameManager::Lvl_XP})
        v.push_back(x);
    return v;
}

} // namespace

// ---- Earnings ---------------------------------------------------------------------------------------

TEST(LevelResultEarnings, FuelBackWithTheAccuracyBonusAndTheLoanRepaidFromTheBonus) {
    // The inputs come first, then the results. accEarn is the fuel plus the accuracy bonus, total
    // adds the horn and wiper earnings to it, and balanceChange is the total less what went to the
    // loan.
    struct Case {
        const char* what;
        int fuel, accuracy, horn, wiper, loan;
        int accEarn, total, balanceChange, loanAfter;
    };
    // The bonus is half the accuracy percentage of the fuel: 3000 * 90 / 200 = 1350, so accEarn is
    // 4350 and, with 400 from the horn, the total is 4750. A loan takes at most the bonus. With
    // 5000 owed, 1350 is repaid, 3650 stays owed and the balance grows by 4750 - 1350 = 3400. With
    // 1000 owed the loan is cleared and 3750 remains.
    const Case cases[] = {
        {"example, no loan", 3000, 90, 400, 0, 0, 4350, 4750, 4750, 0},
        {"loan below the bonus is cleared", 3000, 90, 400, 0, 1000, 4350, 4750, 3750, 0},
        {"loan above the bonus takes the bonus", 3000, 90, 400, 0, 5000, 4350, 4750, 3400, 3650},
        {"loan equal to the bonus", 3000, 90, 400, 0, 1350, 4350, 4750, 3400, 0},
        {"accuracy 100", 2000, 100, 0, 0, 0, 3000, 3000, 3000, 0},
        {"accuracy 59 cuts towards zero", 1000, 59, 0, 0, 0, 1295, 1295, 1295, 0},
        {"odd product cuts towards zero", 1001, 59, 0, 0, 0, 1296, 1296, 1296, 0}, // 295.295
        {"accuracy 0: fuel only", 1500, 0, 200, 400, 0, 1500, 2100, 2100, 0},
        {"no fuel paid", 0, 90, 200, 0, 0, 0, 200, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultScene::resetState();
        ResultScene::prepareDrive(2, c.fuel, 10000);
        PlayerPrefs::SetInt(Keys::Total_Borrow_Money, c.loan);
        ResultScene s;
        // The level is set after the scene is built because start-up assigns levelNo from the
        // store. Level 5 also keeps this test clear of progress and unlocking, which the first
        // levels record.
        GameManager::levelNo = 5;
        GameManager::accuracy = c.accuracy;
        GameManager::Lvl_Horn_Earn = c.horn;
        GameManager::Lvl_Wiper_Earn = c.wiper;
        s.gf->levelCompleted();
        EXPECT_EQ(GameManager::Lvl_Acc_Earn, c.accEarn);
        EXPECT_EQ(GameManager::Lvl_Total_Earning, c.total);
        EXPECT_EQ(balance() - 10000, c.balanceChange);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::Total_Borrow_Money), c.loanAfter);
        // The loan does not reduce Lvl_XP: it holds the full total, and this is the amount the
        // double reward pays later.
        EXPECT_EQ(GameManager::Lvl_XP, c.total);
    }
}

// Saved money and counters may hold anything a save can: they stop at the int limits.
TEST(LevelResultEarnings, MoneyAndCountersHoldAtTheIntLimits) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // One value, counters, seeds both the route counter and the distance counter of train 1.
    // countersAfter describes the route counter alone; the expected distance is worked out at its
    // check.
    struct Case {
        const char* what;
        int balance, fuel, loan, horn, counters;
        bool completed;
        int balanceAfter, loanAfter, countersAfter, totalEarn;
    };
    // In the first row 2147483000 + 4500 passes the largest int, so the balance stops at kMax
    // instead of wrapping to a negative number. The row with a loan of kMin counts as a loan below
    // the bonus and is cleared to 0; subtracting it adds a huge amount to 1000 + 1500, which again
    // stops at kMax. The last row is a failure, so its total is the 3000 of fuel without a bonus.
    const Case cases[] = {
        {"coins near the top", 2147483000, 3000, 0, 0, 0, true, kMax, 0, 1, 4500},
        {"fuel at the top", 0, kMax, 0, 0, 0, true, kMax, 0, 1, kMax},
        {"bonus earnings at the top", 1000, 1000, 0, kMax, 0, true, kMax, 0, 1, kMax},
        {"a loan below zero is not repaid past the top", 1000, 1000, kMin, 0, 0, true, kMax, 0, 1, 1500},
        {"counters at the top", 1000, 1000, 0, 0, kMax, true, 2500, 0, kMax, 1500},
        {"a failure's refund near the top", 2147483000, 3000, 0, 0, 0, false, kMax, 0, 0, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultScene::resetState();
        ResultScene::prepareDrive(1, c.fuel, c.balance);
        PlayerPrefs::SetInt(Keys::Total_Borrow_Money, c.loan);
        PlayerPrefs::SetInt(Keys::trainQuestRouteComplete(1), c.counters);
        PlayerPrefs::SetInt(Keys::trainQuestTotalDriveKM(1), c.counters);
        ResultScene s;
        GameManager::levelNo = 0;
        GameManager::accuracy = 100;
        GameManager::Lvl_Horn_Earn = c.horn;
        // A distance of 1 is the smallest whole step, enough to push a distance counter that
        // already stands at kMax over the limit.
        Station_Distance_Count::TOTAL_Dist = 1;
        c.completed ? s.gf->levelCompleted() : s.gf->gameOver();
        EXPECT_EQ(balance(), c.balanceAfter);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::Total_Borrow_Money), c.loanAfter);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestRouteComplete(1)), c.countersAfter);
        // Three outcomes: a full counter stays at kMax, a completion adds the distance of 1 to an
        // empty counter, and a failure leaves it at 0.
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestTotalDriveKM(1)), c.counters == kMax ? kMax
                                                                        : c.completed      ? 1
                                                                                           : 0);
        EXPECT_EQ(GameManager::Lvl_Total_Earning, c.totalEarn);
    }

    // The double reward on top of a full balance, and the reward doubled at the top.
    ResultScene::resetState();
    ResultScene::prepareDrive(1, 3000, 2147483000);
    ResultScene s;
    GameManager::accuracy = 90;
    s.gf->levelCompleted();
    // Completion has already brought the balance to kMax. Setting Lvl_XP just under the limit
    // makes the doubling overflow as well, so the single call below checks both sums. Calling
    // BT_Double_XP_Completed directly skips the video.
    GameManager::Lvl_XP = kMax - 1;
    s.dialog->BT_Double_XP_Completed();
    EXPECT_EQ(balance(), kMax);
    EXPECT_EQ(GameManager::Lvl_XP, kMax);
}

// The checks for 0 read with a fallback of -1. GetInt would otherwise give 0 for a missing key,
// and a deleted key would look the same as a key that was set to 0.
TEST(LevelResultEarnings, CompletionEndsTheDriveAndShowsTheCompletionPanel) {
    ResultScene::resetState();
    ResultScene::prepareDrive();
    ResultScene s;
    GameManager::accuracy = 70;
    s.gf->levelCompleted();
    EXPECT_TRUE(GameManager::isGameOver);
    EXPECT_TRUE(s.completionPanel->activeSelf());
    EXPECT_FALSE(s.failurePanel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP, -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK, -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TRAIN_REPAIR), 1); // only a failure needs a repair
    EXPECT_TRUE(s.gf->driveSettled());
}

// A failure pays back the fuel and the horn earnings: 1500 + 600 = 2100, so 8000 becomes 10100.
// Accuracy is set to 95 to show that it earns nothing here, and since there is no bonus, nothing
// is taken for the loan.
TEST(LevelResultFailure, RefundsTheFuelWithTheBonusesAndLeavesTheLoan) {
    ResultScene::resetState();
    ResultScene::prepareDrive(1, 1500, 8000);
    PlayerPrefs::SetInt(Keys::Total_Borrow_Money, 5000);
    ResultScene s;
    GameManager::accuracy = 95;
    GameManager::Lvl_Horn_Earn = 600;
    // The three turn flags start equal so that the checks can tell them apart afterwards: gameOver
    // clears the first right and first left turn and leaves the second right turn as it was.
    GameManager::isFirstRightTurn = GameManager::isFirstLeftTurn = GameManager::isSecondRightTurn = true;
    s.gf->gameOver();
    EXPECT_EQ(GameManager::Lvl_Acc_Earn, 1500);
    EXPECT_EQ(GameManager::Lvl_Total_Earning, 2100);
    EXPECT_EQ(balance(), 10100);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::Total_Borrow_Money), 5000);
    // Zero is the value that marks a train in need of repair. prepareDrive stored 1, and a
    // completion leaves that 1 in place.
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TRAIN_REPAIR, -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP, -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK, -1), 0);
    EXPECT_TRUE(GameManager::isGameOver);
    EXPECT_FALSE(GameManager::isFirstRightTurn);
    EXPECT_FALSE(GameManager::isFirstLeftTurn);
    EXPECT_TRUE(GameManager::isSecondRightTurn);
    EXPECT_TRUE(s.failurePanel->activeSelf());
    EXPECT_FALSE(s.completionPanel->activeSelf());
    // A failure records no progress and no quest counter.
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestRouteComplete(1)), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestMinAccuracy(1)), 0);
    // With Lvl_XP at 0, a failed drive leaves no earnings for the double reward to pay.
    EXPECT_EQ(GameManager::Lvl_XP, 0);
}

// ---- Progress, unlocking and quest counters ---------------------------------------------------------

TEST(LevelResultProgress, OnlyTheFirstLevelsRecordProgressAndUnlock) {
    // The level finished and the store before it, then the store after it. completedAfter is the
    // highest level recorded, so finishing a lower level again must not lower it.
    struct Case {
        const char* what;
        int level, completedBefore, unlockedBefore;
        int completedAfter, unlockedAfter, routeCompletions;
    };
    // In the rows for levels 0 and 1, unlockedAfter is completedAfter + 1, held at 11. Replaying
    // level 0 with level 1 recorded gives 1 + 1 = 2, so nothing is locked again; a record of 10
    // gives 11, and a record of 11 stays at 11. Level 5 changes neither value, yet its route is
    // counted for the train.
    const Case cases[] = {
        {"level 0 on a new game", 0, 0, 0, 0, 1, 1},
        {"level 1 after level 0", 1, 0, 1, 1, 2, 1},
        {"level 0 again after level 1", 0, 1, 2, 1, 2, 1},
        {"level 5 with everything unlocked (the shop's nine) still counts a route", 5, 1, 9, 1, 9, 1},
        {"level 5 on a new game counts a route, unlocks nothing", 5, 0, 0, 0, 0, 1},
        {"level 1 at the unlock limit", 1, 11, 11, 11, 11, 1},
        {"level 1 just below the limit", 1, 10, 10, 10, 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultScene::resetState();
        ResultScene::prepareDrive(3);
        PlayerPrefs::SetInt(Keys::LVL_COMPLETE, c.completedBefore);
        GameManager::setLevelUnlocked(c.unlockedBefore);
        // The level goes through the store because start-up copies it into levelNo. Saved after
        // the scene is built, it would not reach the handler.
        PlayerPrefs::SetInt(Keys::CURRENT_SELECTED_LEVEL, c.level);
        ResultScene s; // start-up takes the level from "CURRENT_SELECTED_LEVEL"
        ASSERT_EQ(GameManager::levelNo, c.level);
        GameManager::accuracy = 90;
        s.gf->levelCompleted();
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::LVL_COMPLETE), c.completedAfter);
        EXPECT_EQ(GameManager::getLevelUnlocked(), c.unlockedAfter);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestRouteComplete(3)), c.routeCompletions);
    }
}

// The distance is added as whole kilometres with the fraction dropped: 100 + 42.9 gives 142. The
// accuracy key holds the best value in spite of the "Min" in its name, so 75 does not replace 80.
TEST(LevelResultProgress, QuestCountersOfTheSelectedTrain) {
    ResultScene::resetState();
    ResultScene::prepareDrive(4);
    PlayerPrefs::SetInt(Keys::trainCoach(4), 6);
    PlayerPrefs::SetInt(Keys::trainQuestTotalDriveKM(4), 100);
    PlayerPrefs::SetInt(Keys::trainQuestMinAccuracy(4), 80);
    ResultScene s;
    Station_Distance_Count::TOTAL_Dist = 42.9f;
    GameManager::accuracy = 75; // lower than the best so far
    s.gf->levelCompleted();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestTotalDriveKM(4)), 142);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestTotalCoach(4)), 6);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestMinAccuracy(4)), 80);
    // The other trains must stay untouched, which shows that the counter's key is built from the
    // selected train.
    for (int n : {1, 2, 3})
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestTotalDriveKM(n)), 0) << n;

    ResultScene::resetState();
    ResultScene::prepareDrive(4);
    PlayerPrefs::SetInt(Keys::trainQuestMinAccuracy(4), 80);
    ResultScene again;
    GameManager::accuracy = 80; // equal counts
    again.gf->levelCompleted();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestMinAccuracy(4)), 80);
    EXPECT_TRUE(PlayerPrefs::HasKey(Keys::trainQuestMinAccuracy(4)));
}

// The money does not depend on the train type: 1000 of fuel at accuracy 100 still pays 1000 + 500
// = 1500. Only the quest counters are skipped.
TEST(LevelResultProgress, ATrainTypeOutsideOneToFourCountsNoQuest) {
    for (int train : {0, 5}) {
        SCOPED_TRACE(train);
        ResultScene::resetState();
        ResultScene::prepareDrive(train, 1000, 0);
        ResultScene s;
        Station_Distance_Count::TOTAL_Dist = 30;
        GameManager::accuracy = 100;
        s.gf->levelCompleted();
        EXPECT_EQ(balance(), 1500);
        // HasKey is used because reading the value would give 0 both for a missing key and for a
        // written zero. The range takes in 0 and 5 themselves, so a key made from the outside type
        // would be caught too.
        for (int n = 0; n <= 5; ++n) {
            EXPECT_FALSE(PlayerPrefs::HasKey(Keys::trainQuestRouteComplete(n))) << n;
            EXPECT_FALSE(PlayerPrefs::HasKey(Keys::trainQuestTotalDriveKM(n))) << n;
            EXPECT_FALSE(PlayerPrefs::HasKey(Keys::trainQuestMinAccuracy(n))) << n;
        }
    }
}

// ---- Stars ----------------------------------------------------------------------------------------

TEST(LevelResultStars, ShownByAccuracyAndKeptWhenBetter) {
    // shown is what this drive earned and storedAfter is what the level keeps, the larger of the
    // old and the new count.
    struct Case {
        int accuracy, storedBefore, shown, storedAfter;
    };
    // The accuracies sit on both sides of each threshold: up to 59 gives one star, 60 to 79 two,
    // and 80 or more three. Accuracy 60 with three stars stored shows two on the panel but keeps
    // three.
    for (const Case c : {Case{0, 0, 1, 1}, Case{59, 0, 1, 1}, Case{60, 0, 2, 2}, Case{79, 0, 2, 2},
                         Case{80, 0, 3, 3}, Case{100, 2, 3, 3}, Case{60, 3, 2, 3}, Case{79, 2, 2, 2}}) {
        SCOPED_TRACE("accuracy " + std::to_string(c.accuracy) + ", stored " + std::to_string(c.storedBefore));
        ResultScene::resetState();
        ResultScene::prepareDrive();
        PlayerPrefs::SetInt(Keys::CURRENT_SELECTED_LEVEL, 4);
        GameManager::setStarCalculate(4, c.storedBefore);
        // Level 7 gives the total a second contributor. For accuracy 80 on level 4 the total must
        // be 3 + 2 = 5; a total taken before the new stars were saved would be 2.
        GameManager::setStarCalculate(7, 2);
        ResultScene s;
        GameManager::accuracy = c.accuracy;
        s.gf->levelCompleted();
        EXPECT_EQ(s.starsShown(), c.shown);
        EXPECT_EQ(GameManager::getStarCalculate(4), c.storedAfter);
        // The total counts the stars just kept.
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::ALL_LVL_STAR), c.storedAfter + 2);
    }
}

// Showing the panel is what triggers the count, without a completed drive or a frame in between.
// Going from 85 to 65 must also hide the third star again, so the count has to clear stars as well
// as light them.
TEST(LevelResultStars, ThePanelCountsStarsEachTimeItIsShownAndSkipsWithoutStars) {
    ResultScene::resetState();
    ResultScene s;
    GameManager::accuracy = 85;
    s.completionPanel->setActive(true);
    EXPECT_EQ(s.starsShown(), 3);
    s.completionPanel->setActive(false);
    GameManager::accuracy = 65;
    s.completionPanel->setActive(true);
    EXPECT_EQ(s.starsShown(), 2);
    // One missing star makes the dialog skip the whole count. Accuracy 10 would show one star, so
    // the two still lit prove that nothing was changed.
    s.dialog->Fill_Star_Obj[0] = nullptr;
    GameManager::accuracy = 10;
    s.dialog->Star_Calculation();
    EXPECT_EQ(s.starsShown(), 2);
}

// ---- Settled once ---------------------------------------------------------------------------------

TEST(LevelResultSettleOnce, LaterEndsOfTheSameDriveChangeNothing) {
    // Both orders are needed because completion and failure share one settled state: whichever
    // comes first must block the other as well as itself.
    struct Case {
        const char* what;
        bool firstIsCompletion;
    };
    for (const Case c : {Case{"completion first", true}, Case{"failure first", false}}) {
        SCOPED_TRACE(c.what);
        ResultScene::resetState();
        ResultScene::prepareDrive(2, 3000, 10000);
        // The open loan, coaches and distance give a repeated settlement something to change.
        // After a completion, for example, the loan is 5000 - 1350 = 3650, and a second one would
        // take another 1350.
        PlayerPrefs::SetInt(Keys::Total_Borrow_Money, 5000);
        PlayerPrefs::SetInt(Keys::trainCoach(2), 4);
        ResultScene s;
        Station_Distance_Count::TOTAL_Dist = 25;
        GameManager::accuracy = 90;
        GameManager::Lvl_Horn_Earn = 400;
        if (c.firstIsCompletion)
            s.gf->levelCompleted();
        else
            s.gf->gameOver();
        const std::vector<int> after = settledKeys(2);
        const bool completionShown = s.completionPanel->activeSelf();
        const bool failureShown = s.failurePanel->activeSelf();

        // A "GameOver" zone after the end, a missed signal and a crash in the same frame...
        s.gf->gameOver();
        s.gf->levelCompleted();
        s.gf->gameOver();
        // Extra frames give work put off to a later frame the chance to run before the comparison.
        s.step(10);
        EXPECT_EQ(settledKeys(2), after);
        EXPECT_EQ(s.completionPanel->activeSelf(), completionShown);
        EXPECT_EQ(s.failurePanel->activeSelf(), failureShown);
    }
}

// The settled state belongs to the handler and not to the store. The second scene therefore starts
// unsettled while the balance carries over: the first refund gives 1000 and the second 2000, as
// the saved fuel value is still there. The repeated gameOver in the second scene adds nothing.
TEST(LevelResultSettleOnce, ANewDriveIsSettledAgain) {
    ResultScene::resetState();
    ResultScene::prepareDrive(1, 1000, 0);
    {
        ResultScene first;
        first.gf->gameOver();
    }
    EXPECT_EQ(balance(), 1000);
    {
        ResultScene second; // a new driving scene: a new handler
        EXPECT_FALSE(second.gf->driveSettled());
        second.gf->gameOver();
        second.gf->gameOver();
    }
    EXPECT_EQ(balance(), 2000);
}

// ---- Double reward --------------------------------------------------------------------------------

TEST(LevelResultDoubleReward, AWatchedVideoPaysTheDrivesEarningsOnce) {
    ResultScene::resetState();
    ResultScene::prepareDrive(2, 3000, 10000);
    ResultScene s;
    GameManager::accuracy = 90;
    GameManager::Lvl_Horn_Earn = 400;
    s.gf->levelCompleted();
    ASSERT_EQ(balance(), 14750);
    ASSERT_EQ(GameManager::Lvl_XP, 4750);

    // The outcome is chosen before the button is pressed, since pressing it requests the video.
    lp::Ads::setRewardOutcome(lp::Ads::RewardOutcome::Completes);
    s.dialog->BT_Double_XP();
    EXPECT_EQ(lp::Ads::rewardedShown(), 1);
    // Payment does not happen inside the button call. The finished video is reported through the
    // VIDEO_COMPLETE_CHECK_NEW flag, which the dialog picks up while frames run; it then pays
    // Lvl_XP, here 4750, sets the flag back to 0 and disables the button.
    s.step(2);
    EXPECT_EQ(balance(), 14750 + 4750);
    EXPECT_EQ(PlayerPrefs::GetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW), 0.0f);
    EXPECT_FALSE(s.doubleButton->interactable);
    EXPECT_TRUE(s.dialog->doubleRewardPaid());

    // A second completion, by the video flag or by the binding, pays nothing more.
    PlayerPrefs::SetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW, 1);
    s.dialog->BT_Double_XP();
    s.step(2);
    s.dialog->BT_Double_XP_Completed();
    EXPECT_EQ(balance(), 14750 + 4750);
}

// Payment needs two things together: a request from this panel and the completion flag. This test
// supplies one without the other, in both combinations, and the balance stays at 2000 + 1000 =
// 3000.
TEST(LevelResultDoubleReward, NothingIsPaidWithoutAWatchedVideoThePanelAskedFor) {
    ResultScene::resetState();
    ResultScene::prepareDrive(2, 2000, 0);
    ResultScene s;
    GameManager::accuracy = 100;
    s.gf->levelCompleted();
    ASSERT_EQ(balance(), 3000);

    // A completion flag left by some other video does not pay the double reward.
    PlayerPrefs::SetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW, 1);
    s.step(3);
    EXPECT_EQ(balance(), 3000);

    // A video that is not watched to its end pays nothing.
    PlayerPrefs::SetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW, 0);
    lp::Ads::setRewardOutcome(lp::Ads::RewardOutcome::NeverCompletes);
    s.dialog->BT_Double_XP();
    s.step(3);
    EXPECT_EQ(balance(), 3000);
    // An unwatched video leaves the button usable, so the player can try again.
    EXPECT_TRUE(s.doubleButton->interactable);
}

// ---- Level table ----------------------------------------------------------------------------------

TEST(LevelTable, TheTwelveRoutesAndTheirDetails) {
    // Expected details by level number: the position in the array below is the level, so a row
    // cannot be moved without changing what it checks.
    struct Row {
        const char *from, *to, *time;
        int stops, signals, bonuses;
    };
    const Row expected[] = {
        {"CST", "KASARA", "05:00", 10, 0, 2},       {"CHURCHGATE", "ANDHERI", "01:30", 7, 1, 5},
        {"GOREGAON", "VIRAR", "05:30", 7, 0, 7},    {"Pune", "Bhusaval", "04:50", 3, 1, 5},
        {"Bhusaval", "Howrah", "04:40", 4, 2, 8},   {"Howrah", "Pune", "05:28", 6, 3, 9},
        {"Delhi", "Ahmedabad", "05:58", 3, 1, 5},   {"Ahmedabad", "Mumbai", "05:37", 4, 2, 7},
        {"Mumbai", "Delhi", "06:26", 6, 2, 8},      {"Chennai", "Nagpur", "07:10", 3, 2, 2},
        {"Nagpur", "Nizamuddin", "05:37", 4, 1, 2}, {"Nizamuddin", "Chennai", "06:26", 6, 2, 2},
    };
    ResultScene::resetState();
    // ASSERT stops the test here if the size differs, before the loop asks for levels 0 to 11.
    ASSERT_EQ(LevelTable::rows().size(), 12u);
    ResultScene s;
    for (int level = 0; level < 12; ++level) {
        SCOPED_TRACE(level);
        const Row& r = expected[level];
        // levelSelect saves the choice and fills the GameManager details in one call, so no frame
        // is needed before the checks.
        s.gf->levelSelect(level);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::CURRENT_SELECTED_LEVEL), level);
        EXPECT_EQ(GameManager::fromStationName, r.from);
        EXPECT_EQ(GameManager::toStationName, r.to);
        EXPECT_EQ(GameManager::totalTimeDisplay, r.time);
        EXPECT_EQ(GameManager::totalStartion, r.stops);
        EXPECT_EQ(GameManager::totalSignal, r.signals);
        EXPECT_EQ(GameManager::totalHorn_Wiper, r.bonuses);
    }
    // A level without a row leaves the details as they were. The loop above ended on level 11,
    // which is why "Nizamuddin" and 6 stops are expected; these checks depend on running after it.
    for (int outside : {12, -1, 100}) {
        SCOPED_TRACE(outside);
        GameManager::levelNo = outside;
        s.gf->nextLeveldetails();
        EXPECT_EQ(GameManager::fromStationName, "Nizamuddin");
        EXPECT_EQ(GameManager::totalStartion, 6);
        EXPECT_EQ(LevelTable::find(outside), nullptr);
    }
}

// Start-up fills the details first and reads the saved level second, so right after it the station
// names belong to level 0 while levelNo is 6. Code that needs the details of the saved level has
// to call levelSelect or nextLeveldetails first.
TEST(LevelTable, StartUpFillsTheDetailsOfTheLevelInMemoryThenTakesTheSavedLevel) {
    ResultScene::resetState();
    PlayerPrefs::SetInt(Keys::CURRENT_SELECTED_LEVEL, 6);
    ResultScene s;
    EXPECT_EQ(GameManager::fromStationName, "CST"); // level 0, still in memory after a cold start
    EXPECT_EQ(GameManager::levelNo, 6);
}

// ---- Rate dialog after a completion ---------------------------------------------------------------

TEST(LevelResultRateDialog, OfferedAfterTheFirstFourCompletionsThenCountedOnTheBackKeyCounter) {
    ResultScene::resetState();
    // The store is reset once, before the loop, so the counters carry over from drive to drive
    // while each drive gets a new scene and handler, as settling requires.
    for (int drive = 1; drive <= 5; ++drive) {
        SCOPED_TRACE(drive);
        ResultScene s;
        auto* dialog = s.engine.createObject("RateDialog");
        dialog->setActive(false);
        s.gf->_ratedialog = dialog;
        s.gf->levelCompleted();
        // The dialog opens about two seconds after the completion. 1.9 * 64 is cut to 121 frames,
        // or 1.89 s, when it must still be hidden; 0.2 * 64 adds 12 more and reaches 2.08 s, when
        // it must be open.
        s.step(static_cast<int>(1.9 / kStep));
        EXPECT_FALSE(dialog->activeSelf());
        s.step(static_cast<int>(0.2 / kStep));
        EXPECT_EQ(dialog->activeSelf(), drive <= 4);
        // The count stops at 4. The fourth offer also sets RATE_CLICK to 1, and from then on a
        // completion opens nothing and raises the back key counter instead, to 1 on the fifth
        // drive.
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::CHK_RATE_OPEN_Counting), std::min(drive, 4));
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::RATE_CLICK), drive >= 4 ? 1 : 0);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::backclick, Keys::BACKCLICK_ABSENT), drive <= 4 ? 0 : 1);
    }
}

// ---- Star list ------------------------------------------------------------------------------------

TEST(EarnStarScript, EachLevelShowsItsStoredStarsAndTheSumIsCounted) {
    ResultScene::resetState();
    lp::Engine e;
    GameManager::setStarCalculate(0, 3);
    GameManager::setStarCalculate(1, 1);
    GameManager::setStarCalculate(3, 2);
    auto* list = e.createObject("LevelList");
    // The list stays hidden until the sprites and images are assigned, because showing it is what
    // makes the script fill the images.
    list->setActive(false);
    auto* script = list->addComponent<EarnStarScript>();
    // The position in this list is the number of stars, so a level with none stored, such as level
    // 2 here, gets "star0". The images below are matched to levels by position in the same way.
    script->totalStar = {"star0", "star1", "star2", "star3"};
    std::vector<lp::Image*> images;
    for (int i = 0; i < 4; ++i)
        images.push_back(e.createObject("Lvl" + std::to_string(i))->addComponent<lp::Image>());
    script->starLevel = images;
    list->setActive(true); // shown
    EXPECT_EQ(images[0]->sprite, "star3");
    EXPECT_EQ(images[1]->sprite, "star1");
    EXPECT_EQ(images[2]->sprite, "star0");
    EXPECT_EQ(images[3]->sprite, "star2");
    EXPECT_EQ(script->totalStars(), 6);
    // Changing the stored stars does not touch the list by itself; starCalculate has to be called
    // again. The sum is built anew and not added to the old one: 3 + 1 + 3 + 2 = 9, where adding
    // on would give 15.
    GameManager::setStarCalculate(2, 3);
    script->starCalculate();
    EXPECT_EQ(images[2]->sprite, "star3");
    EXPECT_EQ(script->totalStars(), 9);
}
