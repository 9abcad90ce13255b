/*
 * Describes the saved keys in two constant tables, one of fixed names and one of patterns for
 * numbered names, with each key's type, absent value and meaning. find() looks a name up among the
 * fixed ones first, then strips a pattern's prefix and suffix and checks the number left between
 * them. No saved value is read or written here, and the spans handed out point straight into the
 * tables.
 */
#include "state/Keys.h"

#include <array>
#include <charconv>

namespace Keys {
namespace {

using enum KeyKind;

// Each row gives name, kind, absent value and meaning. A name should stand here once, because
// find() returns the first match and would never reach a second row. The absent value is 0 in
// every row but that of `backclick`, so for the others a stored 0 and a missing key look alike;
// meanings have to be chosen with that in mind, as with SoundOnOff, where 0 means on.
constexpr KeyInfo kFixed[] = {
    // 1. Money and level progress
    {TOTAL_XP, Int, 0, "Coin balance in whole coins; first-run value 25000."},
    {UnlockedLevel, Int, 0, "Highest level number the player may select."},
    {LVL_COMPLETE, Int, 0, "Highest level number recorded as completed."},
    {LAST_VERSION_LEVEL_CHK, Int, 0, "100 once UnlockedLevel has been carried over into LVL_COMPLETE."},
    {ALL_LVL_STAR, Int, 0, "Sum of the star counts of the level cards."},
    {All_Route_Enable, Int, 0, "1 = the route screen shows the routes of all train types."},
    {CURRENT_SELECTED_LEVEL, Int, 0, "The level last selected."},
    // 2. Train types
    {SELECTED_TRAIN, Int, 0, "Train type of the last or next drive; first-run value 1."},
    // 3. The drive being prepared and its money
    {FIRST_TIME_INVENTORY, Int, 0, "100 once the first-run values have been written."},
    {FIRST_TIME_VALUES, Int, 0, "Read by the train shop; has no effect."},
    {TRAIN_REPAIR, Int, 0, "1 = the train is repaired."},
    {TRAIN_WASH, Int, 0, "1 = the train is washed."},
    {LAST_FUEL_VALUE, Int, 0, "Fuel price paid for the drive now started."},
    {ROUTE_COMP_OR_NOT_CHK, Int, 0, "1 = a paid drive has started and neither completed nor failed."},
    {Total_Borrow_Money, Int, 0, "Outstanding bank loan, at most 100000."},
    {M_Coachs, Int, 0, "Coaches of the drive being started."},
    {M_Pasengers, Int, 0, "Passengers of the drive: coaches x 60."},
    {M_TicketRate, Int, 0, "Ticket rate of the drive."},
    {M_EarnProfit, Int, 0, "Most the drive can earn."},
    // 4. Drive save record
    {SAVE_LAST_STOP, Int, 0, "Station index the drive resumes from; 0 = no saved drive."},
    {SAVE_LAST_Accuracy, Int, 0, "Accuracy at the save."},
    {SAVE_LAST_LVL_EXIT, Int, 0, "Level number of the saved drive."},
    {SAVE_LAST_AI_TRAIN_RUN, Int, 0, "Index of the computer-driven train that runs next."},
    {LAST_SAVE_TIMER, Int, 0, "Drive time in seconds at the last station stop."},
    {FIRST_RT, Int, 0, "1 = the first right branch has been taken in this drive."},
    {SECOND_RT, Int, 0, "1 = the second right branch has been taken."},
    {THIRD_RT, Int, 0, "1 = the third right branch has been taken."},
    {FORTH_RT, Int, 0, "1 = the fourth right branch has been taken."},
    {FIRST_LT, Int, 0, "1 = the first left branch has been taken."},
    {SECOND_LT, Int, 0, "1 = the second left branch has been taken."},
    {THIRD_LT, Int, 0, "1 = the third left branch has been taken."},
    {FORTH_LT, Int, 0, "Fourth left branch; only ever written 0."},
    // 5. In-drive flags
    {CROSSING_HORN, Int, 0, "1 = a horn-bonus window is open."},
    {WIPER_ON_BONUS, Int, 0, "1 = a wiper-bonus window is open."},
    {TURN_GEAR, Int, 0, "Turn lever: 0 straight, 1 left, 2 right."},
    // 6. Quests and ranks
    {QUEST_NOTIFY, Int, 0, "1 = a completed quest waits to be claimed."},
    {REMAIN_QUEST_CLAIM, Int, 0, "Number of completed, unclaimed quests."},
    {RANK_NUMBER, Int, 0, "Current rank index."},
    {RANK_TARGET, Int, 0, "Total quest claims ever made."},
    // 7. Rewards and timers
    {TOTAL_SPIN, Int, 0, "Free fortune-wheel spins; first-run value 3."},
    {ACCEPT_DAY, String, 0, "Weekday name of the day the last daily reward was taken."},
    {INC_VALUE, Int, 0, "Day of the seven-day reward cycle the next claim pays."},
    {TICK_VAL, Int, 0, "Days ticked on the seven-day board."},
    {FIRSTTIME_SET, Int, 0, "100 once the daily-reward cycle has been initialised."},
    {One_Time_SET, Int, 0, "1 once the free-coin timers have been initialised."},
    {FREECOIN_ENABLE_TIME, Float, 0, "Seconds left of the long wait (free spin)."},
    {FREECOIN_ENABLE_TIME_2, Float, 0, "Seconds left of the short wait (free coins)."},
    {FOUCUS_SSS, Int, 0, "1 between a quit and the first frame of the next run."},
    {EXIT_TIME, String, 0, "Closing time as a signed 64-bit integer in decimal text."},
    {WATCH_VIDEO_CALL, Float, 0, "Reward the requested video pays: 1 coins, 2 spin, 3 coins any time."},
    {VIDEO_COMPLETE_CHECK_NEW, Float, 0, "1 = a rewarded video was watched and is not yet paid."},
    // 8. Tutorials
    {First_Tutorial, Int, 0, "Opening panel of the first drive shown."},
    {First_Tutorial_START_TIME, Int, 0, "First-drive opening panel closed."},
    {First_Tutorial_BREAK, Int, 0, "First-drive hint: brake."},
    {First_Tutorial_TOUCH_SC, Int, 0, "First-drive hint: touch the screen."},
    {First_Tutorial_TURN, Int, 0, "First-drive hint: turn."},
    {First_Tutorial_TURN_NOTIFY, Int, 0, "First-drive hint: turn notice."},
    {First_Tutorial_Signal, Int, 0, "First-drive hint: signal."},
    {First_Tutorial_ACCU_BONUS, Int, 0, "First-drive hint: accuracy bonus."},
    {First_Tutorial_Rain_BONUS, Int, 0, "First-drive hint: rain bonus."},
    {First_Tutorial_Signal_Notify, Int, 0, "First-drive hint: signal notice."},
    {FirstTime_Inventory_Demo, Int, 0, "The first inventory walkthrough is finished."},
    {FirstTimeRun, Int, 0, "First-run mark."},
    // 9. Settings and hand-over flags
    {SoundOnOff, Int, 0, "0 = sound effects on, 1 = off."},
    {MusicOnOff, Int, 0, "0 = music on, 1 = off."},
    {NEXT_LVL_CLICK, Int, 0, "1 = left a drive with the next button: open the route screen."},
    {HOME_BTN_CLICK, Int, 0, "1 = left a drive with the home button: go to the home scene."},
    {Upgrade_SCR_CLICK, Int, 0, "1 = left a drive with the upgrade button: open the train shop."},
    {RATE_CLICK, Int, 0, "1 = never show the rate dialog again."},
    {CHK_RATE_OPEN_Counting, Int, 0, "Times the rate dialog has been shown."},
    {backclick, Int, BACKCLICK_ABSENT, "Counter shared by the rate dialog and the back key."},
};

// A numbered key is known to find() only if its pattern is listed here. Patterns with a common
// prefix may stand in any order, since the suffix and the number test tell them apart:
// TRAIN_2_COACH_MAX does not end the way TRAIN_n_COACH does, so that entry passes it over and
// TRAIN_n_COACH_MAX takes it.
constexpr const KeyPattern* kPatterns[] = {
    &levelNo_n_totalStar,
    &LVL_n_NeedStar,
    &LEVEL_n_FREE_ENTRY,
    &TRAIN_n_BUY,
    &TRAIN_n_SPEED,
    &TRAIN_n_BRAKE,
    &TRAIN_n_CONTROL,
    &TRAIN_n_COACH,
    &TRAIN_n_COACH_MAX,
    &TRAIN_n_SPEED_MAX,
    &TRAIN_n_BRAKE_MAX,
    &TRAIN_n_CONTROL_MAX,
    &TRAIN_n_SPEED_SLOT,
    &TRAIN_n_BRAKE_SLOT,
    &TRAIN_n_CONTROL_SLOT,
    &TRAIN_n_ACCURACY_SLOT,
    &TRAIN_n_REACHTOP,
    &TRAIN_n_Quest_Horn,
    &TRAIN_n_Quest_Total_Drive_sec,
    &TRAIN_n_Quest_RouteComplete,
    &TRAIN_n_Quest_TotalDrive_KM,
    &TRAIN_n_Quest_Min_Accuracy,
    &TRAIN_n_Quest_Total_Coach,
    &QUEST_i_ACCEPET,
};

// The number in the middle of a numbered key, if it is written in plain decimal.
std::optional<int> plainNumber(std::string_view text) {
    // Refuses a leading zero, which would give a number a second spelling: 0 passes, but 00 and 07
    // do not. Empty text is ruled out first, so text[0] can be read.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    int value = 0;
    // std::from_chars accepts no leading space or plus sign, but it does accept a minus: "-1"
    // comes out as -1 and is left to the range check in find().
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed. Text without digits, or a number too large for an int, sets `ec`;
    // "3x" parses as 3 without an error and shows only in `end` stopping before the last
    // character.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::span<const KeyInfo> fixedKeys() {
    // The table has static storage, so the span stays valid for the whole run and the caller owns
    // nothing.
    return kFixed;
}
std::span<const KeyPattern* const> patterns() {
    // The entries are addresses of existing pattern objects, so none is null and callers may
    // follow them without a check.
    return kPatterns;
}

std::optional<KeyInfo> find(std::string_view key) {
    for (const KeyInfo& info : kFixed) {
        // The match is exact, including case. A fixed name wins over a pattern that would fit it
        // too, because this loop runs first.
        if (key == info.name) return info;
    }
    for (const KeyPattern* p : kPatterns) {
        std::string_view prefix = p->prefix, suffix = p->suffix;
        // The length must exceed prefix and suffix together, which leaves at least one character
        // for the number. It also keeps the two from overlapping in a short key, where the
        // unsigned subtraction below would wrap round to a huge length.
        if (key.size() <= prefix.size() + suffix.size() || !key.starts_with(prefix) || !key.ends_with(suffix))
            continue;
        // With the prefix "TRAIN_" and the suffix "_BUY", the key TRAIN_3_BUY has 11 - 6 - 4 = 1
        // character left, the "3".
        auto n = plainNumber(key.substr(prefix.size(), key.size() - prefix.size() - suffix.size()));
        // A number outside first to last, both included, does not end the search, as a later
        // pattern may still fit. The result carries the pattern as its name, not the key asked
        // for, so a caller that needs the number must keep the key.
        if (n && *n >= p->first && *n <= p->last) return KeyInfo{p->pattern, p->kind, p->absent, p->meaning};
    }
    // Unknown names give an empty result rather than a default entry, so a misspelt key can be
    // told from a known one whose absent value is 0.
    return std::nullopt;
}

} // namespace Keys
