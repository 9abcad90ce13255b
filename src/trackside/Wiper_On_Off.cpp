/*
 * Keeps the wiper's on/off state and collects the rain bonus by polling. BT_wiper flips the state
 * and starts or stops the blades; Update reads the state each frame, picks the picture and, while
 * the wiper is on, calls RainBonus. That call uses up the saved window flag, then leaves the
 * payment and the removal of the pop-up to two routines with their own delays.
 */
#include "trackside/Wiper_On_Off.h"

#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Watch.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"
#include "trackside/CoinPopup.h"

void Wiper_On_Off::Awake() {
    wiper_start = 0; // every driving scene starts with the wiper off
}

void Wiper_On_Off::Update() {
    // Done ahead of the early return below, so the pop-up also goes when the wiper is off.
    if (CoinPopup::driveOver()) hidePopup();
    if (wiper_start == 0) {
        showPicture(0);
        return;
    }
    showPicture(1);
    RainBonus();
}

void Wiper_On_Off::BT_wiper() {
    if (wiper_start != 0) {
        wiper_start = 0;
        if (Wiper1) Wiper1->stop();
        if (Wiper2) Wiper2->stop();
    } else {
        wiper_start = 1;
        if (Wiper1) Wiper1->play();
        if (Wiper2) Wiper2->play();
    }
}

void Wiper_On_Off::RainBonus() {
    if (lp::PlayerPrefs::GetInt(Keys::WIPER_ON_BONUS) != 1 || CoinPopup::driveOver()) return;
    // Cleared before the routines start, since Update comes back here next frame and would
    // otherwise pay again.
    lp::PlayerPrefs::SetInt(Keys::WIPER_ON_BONUS, 0); // one bonus per window
    CoinPopup::show(Bonus_Inc_Anim, kBonusText);
    // A hide timer left from an earlier bonus would cut the new pop-up short.
    StopCoroutine("Popup_Hide");
    StartCoroutine("Popup_Hide");
    StartCoroutine("Bonus_Plus");
}

lp::Routine Wiper_On_Off::Bonus_Plus() {
    co_await lp::WaitForSeconds(0.1);
    if (CoinPopup::driveOver()) co_return; // the drive's earnings are settled
    GameManager::Lvl_Wiper_Earn = SavedNumbers::add(GameManager::Lvl_Wiper_Earn, kBonusCoins);
}

void Wiper_On_Off::hidePopup() {
    CoinPopup::hide(Bonus_Inc_Anim, gameObject());
}

lp::Routine Wiper_On_Off::Popup_Hide() {
    co_await lp::WaitForSeconds(CoinPopup::kShowSeconds);
    CoinPopup::hide(Bonus_Inc_Anim, gameObject());
}

void Wiper_On_Off::showPicture(size_t index) {
    // An empty or short picture list leaves the current sprite in place.
    if (index >= wiper_Img.size()) return;
    if (auto* image = gameObject().getComponent<lp::Image>()) image->sprite = wiper_Img[index];
}

// ---- Scene binding ----

void Wiper_On_Off::bind() {
    lp::Registry::add<Wiper_On_Off>("Wiper_On_Off")
        .field("Wiper1", &Wiper_On_Off::Wiper1)
        .field("Wiper2", &Wiper_On_Off::Wiper2)
        .field("wiper_Img", &Wiper_On_Off::wiper_Img)
        .field("Bonus_Inc_Anim", &Wiper_On_Off::Bonus_Inc_Anim)
        .method("BT_wiper", &Wiper_On_Off::BT_wiper)
        .method("RainBonus", &Wiper_On_Off::RainBonus)
        .method("hidePopup", &Wiper_On_Off::hidePopup)
        .routine("Bonus_Plus", &Wiper_On_Off::Bonus_Plus)
        .routine("Popup_Hide", &Wiper_On_Off::Popup_Hide);
    lp::Watch::addInt("Wiper_On_Off.wiper_start", &Wiper_On_Off::wiper_start);
}
