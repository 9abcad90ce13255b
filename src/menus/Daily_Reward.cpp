/*
 * Pays the daily reward from the popup in two steps. BT_RewardAccept books the claim at once: it
 * moves the saved day on, stores today's date and adds the coins to pending_. payLater then moves
 * them to the saved balance through payPending, and the disable, destroy and quit handlers call
 * the same method so that a booked claim is not lost. Day, date and tick count are saved under the
 * keys that the seven-day board uses too, so a claim in one place counts in the other.
 */
#include "menus/Daily_Reward.h"

#include "drive/SceneCalls.h"
#include "menus/Route_Select_Inventory.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"

using lp::PlayerPrefs;

namespace {
constexpr const char* kPayRoutine = "payLater";
constexpr int kDays = 7;
} // namespace

void Daily_Reward::Awake() {
    Current_Day = Route_Select_Inventory::today();
    Accept_Day = PlayerPrefs::GetString(Keys::ACCEPT_DAY);
    lp::log::info("Current Day :" + Current_Day);
    // The board's Awake has the same step. The shared flag makes it take effect once, whichever of
    // the two runs first, so the cycle is not set back to day 1 later.
    if (PlayerPrefs::GetInt(Keys::FIRSTTIME_SET) == 0) {
        PlayerPrefs::SetInt(Keys::INC_VALUE, 1);
        PlayerPrefs::SetInt(Keys::FIRSTTIME_SET, 100);
    }
    if (DailyXP_Canvas) DailyXP_Canvas->setActive(Increse_Val > 0 && Current_Day != Accept_Day);
    Increse_Val = PlayerPrefs::GetInt(Keys::INC_VALUE);
    if (Increse_Val >= 1 && Increse_Val <= kDays) xpRewardValue = rewardFor(Increse_Val);
}

void Daily_Reward::Update() {
    Current_Day = Route_Select_Inventory::today();
    Accept_Day = PlayerPrefs::GetString(Keys::ACCEPT_DAY);
    Increse_Val = PlayerPrefs::GetInt(Keys::INC_VALUE);
    // xpRewardValue is not worked out anew here, so after a claim the labels keep showing the sum
    // just claimed although the saved day has moved on.
    const std::string plus = "+" + std::to_string(xpRewardValue);
    if (XP_REWARD_TXT) XP_REWARD_TXT->text = plus;
    if (Get_REWARD_Anim_TXT) Get_REWARD_Anim_TXT->text = plus;
    if (Notice_Badge) {
        const bool due = Increse_Val > 0 && Current_Day != Accept_Day;
        if (Notice_Badge->activeSelf() != due) Notice_Badge->setActive(due);
    }
}

void Daily_Reward::BT_RewardAccept() {
    Current_Day = Route_Select_Inventory::today();
    Increse_Val = PlayerPrefs::GetInt(Keys::INC_VALUE);
    // Taken today already (on the board, or by a second press before the popup closed):
    // the popup just closes.
    if (Increse_Val <= 0 || Current_Day == PlayerPrefs::GetString(Keys::ACCEPT_DAY)) {
        if (DailyXP_Canvas) DailyXP_Canvas->setActive(false);
        return;
    }
    SceneCalls::sound("BT_GetReward_Sound");
    if (Increse_Val >= 1 && Increse_Val <= kDays) xpRewardValue = rewardFor(Increse_Val);
    // Added and not assigned, so coins still waiting from an earlier claim are kept. The sum is
    // formed in 64 bits and then clamped, so it cannot overflow an int.
    pending_ = SavedNumbers::clampToInt(static_cast<int64_t>(pending_) + xpRewardValue);
    StartCoroutine(payLater(), kPayRoutine);
    if (Get_REWARD_Anim) {
        // The effect's object is up only while it plays.
        Get_REWARD_Anim->gameObject().setActive(true);
        Get_REWARD_Anim->play();
        StartCoroutine(hideEffect(), "hideEffect");
    }
    // A claim on day 3 books 250 * 3 + 250 = 1000 coins, saves day 4 as the next and 3 as the tick
    // count. After day 7 the cycle starts again at 1.
    PlayerPrefs::SetInt(Keys::INC_VALUE, Increse_Val < kDays ? Increse_Val + 1 : 1);
    PlayerPrefs::SetString(Keys::ACCEPT_DAY, Current_Day);
    PlayerPrefs::SetInt(Keys::TICK_VAL, Increse_Val);
    if (DailyXP_Canvas) DailyXP_Canvas->setActive(false);
}

lp::Routine Daily_Reward::hideEffect() {
    co_await lp::WaitForSeconds(kEffectLength);
    if (Get_REWARD_Anim) Get_REWARD_Anim->gameObject().setActive(false);
}

lp::Routine Daily_Reward::payLater() {
    co_await lp::WaitForSeconds(kPayDelay);
    payPending();
}

void Daily_Reward::payPending() {
    if (pending_ <= 0) return;
    const int coins = pending_;
    // Emptied before the payment, so whichever caller comes first pays and the later ones find
    // nothing to do. With no saved balance, 500 coins make 1000 + 500 = 1500.
    pending_ = 0;
    const int balance = PlayerPrefs::GetInt(Keys::TOTAL_XP, kAbsentBalance);
    PlayerPrefs::SetInt(Keys::TOTAL_XP, SavedNumbers::clampToInt(static_cast<int64_t>(balance) + coins));
}

void Daily_Reward::OnDisable() {
    payPending(); // its routine stops with the object
}

void Daily_Reward::OnDestroy() {
    payPending();
}

void Daily_Reward::OnApplicationQuit() {
    payPending();
}

// ---- Scene binding ----

void Daily_Reward::bind() {
    lp::Registry::add<Daily_Reward>("Daily_Reward")
        .field("XP_REWARD_TXT", &Daily_Reward::XP_REWARD_TXT)
        .field("Get_REWARD_Anim_TXT", &Daily_Reward::Get_REWARD_Anim_TXT)
        .field("Get_REWARD_Anim", &Daily_Reward::Get_REWARD_Anim)
        .field("DailyXP_Canvas", &Daily_Reward::DailyXP_Canvas)
        .field("Notice_Badge", &Daily_Reward::Notice_Badge)
        .field("Increse_Val", &Daily_Reward::Increse_Val)
        .field("xpRewardValue", &Daily_Reward::xpRewardValue)
        .method("BT_RewardAccept", &Daily_Reward::BT_RewardAccept);
}
