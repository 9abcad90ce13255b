/*
 * Shows one to three stars for the level's accuracy and pays extra XP for a rewarded video. The
 * button only records a request and starts the video; Update then polls a saved flag each frame
 * and pays once it reads 1. A paid mark on the panel keeps a second click or call from paying
 * again.
 */
#include "drive/Complete_Dialog.h"

#include "drive/SceneCalls.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"

using lp::PlayerPrefs;

// Both bounds are inclusive: 80 gives three stars, 79 gives two, 59 gives one. The result is never
// zero.
int Complete_Dialog::starsForAccuracy(int accuracy) {
    if (accuracy >= 80) return 3;
    if (accuracy >= 60) return 2;
    return 1;
}

void Complete_Dialog::OnEnable() {
    Star_Calculation();
}

void Complete_Dialog::Update() {
    // The flag is ignored until this panel has asked for a video itself.
    if (!videoRequested_ || paid_) return;
    if (PlayerPrefs::GetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW) != 1.0f) return;
    BT_Double_XP_Completed();
}

void Complete_Dialog::Star_Calculation() {
    if (Fill_Star_Obj.empty() || !Fill_Star_Obj[0]) return;
    const int stars = starsForAccuracy(GameManager::accuracy);
    // With two stars, indexes 0 and 1 are switched on and 2 off.
    for (size_t i = 0; i < Fill_Star_Obj.size() && i < 3; ++i)
        if (Fill_Star_Obj[i]) Fill_Star_Obj[i]->setActive(static_cast<int>(i) < stars);
}

void Complete_Dialog::BT_Double_XP() {
    SceneCalls::sound("BT_CLICK_Sound");
    if (paid_) return;
    videoRequested_ = true;
    // This panel pays the video itself: no reward of the menus' video buttons is asked for.
    PlayerPrefs::SetFloat(Keys::WATCH_VIDEO_CALL, 0);
    lp::Ads::showRewardedVideo();
}

void Complete_Dialog::BT_Double_XP_Completed() {
    if (paid_) return;
    paid_ = true;
    videoRequested_ = false;
    // The flag is consumed here, so that no other reward is paid for the same video.
    PlayerPrefs::SetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW, 0);
    if (BT_DoubleXP) {
        BT_DoubleXP->interactable = false;
        // The button's pulse is switched off and its size set back.
        lp::GameObject& button = BT_DoubleXP->gameObject();
        if (lp::Component* pulse = button.getComponentByType("Scalling")) {
            pulse->setEnabled(false);
            button.transform().setLocalScale(lp::Vec3::one());
        }
    }
    // The total must grow before the level's figure is doubled: with 50 XP it gains 50 and the
    // level then reads 100; reversed, it would gain 100.
    SavedNumbers::addInt(Keys::TOTAL_XP, GameManager::Lvl_XP);
    GameManager::Lvl_XP = SavedNumbers::mul(GameManager::Lvl_XP, 2);
}

// ---- Scene binding ----

void Complete_Dialog::bind() {
    lp::Registry::add<Complete_Dialog>("Complete_Dialog")
        .field("Fill_Star_Obj", &Complete_Dialog::Fill_Star_Obj)
        .field("BT_DoubleXP", &Complete_Dialog::BT_DoubleXP)
        .method("Star_Calculation", &Complete_Dialog::Star_Calculation)
        .method("BT_Double_XP", &Complete_Dialog::BT_Double_XP)
        .method("BT_Double_XP_Completed", &Complete_Dialog::BT_Double_XP_Completed);
}
