/*
 * Turns a horn press inside an open horn window into a bonus. The press closes the window and
 * counts the horn at once, then leaves the coins and the removal of the pop-up to two timed
 * routines. Update() clears the pop-up as soon as the drive is over.
 */
#include "trackside/AccuracyPlus_HornBT.h"

#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"
#include "trackside/CoinPopup.h"

void AccuracyPlus_HornBT::Update() {
    if (CoinPopup::driveOver()) hidePopup();
}

void AccuracyPlus_HornBT::hidePopup() {
    CoinPopup::hide(Accuracy_Inc_Anim, gameObject());
}

void AccuracyPlus_HornBT::HornPress_Acuuracy() {
    if (lp::PlayerPrefs::GetInt(Keys::CROSSING_HORN) != 1 || CoinPopup::driveOver()) return;
    lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, 0); // one bonus per window

    const int train = lp::PlayerPrefs::GetInt(Keys::SELECTED_TRAIN);
    // An unset selection reads 0, which would build a key outside the family; the coins are still
    // paid.
    if (train >= 1 && train <= 4) {
        SavedNumbers::addInt(Keys::trainQuestHorn(train), 1);
    }

    // A button without its pop-up still pays; only the show is skipped.
    CoinPopup::show(Accuracy_Inc_Anim, kBonusText);
    // Restarts the hide timer: with claims at 0 s and 1 s, the first timer would otherwise remove
    // the second pop-up after half a second.
    StopCoroutine("Popup_Hide");
    StartCoroutine("Popup_Hide");
    StartCoroutine("Acuuracy_Plus");
}

lp::Routine AccuracyPlus_HornBT::Acuuracy_Plus() {
    co_await lp::WaitForSeconds(0.1);
    // The drive can end during the wait, so the check made at the press is repeated.
    if (CoinPopup::driveOver()) co_return; // the drive's earnings are settled
    GameManager::Lvl_Horn_Earn = SavedNumbers::add(GameManager::Lvl_Horn_Earn, kBonusCoins);
}

lp::Routine AccuracyPlus_HornBT::Popup_Hide() {
    co_await lp::WaitForSeconds(CoinPopup::kShowSeconds);
    CoinPopup::hide(Accuracy_Inc_Anim, gameObject());
}

// ---- Scene binding ----

void AccuracyPlus_HornBT::bind() {
    // The coroutine calls above use these names, so both spellings must change together.
    lp::Registry::add<AccuracyPlus_HornBT>("AccuracyPlus_HornBT")
        .field("Accuracy_Inc_Anim", &AccuracyPlus_HornBT::Accuracy_Inc_Anim)
        .method("HornPress_Acuuracy", &AccuracyPlus_HornBT::HornPress_Acuuracy)
        .method("hidePopup", &AccuracyPlus_HornBT::hidePopup)
        .routine("Acuuracy_Plus", &AccuracyPlus_HornBT::Acuuracy_Plus)
        .routine("Popup_Hide", &AccuracyPlus_HornBT::Popup_Hide);
}
