/*
 * Turns a press of Escape into one step back in the home scene. Update polls the key and hands
 * over to backPressed, which tries its cases from the top and returns after the first that
 * applies: daily panels, fortune wheel, bare home screen, and last an ordered list of dialogs. So
 * one press changes at most one panel. The press count and the rating flag are kept in
 * PlayerPrefs, so the turn of the rate dialog carries over to the next run. An empty panel pointer
 * counts as hidden.
 */
#include "menus/BACK_PRESSED.h"

#include "drive/SceneCalls.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"

using lp::PlayerPrefs;

namespace {

// Takes the parents into account: a dialog left active under a hidden panel is not on screen, and
// closing it would use up the press with nothing to see.
bool shown(const lp::GameObject* o) {
    return o && o->activeInHierarchy();
}

} // namespace

void BACK_PRESSED::Update() {
    if (lp::Input::getKeyDown("Escape")) backPressed();
}

void BACK_PRESSED::backPressed() {
    // The daily rewards close first (the popup lies over the board), before the home screen
    // offers to leave, and also before the first inventory walkthrough is done: the popup
    // comes up on the very first visit.
    for (lp::GameObject* panel : {DailyXP_Can, DailyReward_Can})
        if (shown(panel)) {
            panel->setActive(false);
            BT_Sound();
            return;
        }
    // Comes ahead of the home test, which does not look at the wheel: with the home panel still up
    // behind it, the press would otherwise open the exit or rate dialog and leave the wheel
    // standing.
    if (shown(FortuneWheel_Can)) {
        FortuneWheel_Can->setActive(false);
        BT_Sound();
        return;
    }
    const bool bareHome = shown(Home_Can) && !shown(Exit_Can) && !shown(Setting_Can) && !shown(Moregame_Can) &&
                          !shown(Rate_Can) && !shown(ReturnFuel_Info_Can) && !shown(DailyReward_Can);
    if (bareHome) {
        const int presses = PlayerPrefs::GetInt(Keys::backclick, Keys::BACKCLICK_ABSENT);
        // A count below 3, or a nonzero RATE_CLICK, leads to the exit dialog. From a count of 1
        // the presses run: 1 opens exit and saves 2, 2 opens exit and saves 3, 3 opens the rate
        // dialog.
        if (presses < kRateEvery || PlayerPrefs::GetInt(Keys::RATE_CLICK, 0) != 0) {
            PlayerPrefs::SetInt(Keys::backclick, SavedNumbers::add(presses, 1));
            if (Exit_Can) Exit_Can->setActive(true);
        } else {
            // Restarts at 1 and not 0, so that two exit dialogs lie between two rate dialogs; from
            // 0 there would be three.
            PlayerPrefs::SetInt(Keys::backclick, 1);
            if (Rate_Can) Rate_Can->setActive(true);
        }
        lp::log::info("backclick " + std::to_string(PlayerPrefs::GetInt(Keys::backclick, Keys::BACKCLICK_ABSENT)));
        BT_Sound();
        return;
    }
    // Until the first inventory walkthrough is finished the back key closes no dialog.
    if (PlayerPrefs::GetInt(Keys::FirstTime_Inventory_Demo) == 0) return;
    lp::GameObject* const order[] = {NotEnough_Can,          Comming_Soon_Can,        BankLimit_Over_Can,
                                     Upgrade_Can,            ReturnFuel_Info_Can,     Info_Can,
                                     Comp_Last_Route_Can,    RequireXP_Can,           RequireXP_BUY_Can,
                                     Setting_Can,            Rate_Can,                Moregame_Can,
                                     RouteInfo_Can,          Bank_info_Can1,          Bank_info_Can2,
                                     Bank_info_Can3,         Freecoin_Video_Can,      QuestClaim_Require_Can,
                                     QuestClaim_Require_Can2, InventoryCheck_Can};
    // The position in the list is the priority. With NotEnough_Can and Upgrade_Can both up, one
    // press closes NotEnough_Can and the next closes Upgrade_Can.
    for (lp::GameObject* dialog : order)
        if (shown(dialog)) {
            dialog->setActive(false);
            BT_Sound();
            return;
        }
}

void BACK_PRESSED::BT_Sound() {
    SceneCalls::sound("BT_CLICK_Sound");
}

// ---- Scene binding ----

void BACK_PRESSED::bind() {
    // A new dialog needs an entry here to be set from a scene, and a place in the order list above
    // to be closed by the back key.
    lp::Registry::add<BACK_PRESSED>("BACK_PRESSED")
        .field("Setting_Can", &BACK_PRESSED::Setting_Can)
        .field("Exit_Can", &BACK_PRESSED::Exit_Can)
        .field("Upgrade_Can", &BACK_PRESSED::Upgrade_Can)
        .field("Info_Can", &BACK_PRESSED::Info_Can)
        .field("RequireXP_Can", &BACK_PRESSED::RequireXP_Can)
        .field("RequireXP_BUY_Can", &BACK_PRESSED::RequireXP_BUY_Can)
        .field("Rate_Can", &BACK_PRESSED::Rate_Can)
        .field("Moregame_Can", &BACK_PRESSED::Moregame_Can)
        .field("Home_Can", &BACK_PRESSED::Home_Can)
        .field("RouteInfo_Can", &BACK_PRESSED::RouteInfo_Can)
        .field("NotEnough_Can", &BACK_PRESSED::NotEnough_Can)
        .field("Comming_Soon_Can", &BACK_PRESSED::Comming_Soon_Can)
        .field("DailyReward_Can", &BACK_PRESSED::DailyReward_Can)
        .field("DailyXP_Can", &BACK_PRESSED::DailyXP_Can)
        .field("Bank_info_Can1", &BACK_PRESSED::Bank_info_Can1)
        .field("Bank_info_Can2", &BACK_PRESSED::Bank_info_Can2)
        .field("Bank_info_Can3", &BACK_PRESSED::Bank_info_Can3)
        .field("Freecoin_Video_Can", &BACK_PRESSED::Freecoin_Video_Can)
        .field("QuestClaim_Require_Can", &BACK_PRESSED::QuestClaim_Require_Can)
        .field("QuestClaim_Require_Can2", &BACK_PRESSED::QuestClaim_Require_Can2)
        .field("ReturnFuel_Info_Can", &BACK_PRESSED::ReturnFuel_Info_Can)
        .field("Comp_Last_Route_Can", &BACK_PRESSED::Comp_Last_Route_Can)
        .field("InventoryCheck_Can", &BACK_PRESSED::InventoryCheck_Can)
        .field("BankLimit_Over_Can", &BACK_PRESSED::BankLimit_Over_Can)
        .field("FortuneWheel_Can", &BACK_PRESSED::FortuneWheel_Can)
        .method("backPressed", &BACK_PRESSED::backPressed)
        .method("BT_Sound", &BACK_PRESSED::BT_Sound);
}
