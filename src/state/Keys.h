#pragma once
// Every key the game keeps in the preference store, in one place.
//
// Scripts never spell a key by hand: a fixed key is the constant of the same name
// (Keys::TOTAL_XP is "TOTAL_XP", Keys::backclick is "backclick"), and a key built from a
// number comes from its function (Keys::trainSpeed(2) is "TRAIN_2_SPEED"). The spelling of
// every key is the one the saved progress of existing players uses, odd spellings included
// ("QUEST_i_ACCEPET", "FORTH_RT", "M_Pasengers", "FOUCUS_SSS"): changing one would lose
// that progress.
//
// The same file also holds the catalogue (kind, value read when absent, meaning) that the
// content validator and the tests walk: fixedKeys() for the plain keys, patterns() for the
// numbered ones.
//
// Storage conventions: flags are ints with 0 meaning no; yes is 1, or 100 for one-time hints
// and first-run markers. "SoundOnOff" and "MusicOnOff" are inverted: 0 means on. Every key
// has exactly one kind; a key is never written as one kind and read as another.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Keys {

enum class KeyKind { Int, Float, String };

// One plain key of the catalogue. `absent` is what a read returns when the key was never
// written (ints and floats; a string reads "" when absent). Only "backclick" reads 1.
struct KeyInfo {
    const char* name;
    KeyKind kind;
    int absent;
    const char* meaning;
};

// A family of keys built from a number: prefix, the number in plain decimal (no leading
// zeros), suffix. `first`..`last` is the range of numbers the game uses.
struct KeyPattern {
    const char* pattern; // how the family is written in notes, e.g. "TRAIN_n_SPEED"
    const char* prefix;
    const char* suffix;
    int first;
    int last;
    KeyKind kind;
    int absent;
    const char* meaning;

    std::string key(int n) const { return prefix + std::to_string(n) + suffix; }
};

// ---- 1. Money and level progress -------------------------------------------------------------
inline constexpr const char* TOTAL_XP = "TOTAL_XP";
inline constexpr const char* UnlockedLevel = "UnlockedLevel";
inline constexpr const char* LVL_COMPLETE = "LVL_COMPLETE";
inline constexpr const char* LAST_VERSION_LEVEL_CHK = "LAST_VERSION_LEVEL_CHK";
inline constexpr const char* ALL_LVL_STAR = "ALL_LVL_STAR";
inline constexpr const char* All_Route_Enable = "All_Route_Enable";
inline constexpr const char* CURRENT_SELECTED_LEVEL = "CURRENT_SELECTED_LEVEL";

// ---- 2. Train types ----------------------------------------------------------------------------
inline constexpr const char* SELECTED_TRAIN = "SELECTED_TRAIN";

// ---- 3. The drive being prepared and its money ------------------------------------------------
inline constexpr const char* FIRST_TIME_INVENTORY = "FIRST_TIME_INVENTORY";
inline constexpr const char* FIRST_TIME_VALUES = "FIRST_TIME_VALUES";
inline constexpr const char* TRAIN_REPAIR = "TRAIN_REPAIR";
inline constexpr const char* TRAIN_WASH = "TRAIN_WASH";
inline constexpr const char* LAST_FUEL_VALUE = "LAST_FUEL_VALUE";
inline constexpr const char* ROUTE_COMP_OR_NOT_CHK = "ROUTE_COMP_OR_NOT_CHK";
inline constexpr const char* Total_Borrow_Money = "Total_Borrow_Money";
inline constexpr const char* M_Coachs = "M_Coachs";
inline constexpr const char* M_Pasengers = "M_Pasengers";
inline constexpr const char* M_TicketRate = "M_TicketRate";
inline constexpr const char* M_EarnProfit = "M_EarnProfit";

// ---- 4. Drive save record ---------------------------------------------------------------------
inline constexpr const char* SAVE_LAST_STOP = "SAVE_LAST_STOP";
inline constexpr const char* SAVE_LAST_Accuracy = "SAVE_LAST_Accuracy";
inline constexpr const char* SAVE_LAST_LVL_EXIT = "SAVE_LAST_LVL_EXIT";
inline constexpr const char* SAVE_LAST_AI_TRAIN_RUN = "SAVE_LAST_AI_TRAIN_RUN";
inline constexpr const char* LAST_SAVE_TIMER = "LAST_SAVE_TIMER";
inline constexpr const char* FIRST_RT = "FIRST_RT";
inline constexpr const char* SECOND_RT = "SECOND_RT";
inline constexpr const char* THIRD_RT = "THIRD_RT";
inline constexpr const char* FORTH_RT = "FORTH_RT";
inline constexpr const char* FIRST_LT = "FIRST_LT";
inline constexpr const char* SECOND_LT = "SECOND_LT";
inline constexpr const char* THIRD_LT = "THIRD_LT";
inline constexpr const char* FORTH_LT = "FORTH_LT"; // only ever written 0

// ---- 5. In-drive flags --------------------------------------------------------------------------
inline constexpr const char* CROSSING_HORN = "CROSSING_HORN";
inline constexpr const char* WIPER_ON_BONUS = "WIPER_ON_BONUS";
inline constexpr const char* TURN_GEAR = "TURN_GEAR";

// ---- 6. Quests and ranks ------------------------------------------------------------------------
inline constexpr const char* QUEST_NOTIFY = "QUEST_NOTIFY";
inline constexpr const char* REMAIN_QUEST_CLAIM = "REMAIN_QUEST_CLAIM";
inline constexpr const char* RANK_NUMBER = "RANK_NUMBER";
inline constexpr const char* RANK_TARGET = "RANK_TARGET";

// ---- 7. Rewards and timers ----------------------------------------------------------------------
inline constexpr const char* TOTAL_SPIN = "TOTAL_SPIN";
inline constexpr const char* ACCEPT_DAY = "ACCEPT_DAY";
inline constexpr const char* INC_VALUE = "INC_VALUE";
inline constexpr const char* TICK_VAL = "TICK_VAL";
inline constexpr const char* FIRSTTIME_SET = "FIRSTTIME_SET";
inline constexpr const char* One_Time_SET = "One_Time_SET";
inline constexpr const char* FREECOIN_ENABLE_TIME = "FREECOIN_ENABLE_TIME";
inline constexpr const char* FREECOIN_ENABLE_TIME_2 = "FREECOIN_ENABLE_TIME_2";
inline constexpr const char* FOUCUS_SSS = "FOUCUS_SSS";
inline constexpr const char* EXIT_TIME = "EXIT_TIME";
inline constexpr const char* WATCH_VIDEO_CALL = "WATCH_VIDEO_CALL";
inline constexpr const char* VIDEO_COMPLETE_CHECK_NEW = "VIDEO_COMPLETE_CHECK_NEW";

// ---- 8. Tutorials (each written 100 once its step has been shown) -------------------------------
inline constexpr const char* First_Tutorial = "First_Tutorial";
inline constexpr const char* First_Tutorial_START_TIME = "First_Tutorial_START_TIME";
inline constexpr const char* First_Tutorial_BREAK = "First_Tutorial_BREAK";
inline constexpr const char* First_Tutorial_TOUCH_SC = "First_Tutorial_TOUCH_SC";
inline constexpr const char* First_Tutorial_TURN = "First_Tutorial_TURN";
inline constexpr const char* First_Tutorial_TURN_NOTIFY = "First_Tutorial_TURN_NOTIFY";
inline constexpr const char* First_Tutorial_Signal = "First_Tutorial_Signal";
inline constexpr const char* First_Tutorial_ACCU_BONUS = "First_Tutorial_ACCU_BONUS";
inline constexpr const char* First_Tutorial_Rain_BONUS = "First_Tutorial_Rain_BONUS";
inline constexpr const char* First_Tutorial_Signal_Notify = "First_Tutorial_Signal_Notify";
inline constexpr const char* FirstTime_Inventory_Demo = "FirstTime_Inventory_Demo";
inline constexpr const char* FirstTimeRun = "FirstTimeRun";

// ---- 9. Settings and hand-over flags ------------------------------------------------------------
inline constexpr const char* SoundOnOff = "SoundOnOff"; // 0 = on
inline constexpr const char* MusicOnOff = "MusicOnOff"; // 0 = on
inline constexpr const char* NEXT_LVL_CLICK = "NEXT_LVL_CLICK";
inline constexpr const char* HOME_BTN_CLICK = "HOME_BTN_CLICK";
inline constexpr const char* Upgrade_SCR_CLICK = "Upgrade_SCR_CLICK";
inline constexpr const char* RATE_CLICK = "RATE_CLICK";
inline constexpr const char* CHK_RATE_OPEN_Counting = "CHK_RATE_OPEN_Counting";
inline constexpr const char* backclick =
    "backclick"; // reads 1 when absent: GetInt(backclick, BACKCLICK_ABSENT)
inline constexpr int BACKCLICK_ABSENT = 1;

// ---- Numbered key families ----------------------------------------------------------------------
// Train types are 1 to 4, level numbers 0 to 11, level cards 0 to 9, quests 0 to 50.
inline constexpr int kFirstTrain = 1, kLastTrain = 4;
inline constexpr int kFirstLevel = 0, kLastLevel = 11;
inline constexpr int kFirstLevelCard = 0, kLastLevelCard = 9;
inline constexpr int kFirstQuest = 0, kLastQuest = 50;

#define LP_TRAIN_KEY(NAME, SUFFIX, KIND, MEANING)                                                            \
    inline constexpr KeyPattern NAME{#NAME, "TRAIN_", SUFFIX, kFirstTrain, kLastTrain, KIND, 0, MEANING};

// 1. Money and level progress
inline constexpr KeyPattern levelNo_n_totalStar{
    "levelNo n totalStar",       "levelNo", "totalStar", kFirstLevel, kLastLevel, KeyKind::Int, 0,
    "Stars (0 to 3) of level n."};
inline constexpr KeyPattern LVL_n_NeedStar{
    "LVL_n_NeedStar", "LVL_",       "_NeedStar", kFirstLevelCard,
    kLastLevelCard,   KeyKind::Int, 0,           "Stars level card n asks for."};
inline constexpr KeyPattern LEVEL_n_FREE_ENTRY{"LEVEL_n_FREE_ENTRY",
                                               "LEVEL_",
                                               "_FREE_ENTRY",
                                               kFirstLevel,
                                               kLastLevel,
                                               KeyKind::Int,
                                               0,
                                               "1 once the entry fee of level n has been paid."};
// 2. Train types
LP_TRAIN_KEY(TRAIN_n_BUY, "_BUY", KeyKind::Int, "1 = train type n is owned.")
LP_TRAIN_KEY(TRAIN_n_SPEED, "_SPEED", KeyKind::Int, "Top speed rating: the speed lever's maximum, 1 to 1000.")
LP_TRAIN_KEY(TRAIN_n_BRAKE, "_BRAKE", KeyKind::Int,
             "Brake rating: speed taken off per brake step, 1 to 1000.")
LP_TRAIN_KEY(TRAIN_n_CONTROL, "_CONTROL", KeyKind::Int, "Control rating: speed steps per second, 1 to 1000.")
LP_TRAIN_KEY(TRAIN_n_COACH, "_COACH", KeyKind::Int, "Coaches in the train.")
LP_TRAIN_KEY(TRAIN_n_COACH_MAX, "_COACH_MAX", KeyKind::Int, "Coach limit.")
LP_TRAIN_KEY(TRAIN_n_SPEED_MAX, "_SPEED_MAX", KeyKind::Int, "Upgrade limit of the speed rating.")
LP_TRAIN_KEY(TRAIN_n_BRAKE_MAX, "_BRAKE_MAX", KeyKind::Int, "Upgrade limit of the brake rating.")
LP_TRAIN_KEY(TRAIN_n_CONTROL_MAX, "_CONTROL_MAX", KeyKind::Int, "Upgrade limit of the control rating.")
LP_TRAIN_KEY(TRAIN_n_SPEED_SLOT, "_SPEED_SLOT", KeyKind::Float, "Speed upgrades taken, 0 to 6.")
LP_TRAIN_KEY(TRAIN_n_BRAKE_SLOT, "_BRAKE_SLOT", KeyKind::Float, "Brake upgrades taken, 0 to 6.")
LP_TRAIN_KEY(TRAIN_n_CONTROL_SLOT, "_CONTROL_SLOT", KeyKind::Float, "Control upgrades taken, 0 to 6.")
LP_TRAIN_KEY(TRAIN_n_ACCURACY_SLOT, "_ACCURACY_SLOT", KeyKind::Float, "Fill of the fourth upgrade bar.")
LP_TRAIN_KEY(TRAIN_n_REACHTOP, "_REACHTOP", KeyKind::Int, "Seconds to top speed shown on the train card.")
// 6. Quests and ranks
LP_TRAIN_KEY(TRAIN_n_Quest_Horn, "_Quest_Horn", KeyKind::Int, "Horn bonuses earned with type n.")
LP_TRAIN_KEY(TRAIN_n_Quest_Total_Drive_sec, "_Quest_Total_Drive_sec", KeyKind::Int,
             "Seconds driven with type n.")
LP_TRAIN_KEY(TRAIN_n_Quest_RouteComplete, "_Quest_RouteComplete", KeyKind::Int,
             "Routes completed with type n.")
LP_TRAIN_KEY(TRAIN_n_Quest_TotalDrive_KM, "_Quest_TotalDrive_KM", KeyKind::Int,
             "Kilometres driven with type n.")
LP_TRAIN_KEY(TRAIN_n_Quest_Min_Accuracy, "_Quest_Min_Accuracy", KeyKind::Int,
             "Best accuracy of a completed drive with type n.")
LP_TRAIN_KEY(TRAIN_n_Quest_Total_Coach, "_Quest_Total_Coach", KeyKind::Int,
             "Coaches of the last completed drive with type n.")
inline constexpr KeyPattern QUEST_i_ACCEPET{
    "QUEST_i_ACCEPET", "QUEST_",     "_ACCEPET", kFirstQuest,
    kLastQuest,        KeyKind::Int, 0,          "1 = quest i has been claimed."};

#undef LP_TRAIN_KEY

// ---- Building numbered keys ---------------------------------------------------------------------
// n is the train type, level number, level card or quest index, written in plain decimal.
inline std::string levelStars(int levelNo) {
    return levelNo_n_totalStar.key(levelNo);
} // levelNo3totalStar
inline std::string lvlNeedStar(int card) {
    return LVL_n_NeedStar.key(card);
}
inline std::string levelFreeEntry(int levelNo) {
    return LEVEL_n_FREE_ENTRY.key(levelNo);
}
inline std::string questAccept(int quest) {
    return QUEST_i_ACCEPET.key(quest);
} // QUEST_i_ACCEPET

inline std::string trainBuy(int n) {
    return TRAIN_n_BUY.key(n);
}
inline std::string trainSpeed(int n) {
    return TRAIN_n_SPEED.key(n);
}
inline std::string trainBrake(int n) {
    return TRAIN_n_BRAKE.key(n);
}
inline std::string trainControl(int n) {
    return TRAIN_n_CONTROL.key(n);
}
inline std::string trainCoach(int n) {
    return TRAIN_n_COACH.key(n);
}
inline std::string trainCoachMax(int n) {
    return TRAIN_n_COACH_MAX.key(n);
}
inline std::string trainSpeedMax(int n) {
    return TRAIN_n_SPEED_MAX.key(n);
}
inline std::string trainBrakeMax(int n) {
    return TRAIN_n_BRAKE_MAX.key(n);
}
inline std::string trainControlMax(int n) {
    return TRAIN_n_CONTROL_MAX.key(n);
}
inline std::string trainSpeedSlot(int n) {
    return TRAIN_n_SPEED_SLOT.key(n);
}
inline std::string trainBrakeSlot(int n) {
    return TRAIN_n_BRAKE_SLOT.key(n);
}
inline std::string trainControlSlot(int n) {
    return TRAIN_n_CONTROL_SLOT.key(n);
}
inline std::string trainAccuracySlot(int n) {
    return TRAIN_n_ACCURACY_SLOT.key(n);
}
inline std::string trainReachTop(int n) {
    return TRAIN_n_REACHTOP.key(n);
}

inline std::string trainQuestHorn(int n) {
    return TRAIN_n_Quest_Horn.key(n);
}
inline std::string trainQuestTotalDriveSec(int n) {
    return TRAIN_n_Quest_Total_Drive_sec.key(n);
}
inline std::string trainQuestRouteComplete(int n) {
    return TRAIN_n_Quest_RouteComplete.key(n);
}
inline std::string trainQuestTotalDriveKM(int n) {
    return TRAIN_n_Quest_TotalDrive_KM.key(n);
}
inline std::string trainQuestMinAccuracy(int n) {
    return TRAIN_n_Quest_Min_Accuracy.key(n);
}
inline std::string trainQuestTotalCoach(int n) {
    return TRAIN_n_Quest_Total_Coach.key(n);
}

// ---- The catalogue ------------------------------------------------------------------------------
std::span<const KeyInfo> fixedKeys();
std::span<const KeyPattern* const> patterns();

// The catalogue entry of a concrete key: a plain key, or a member of a numbered family within
// its range (for "TRAIN_2_SPEED" the entry is named "TRAIN_n_SPEED"). Nothing for unknown names.
std::optional<KeyInfo> find(std::string_view key);

} // namespace Keys
