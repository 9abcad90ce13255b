/*
 * Runs the seven-day board from three saved values: the day that is due, the date of the last
 * claim and the tick count. Update reads them anew on each frame and sets highlight, ticks,
 * buttons and texts to match, so a claim made through the daily popup shows here too.
 * BT_RewardAccept saves a claim and pays it at once, without the popup's delay, and leaves the
 * redrawing to the next Update.
 */
#include "menus/Daily_Reward_FREE.h"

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

void show(lp::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// Asks for the object's own flag, whatever its parents do: a tick that is set under a hidden panel
// still counts as drawn.
bool shown(const lp::GameObject* o) {
    return o && o->activeSelf();
}

// An index outside the list gives null, which show and shown accept, so a short list or an odd
// saved day does no harm here.
lp::GameObject* at(const std::vector<lp::GameObject*>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : nullptr;
}

} // namespace

void Daily_Reward_FREE::Awake() {
    Current_Day = Route_Select_Inventory::today();
    Accept_Day = PlayerPrefs::GetString(Keys::ACCEPT_DAY);
    lp::log::info("Current Day :" + Current_Day);
    if (PlayerPrefs::GetInt(Keys::FIRSTTIME_SET) == 0) {
        PlayerPrefs::SetInt(Keys::INC_VALUE, 1);
        PlayerPrefs::SetInt(Keys::FIRSTTIME_SET, 100);
    }
}

// Relies on Current_Day and Increse_Val, so callers refresh both first. The date of the last claim
// comes straight from the store, and a claim just saved therefore counts at once.
bool Daily_Reward_FREE::available() const {
    return Increse_Val > 0 && Current_Day != PlayerPrefs::GetString(Keys::ACCEPT_DAY);
}

void Daily_Reward_FREE::Update() {
    Current_Day = Route_Select_Inventory::today();
    Accept_Day = PlayerPrefs::GetString(Keys::ACCEPT_DAY);
    Increse_Val = PlayerPrefs::GetInt(Keys::INC_VALUE);

    if (available()) {
        // Days count from 1 and the list from 0. The highlights are switched only when today's is
        // not up yet, so the row is not reset on each frame.
        lp::GameObject* today = at(BT_Selected_Reward, Increse_Val - 1);
        if (today && !today->activeSelf()) {
            for (lp::GameObject* h : BT_Selected_Reward)
                show(h, false);
            show(today, true);
        }
        // Must come before TICK_VAL is read below, or the old ticks would be drawn again in the
        // same frame. After a claim on day 7 the saved day is already 1, but the full row stays
        // until the next reward is due, as this branch runs only then.
        if (Increse_Val == 1) {
            // A new cycle: last cycle's ticks go.
            PlayerPrefs::SetInt(Keys::TICK_VAL, 0);
            for (lp::GameObject* t : TICK_IMG)
                show(t, false);
            for (lp::Image* bg : RWD_BOX_BG)
                if (bg) bg->color = lp::Color{1, 1, 1, 0.5f};
        }
        show(CLOSE_BT, false);
        show(RWD_TXT, false);
        show(CLIMB_BT, true);
    } else {
        for (lp::GameObject* h : BT_Selected_Reward)
            show(h, false);
        show(CLOSE_BT, true);
        show(RWD_TXT, true);
        show(CLIMB_BT, false);
    }

    const int k = PlayerPrefs::GetInt(Keys::TICK_VAL);
    // The tick of the last claimed day stands for the whole row: if it is up, the row counts as
    // drawn. With k = 3 and that tick hidden, all are cleared, then ticks 0 to 2 go up and their
    // boxes turn fully opaque, while the others stay at half.
    if (k > 0 && at(TICK_IMG, k - 1) && !shown(at(TICK_IMG, k - 1))) {
        for (lp::GameObject* t : TICK_IMG)
            show(t, false);
        for (lp::Image* bg : RWD_BOX_BG)
            if (bg) bg->color = lp::Color{1, 1, 1, 0.5f};
        for (int i = 0; i < k && i < kDays; ++i) {
            show(at(TICK_IMG, i), true);
            if (i < static_cast<int>(RWD_BOX_BG.size()) && RWD_BOX_BG[static_cast<size_t>(i)])
                RWD_BOX_BG[static_cast<size_t>(i)]->color = lp::Color::white();
        }
    }

    if (Day_TXT) Day_TXT->text = "DAY " + std::to_string(Increse_Val);
    if (Reward_Value_TXT) Reward_Value_TXT->text = std::to_string(xpRewardValue) + " FREE COIN";
    if (Increse_Val >= 1 && Increse_Val <= kDays) xpRewardValue = rewardFor(Increse_Val);
}

void Daily_Reward_FREE::BT_RewardAccept() {
    // The claim button stays up until the next frame: a second press in the same frame (a tap
    // and a key, say) must not pay the day twice.
    Current_Day = Route_Select_Inventory::today();
    Increse_Val = PlayerPrefs::GetInt(Keys::INC_VALUE);
    if (!available()) return;
    SceneCalls::sound("BT_GetReward_Sound");
    if (Increse_Val >= 1 && Increse_Val <= kDays) xpRewardValue = rewardFor(Increse_Val);
    if (Coin_Particle) Coin_Particle->play();
    // A claim on day 7 saves 1 as the next day and 7 as the tick count. Increse_Val itself keeps
    // the claimed day until the next Update, so TICK_VAL below gets the right number.
    PlayerPrefs::SetInt(Keys::INC_VALUE, Increse_Val < kDays ? Increse_Val + 1 : 1);
    PlayerPrefs::SetString(Keys::ACCEPT_DAY, Current_Day);
    PlayerPrefs::SetInt(Keys::TICK_VAL, Increse_Val);
    SavedNumbers::addInt(Keys::TOTAL_XP, xpRewardValue);
}

// ---- Scene binding ----

void Daily_Reward_FREE::bind() {
    lp::Registry::add<Daily_Reward_FREE>("Daily_Reward_FREE")
        .field("BT_Selected_Reward", &Daily_Reward_FREE::BT_Selected_Reward)
        .field("TICK_IMG", &Daily_Reward_FREE::TICK_IMG)
        .field("RWD_TXT", &Daily_Reward_FREE::RWD_TXT)
        .field("CLIMB_BT", &Daily_Reward_FREE::CLIMB_BT)
        .field("CLOSE_BT", &Daily_Reward_FREE::CLOSE_BT)
        .field("RWD_BOX_BG", &Daily_Reward_FREE::RWD_BOX_BG)
        .field("Coin_Particle", &Daily_Reward_FREE::Coin_Particle)
        .field("Day_TXT", &Daily_Reward_FREE::Day_TXT)
        .field("Reward_Value_TXT", &Daily_Reward_FREE::Reward_Value_TXT)
        .field("Increse_Val", &Daily_Reward_FREE::Increse_Val)
        .field("xpRewardValue", &Daily_Reward_FREE::xpRewardValue)
        .method("BT_RewardAccept", &Daily_Reward_FREE::BT_RewardAccept);
}
