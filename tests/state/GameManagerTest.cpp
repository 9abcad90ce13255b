/*
 * Checks the static state of GameManager and the settings and progress it keeps in PlayerPrefs.
 * The static fields outlive a single test, so the fixture empties the store and resets them before
 * each one. capture() copies the fields into one comparable value, which is held against the
 * expected defaults twice: as taken at program start, and again after resetAll has undone a change
 * to them all. The store tests write through the setters, then read the raw key as well as the
 * getter, so a changed key spelling fails even when setter and getter still agree.
 */
#include "state/GameManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/PlayerPrefs.h"
#include "platform/Watch.h"

namespace {

// Every field of GameManager, so that start-of-game values can be compared as a whole.
struct Fields {
    // Position is the only link between a value and its field, so capture() and the expected lists
    // must keep the same order. A field added to GameManager goes unchecked until it is added to
    // both.
    std::vector<bool> flags;
    std::vector<int> numbers;
    std::vector<std::string> texts;
    // The defaulted comparison goes vector by vector and includes their lengths, so a value left
    // out on one side fails too.
    bool operator==(const Fields&) const = default;
};

Fields capture() {
    using G = GameManager;
    // The order is 12 flags, 16 numbers, 7 texts. The expected 50s at positions 2, 4 and 13,
    // counted from 0, are therefore speedLimit, totalStartion and NXT_speedLimit.
    return {{G::isGameOver, G::isGamePause, G::isTrainStop, G::isGameCompleted, G::isFirstRightTurn,
             G::isSecondRightTurn, G::isThridRightTurn, G::isFourthRightTurn, G::isFirstLeftTurn,
             G::isSecondLeftTurn, G::isThirdLeftTurn, G::isFourthLeftTurn},
            {G::speed, G::levelNo, G::speedLimit, G::speedLimit_Min, G::totalStartion, G::totalSignal,
             G::accuracy, G::Lvl_XP, G::totalHorn_Wiper, G::Lvl_Acc_Earn, G::Lvl_Horn_Earn,
             G::Lvl_Total_Earning, G::Lvl_Wiper_Earn, G::NXT_speedLimit, G::NXT_speedLimit_Min,
             G::NXT_speed_AT_KM},
            {G::newStationName, G::fromStationName, G::toStationName, G::failReason, G::msgDisplay,
             G::totalTimeDisplay, G::gameURL}};
}

// Taken while the test program starts, before any test has touched GameManager.
const Fields kAtStart = capture();

const std::string kDefaultURL = "https://store.example.invalid/store/apps/details?id=com.locopilot.game";

class GameManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
    }
};

TEST_F(GameManagerTest, StartsWithTheGameValuesAndResetAllRestoresThem) {
    // Naming the vector type picks the count-and-value constructor, giving twelve false flags;
    // bare braces would be read as a list of elements.
    const Fields expected{std::vector<bool>(12, false),
                          // speed, levelNo, speedLimit 50, speedLimit_Min, totalStartion 50, ...
                          {0, 0, 50, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0},
                          {"", "", "", "", "", "", kDefaultURL}};
    // SetUp has already called resetAll, so a capture taken now could not show what the static
    // initialisers gave. Only the copy from program start can.
    EXPECT_EQ(kAtStart, expected);

    using G = GameManager;
    G::isGameOver = G::isGamePause = G::isTrainStop = G::isGameCompleted = true;
    G::isFirstRightTurn = G::isSecondRightTurn = G::isThridRightTurn = G::isFourthRightTurn = true;
    G::isFirstLeftTurn = G::isSecondLeftTurn = G::isThirdLeftTurn = G::isFourthLeftTurn = true;
    // 7 is neither 0 nor 50, the two defaults among the numbers, so any field that resetAll
    // forgets still differs afterwards.
    G::speed = G::levelNo = G::speedLimit = G::speedLimit_Min = G::totalStartion = G::totalSignal = 7;
    G::accuracy = G::Lvl_XP = G::totalHorn_Wiper = G::Lvl_Acc_Earn = G::Lvl_Horn_Earn = 7;
    G::Lvl_Total_Earning = G::Lvl_Wiper_Earn = G::NXT_speedLimit = G::NXT_speedLimit_Min = 7;
    G::NXT_speed_AT_KM = 7;
    G::newStationName = G::fromStationName = G::toStationName = G::failReason = "x";
    G::msgDisplay = G::totalTimeDisplay = "x";
    // gameURL is moved off its default through initialise, so resetAll has to restore that as
    // well.
    G::initialise("com.other.app", "host.test");
    // Stops the test if nothing changed, since the comparison after resetAll would then prove
    // nothing.
    ASSERT_NE(capture(), expected);

    G::resetAll();
    EXPECT_EQ(capture(), expected);
}

TEST_F(GameManagerTest, EmptyStoreIsAFirstRunWithEverythingOpenAndSoundOn) {
    EXPECT_TRUE(GameManager::isFirstTimeRun());
    EXPECT_EQ(GameManager::getLevelUnlocked(), 0);
    for (int level = 0; level <= 11; ++level)
        EXPECT_EQ(GameManager::getStarCalculate(level), 0) << level;
    // With nothing stored, both settings must read as on. The store holds 1 for off, so a new
    // player needs no value written first.
    EXPECT_TRUE(GameManager::isMusicOnOff());
    EXPECT_TRUE(GameManager::isSoundOnOff());
}

TEST_F(GameManagerTest, FirstRunMarkIsWrittenOnceAndNeverOverwritten) {
    GameManager::setFirstTimeRun();
    // The second call must change nothing, but writing 1 over 1 would look the same. The value 100
    // further down is what tells the two apart.
    GameManager::setFirstTimeRun();
    EXPECT_EQ(lp::PlayerPrefs::GetInt("FirstTimeRun"), 1);
    EXPECT_FALSE(GameManager::isFirstTimeRun());

    // A mark already holding another value is left alone.
    lp::PlayerPrefs::SetInt("FirstTimeRun", 100);
    GameManager::setFirstTimeRun();
    EXPECT_EQ(lp::PlayerPrefs::GetInt("FirstTimeRun"), 100);
    // Any mark counts, not just 1: with 100 stored the game is still no longer on its first run.
    EXPECT_FALSE(GameManager::isFirstTimeRun());
}

TEST_F(GameManagerTest, StarCountsAreKeptPerLevelInPlainDecimal) {
    // Level 10 gives a two-digit key and level 3 a one-digit key, so both widths are covered.
    GameManager::setStarCalculate(10, 2);
    GameManager::setStarCalculate(3, 1);
    EXPECT_EQ(lp::PlayerPrefs::GetInt("levelNo10totalStar"), 2);
    EXPECT_EQ(lp::PlayerPrefs::GetInt("levelNo3totalStar"), 1);
    EXPECT_EQ(GameManager::getStarCalculate(10), 2);
    EXPECT_EQ(GameManager::getStarCalculate(3), 1);
    EXPECT_EQ(GameManager::getStarCalculate(1), 0); // "levelNo1..." is a different key
    // The number must not be padded with zeros, or stars saved under the plain spelling would no
    // longer be found.
    EXPECT_FALSE(lp::PlayerPrefs::HasKey("levelNo010totalStar"));
}

TEST_F(GameManagerTest, UnlockedLevelIsStoredAsWritten) {
    GameManager::setLevelUnlocked(7);
    EXPECT_EQ(lp::PlayerPrefs::GetInt("UnlockedLevel"), 7);
    // The level is kept without an offset: 7 goes in, the store holds 7, and 7 comes back.
    EXPECT_EQ(GameManager::getLevelUnlocked(), 7);
}

TEST_F(GameManagerTest, SoundAndMusicSettingsAreStoredInvertedAndIndependently) {
    // The argument is the raw stored number, where 1 means off, while the getter answers whether
    // music is on. Passing 1 as if it meant "on" would silence the music.
    GameManager::setMusicOnOff(1);
    EXPECT_EQ(lp::PlayerPrefs::GetInt("MusicOnOff"), 1);
    EXPECT_FALSE(GameManager::isMusicOnOff());
    EXPECT_TRUE(GameManager::isSoundOnOff());

    // Sound goes off while music goes back on, so the two end in opposite states. If they shared a
    // key, the later write of 0 would turn sound on again and the checks below would fail.
    GameManager::setSoundOnOff(1);
    GameManager::setMusicOnOff(0);
    EXPECT_EQ(lp::PlayerPrefs::GetInt("SoundOnOff"), 1);
    EXPECT_FALSE(GameManager::isSoundOnOff());
    EXPECT_TRUE(GameManager::isMusicOnOff());
}

TEST_F(GameManagerTest, ProductPageCarriesThePackageIdentifier) {
    EXPECT_EQ(GameManager::gameURL, kDefaultURL);
    GameManager::initialise("com.other.app", "host.test");
    EXPECT_EQ(GameManager::gameURL, "https://host.test/store/apps/details?id=com.other.app");
    // Leaving out the host brings back the default one; the host given in the call before must not
    // linger.
    GameManager::initialise("com.other.app");
    EXPECT_EQ(GameManager::gameURL, "https://store.example.invalid/store/apps/details?id=com.other.app");
    // A value that would break the address is encoded, not pasted in.
    GameManager::initialise("a&b c", "host.test");
    // The ampersand becomes %26 and the space %20. Pasted in raw, the ampersand would end the id
    // value after "a" and begin another parameter.
    EXPECT_EQ(GameManager::gameURL, "https://host.test/store/apps/details?id=a%26b%20c");
}

TEST_F(GameManagerTest, EveryFieldIsWatchedUnderItsOwnName) {
    GameManager::registerWatches();
    // Written out by hand, in the order capture() uses, so that a field renamed in its
    // registration is noticed. A new field needs a line here too.
    const char* names[] = {"isGameOver",
                           "isGamePause",
                           "isTrainStop",
                           "isGameCompleted",
                           "isFirstRightTurn",
                           "isSecondRightTurn",
                           "isThridRightTurn",
                           "isFourthRightTurn",
                           "isFirstLeftTurn",
                           "isSecondLeftTurn",
                           "isThirdLeftTurn",
                           "isFourthLeftTurn",
                           "speed",
                           "levelNo",
                           "speedLimit",
                           "speedLimit_Min",
                           "totalStartion",
                           "totalSignal",
                           "accuracy",
                           "Lvl_XP",
                           "totalHorn_Wiper",
                           "Lvl_Acc_Earn",
                           "Lvl_Horn_Earn",
                           "Lvl_Total_Earning",
                           "Lvl_Wiper_Earn",
                           "NXT_speedLimit",
                           "NXT_speedLimit_Min",
                           "NXT_speed_AT_KM",
                           "newStationName",
                           "fromStationName",
                           "toStationName",
                           "failReason",
                           "msgDisplay",
                           "totalTimeDisplay",
                           "gameURL"};
    for (const char* name : names) {
        // EXPECT lets the loop go on after a miss, so one run reports each name that is not
        // registered.
        EXPECT_NE(lp::Watch::find(std::string("GameManager.") + name), nullptr) << name;
    }

    // A watch reads the live value, not a copy taken at registration.
    GameManager::speed = 42;
    GameManager::isThridRightTurn = true;
    GameManager::failReason = "Train Crash";
    // One number, one flag and one text are read, each assigned after registerWatches, so a value
    // copied at registration would show the reset state instead of 42.
    EXPECT_EQ((*lp::Watch::find("GameManager.speed"))(), 42);
    EXPECT_EQ((*lp::Watch::find("GameManager.isThridRightTurn"))(), true);
    EXPECT_EQ((*lp::Watch::find("GameManager.failReason"))(), "Train Crash");
}

} // namespace
