/*
 * Pins the names, value kinds and absent values of the keys that saved progress is stored under,
 * because a changed spelling would leave a player's old values unread. The catalogue has two
 * parts: fixedKeys() for whole names and patterns() for names built around a number. Keys::find
 * leads from a concrete name back to its entry in either part. The tests hold the catalogue
 * against hand-written lists, build each number in every pattern's range, and try names that just
 * miss. Only the last test writes a key to the store.
 */
#include "state/Keys.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/PlayerPrefs.h"
#include "state/GameManager.h"

namespace {

class KeysTest : public ::testing::Test {
  protected:
    // The last test relies on this: it reads a key that must be absent, which holds only if
    // earlier runs and tests left nothing in the store.
    void SetUp() override {
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
    }
};

// The keys existing saved progress uses, spelled as players' stores hold them.
const std::set<std::string> kSavedFixedKeys = {"TOTAL_XP",
                                               "UnlockedLevel",
                                               "LVL_COMPLETE",
                                               "LAST_VERSION_LEVEL_CHK",
                                               "ALL_LVL_STAR",
                                               "All_Route_Enable",
                                               "CURRENT_SELECTED_LEVEL",
                                               "SELECTED_TRAIN",
                                               "FIRST_TIME_INVENTORY",
                                               "FIRST_TIME_VALUES",
                                               "TRAIN_REPAIR",
                                               "TRAIN_WASH",
                                               "LAST_FUEL_VALUE",
                                               "ROUTE_COMP_OR_NOT_CHK",
                                               "Total_Borrow_Money",
                                               "M_Coachs",
                                               "M_Pasengers",
                                               "M_TicketRate",
                                               "M_EarnProfit",
                                               "SAVE_LAST_STOP",
                                               "SAVE_LAST_Accuracy",
                                               "SAVE_LAST_LVL_EXIT",
                                               "SAVE_LAST_AI_TRAIN_RUN",
                                               "LAST_SAVE_TIMER",
                                               "FIRST_RT",
                                               "SECOND_RT",
                                               "THIRD_RT",
                                               "FORTH_RT",
                                               "FIRST_LT",
                                               "SECOND_LT",
                                               "THIRD_LT",
                                               "FORTH_LT",
                                               "CROSSING_HORN",
                                               "WIPER_ON_BONUS",
                                               "TURN_GEAR",
                                               "QUEST_NOTIFY",
                                               "REMAIN_QUEST_CLAIM",
                                               "RANK_NUMBER",
                                               "RANK_TARGET",
                                               "TOTAL_SPIN",
                                               "ACCEPT_DAY",
                                               "INC_VALUE",
                                               "TICK_VAL",
                                               "FIRSTTIME_SET",
                                               "One_Time_SET",
                                               "FREECOIN_ENABLE_TIME",
                                               "FREECOIN_ENABLE_TIME_2",
                                               "FOUCUS_SSS",
                                               "EXIT_TIME",
                                               "WATCH_VIDEO_CALL",
                                               "VIDEO_COMPLETE_CHECK_NEW",
                                               "First_Tutorial",
                                               "First_Tutorial_START_TIME",
                                               "First_Tutorial_BREAK",
                                               "First_Tutorial_TOUCH_SC",
                                               "First_Tutorial_TURN",
                                               "First_Tutorial_TURN_NOTIFY",
                                               "First_Tutorial_Signal",
                                               "First_Tutorial_ACCU_BONUS",
                                               "First_Tutorial_Rain_BONUS",
                                               "First_Tutorial_Signal_Notify",
                                               "FirstTime_Inventory_Demo",
                                               "FirstTimeRun",
                                               "SoundOnOff",
                                               "MusicOnOff",
                                               "NEXT_LVL_CLICK",
                                               "HOME_BTN_CLICK",
                                               "Upgrade_SCR_CLICK",
                                               "RATE_CLICK",
                                               "CHK_RATE_OPEN_Counting",
                                               "backclick"};

TEST_F(KeysTest, CatalogueHoldsExactlyTheSavedKeys) {
    std::set<std::string> names;
    // insert reports false for a name already present. Without that check a key listed twice would
    // vanish in the set and the comparison below would still pass.
    for (const Keys::KeyInfo& k : Keys::fixedKeys())
        EXPECT_TRUE(names.insert(k.name).second) << k.name;
    // Set equality works both ways: a key dropped from the catalogue fails, and so does a new one
    // not yet added to the saved list.
    EXPECT_EQ(names, kSavedFixedKeys);
}

TEST_F(KeysTest, NumberedKeysAreSpelledAsSaved) {
    // built is what the key function returns now, saved is the literal spelling it has to match.
    struct Case {
        std::string built, saved;
    };
    // The right-hand side is typed out in full, never put together from the pattern, or a spelling
    // mistake could appear on both sides and go unseen. Odd spellings such as ACCEPET and mixed
    // case such as Quest_Horn are part of the saved names, so correcting them would lose progress.
    const Case cases[] = {
        {Keys::levelStars(3), "levelNo3totalStar"},
        {Keys::levelStars(10), "levelNo10totalStar"},
        {Keys::lvlNeedStar(0), "LVL_0_NeedStar"},
        {Keys::lvlNeedStar(9), "LVL_9_NeedStar"},
        {Keys::levelFreeEntry(11), "LEVEL_11_FREE_ENTRY"},
        {Keys::questAccept(0), "QUEST_0_ACCEPET"},
        {Keys::questAccept(50), "QUEST_50_ACCEPET"},
        {Keys::trainBuy(1), "TRAIN_1_BUY"},
        {Keys::trainSpeed(2), "TRAIN_2_SPEED"},
        {Keys::trainBrake(3), "TRAIN_3_BRAKE"},
        {Keys::trainControl(4), "TRAIN_4_CONTROL"},
        {Keys::trainCoach(2), "TRAIN_2_COACH"},
        {Keys::trainCoachMax(2), "TRAIN_2_COACH_MAX"},
        {Keys::trainSpeedMax(1), "TRAIN_1_SPEED_MAX"},
        {Keys::trainBrakeMax(1), "TRAIN_1_BRAKE_MAX"},
        {Keys::trainControlMax(1), "TRAIN_1_CONTROL_MAX"},
        {Keys::trainSpeedSlot(3), "TRAIN_3_SPEED_SLOT"},
        {Keys::trainBrakeSlot(2), "TRAIN_2_BRAKE_SLOT"},
        {Keys::trainControlSlot(3), "TRAIN_3_CONTROL_SLOT"},
        {Keys::trainAccuracySlot(4), "TRAIN_4_ACCURACY_SLOT"},
        {Keys::trainReachTop(4), "TRAIN_4_REACHTOP"},
        {Keys::trainQuestHorn(3), "TRAIN_3_Quest_Horn"},
        {Keys::trainQuestTotalDriveSec(1), "TRAIN_1_Quest_Total_Drive_sec"},
        {Keys::trainQuestRouteComplete(2), "TRAIN_2_Quest_RouteComplete"},
        {Keys::trainQuestTotalDriveKM(2), "TRAIN_2_Quest_TotalDrive_KM"},
        {Keys::trainQuestMinAccuracy(4), "TRAIN_4_Quest_Min_Accuracy"},
        {Keys::trainQuestTotalCoach(1), "TRAIN_1_Quest_Total_Coach"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.saved);
}

TEST_F(KeysTest, EveryConcreteKeyIsDistinctAndFindsItsOwnEntry) {
    // Fixed and numbered names go into the same set, so a clash between two patterns is caught,
    // and also one between a pattern and a fixed key.
    std::set<std::string> seen;
    for (const Keys::KeyInfo& k : Keys::fixedKeys()) {
        seen.insert(k.name);
        auto found = Keys::find(k.name);
        // ASSERT rather than EXPECT, because the next line dereferences the result.
        ASSERT_TRUE(found) << k.name;
        // STREQ compares the characters; plain equality on C strings would compare only the
        // pointers.
        EXPECT_STREQ(found->name, k.name);
    }
    for (const Keys::KeyPattern* p : Keys::patterns()) {
        // With first above last the loop would run zero times and the pattern would pass untested.
        ASSERT_LE(p->first, p->last) << p->pattern;
        // Both ends belong to the range, so the last number must be found as well. For the quest
        // keys that includes 50, while 51 is refused in the test after this one.
        for (int n = p->first; n <= p->last; ++n) {
            const std::string key = p->key(n);
            EXPECT_TRUE(seen.insert(key).second) << key << " is built by two entries";
            auto found = Keys::find(key);
            ASSERT_TRUE(found) << key;
            // A numbered name leads to the entry of its pattern, not to one of its own:
            // TRAIN_2_SPEED_SLOT is found under TRAIN_n_SPEED_SLOT.
            EXPECT_STREQ(found->name, p->pattern) << key;
            // The kind has to survive the lookup too, so that a caller holding only the concrete
            // name learns the right type.
            EXPECT_EQ(found->kind, p->kind) << key;
        }
    }
}

TEST_F(KeysTest, NamesOutsideTheCatalogueAreNotFound) {
    // Each name misses by one thing: a number just out of range, no number, a minus sign, other
    // letter case, another spelling or a trailing space. TRAIN_02_SPEED is the subtle one: its
    // digits read as 2, but key(2) builds TRAIN_2_SPEED, so accepting it would give one entry two
    // names.
    for (const char* name : {"", "TRAIN_5_SPEED", "TRAIN_0_SPEED", "TRAIN_02_SPEED", "TRAIN__SPEED",
                             "TRAIN_-1_SPEED", "TRAIN_2_speed", "QUEST_51_ACCEPET", "QUEST_1_ACCEPT",
                             "LVL_10_NeedStar", "levelNo12totalStar", "total_xp", "TOTAL_XP "}) {
        EXPECT_FALSE(Keys::find(name)) << '"' << name << '"';
    }
}

TEST_F(KeysTest, KindsMatchWhatTheStoreHolds) {
    // The n stands where the number goes, since numbered keys are listed here by their pattern and
    // not once per train.
    const std::set<std::string> floats = {
        "TRAIN_n_SPEED_SLOT",   "TRAIN_n_BRAKE_SLOT",     "TRAIN_n_CONTROL_SLOT", "TRAIN_n_ACCURACY_SLOT",
        "FREECOIN_ENABLE_TIME", "FREECOIN_ENABLE_TIME_2", "WATCH_VIDEO_CALL",     "VIDEO_COMPLETE_CHECK_NEW"};
    const std::set<std::string> strings = {"ACCEPT_DAY", "EXIT_TIME"};
    std::set<std::string> gotFloats, gotStrings;
    // Only floats and strings are collected, and other kinds fall through. The two comparisons at
    // the end therefore also fail when a key outside these lists turns into a float or a string.
    auto sort = [&](const char* name, Keys::KeyKind kind) {
        if (kind == Keys::KeyKind::Float) gotFloats.insert(name);
        if (kind == Keys::KeyKind::String) gotStrings.insert(name);
    };
    for (const Keys::KeyInfo& k : Keys::fixedKeys())
        sort(k.name, k.kind);
    // Patterns go through the same sorting as fixed keys, because the float list mixes both: four
    // slot patterns and four fixed names.
    for (const Keys::KeyPattern* p : Keys::patterns())
        sort(p->pattern, p->kind);
    EXPECT_EQ(gotFloats, floats);
    EXPECT_EQ(gotStrings, strings);
}

TEST_F(KeysTest, BackclickAloneReadsOneWhenAbsent) {
    for (const Keys::KeyInfo& k : Keys::fixedKeys()) {
        // absent is the value a reader should assume for a missing key. It is 1 for backclick and
        // 0 for the other fixed keys, so a new key with another default fails here until the
        // exception is written in.
        EXPECT_EQ(k.absent, std::string(k.name) == "backclick" ? 1 : 0) << k.name;
    }
    for (const Keys::KeyPattern* p : Keys::patterns())
        EXPECT_EQ(p->absent, 0) << p->pattern;

    // Nothing has been stored since SetUp, so GetInt hands back the default it is given, here the
    // catalogue's 1.
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::backclick, Keys::find(Keys::backclick)->absent), 1);
    lp::PlayerPrefs::SetInt(Keys::backclick, 0);
    // A stored 0 must win over the default, which applies only to a missing key. Treating 0 as
    // "not set" would undo the value just written.
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::backclick, Keys::BACKCLICK_ABSENT), 0);
}

} // namespace
