/*
 * Turns the lever position in TURN_GEAR into branch decisions. The buttons only write the key;
 * Update reads it back each frame, shows the matching picture and tries the turns of that side. A
 * turn joins two sets of shared flags: the junction windows in GeneralFunctions, which it closes,
 * and the branch flags in GameManager, which it sets and from which the followers choose their
 * waypoint list.
 */
#include "train/LeftRight_BTN.h"

#include "drive/GeneralFunctions.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace {

// One step of a side: the window is open and the turn before it on the side taken; then the
// branch flag is set, the window closed and, for the player's controls, the key written.
bool step(bool& window, bool earlierTaken, bool& flag, const char* key, bool writeKeys) {
    // A refused step changes nothing, so an open window stays open for a later frame.
    if (!window || !earlierTaken) return false;
    flag = true;
    window = false;
    if (writeKeys) lp::PlayerPrefs::SetInt(key, 1);
    return true;
}

} // namespace

bool LeftRight_BTN::takeRightTurn(bool writeKeys) {
    GeneralFunctions* g = GeneralFunctions::instance;
    if (!g) return false;
    // The chain stops at the first step that succeeds, so one call takes at most one turn. With
    // only isSecondRight open and isFirstRightTurn false, every step refuses and the result is
    // false; once the first right has been taken, the same window sets isSecondRightTurn.
    return step(g->isFirstRight, true, GameManager::isFirstRightTurn, Keys::FIRST_RT, writeKeys) ||
           step(g->isSecondRight, GameManager::isFirstRightTurn, GameManager::isSecondRightTurn,
                Keys::SECOND_RT, writeKeys) ||
           step(g->isThirdRight, GameManager::isSecondRightTurn, GameManager::isThridRightTurn,
                Keys::THIRD_RT, writeKeys) ||
           step(g->isFourthRight, GameManager::isThridRightTurn, GameManager::isFourthRightTurn,
                Keys::FORTH_RT, writeKeys);
}

bool LeftRight_BTN::takeLeftTurn(bool writeKeys) {
    GeneralFunctions* g = GeneralFunctions::instance;
    if (!g) return false;
    return step(g->isFirstLeft, true, GameManager::isFirstLeftTurn, Keys::FIRST_LT, writeKeys) ||
           step(g->isSecondLeft, GameManager::isFirstLeftTurn, GameManager::isSecondLeftTurn, Keys::SECOND_LT,
                writeKeys) ||
           step(g->isThirdLeft, GameManager::isSecondLeftTurn, GameManager::isThirdLeftTurn, Keys::THIRD_LT,
                writeKeys);
}

LeftRight_BTN::~LeftRight_BTN() {
    // A newer lever may already have replaced this one, and its pointer must stay.
    if (instance == this) instance = nullptr;
}

void LeftRight_BTN::Awake() {
    instance = this;
    // The key is saved beyond the scene, so a lever left at a side in an earlier drive would
    // otherwise take the first window that opens.
    lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, kStraight);
}

void LeftRight_BTN::Update() {
    const int gear = lp::PlayerPrefs::GetInt(Keys::TURN_GEAR);
    const size_t picture = gear == kLeft ? 1 : gear == kRight ? 2 : 0;
    if (GEAR_RAW && picture < Gear_Img.size()) GEAR_RAW->texture = Gear_Img[picture];
    // The lever keeps its position after a turn; the closed window is what stops the same turn
    // from being taken again in the next frame.
    if (gear == kRight) takeRightTurn(true);
    if (gear == kLeft) takeLeftTurn(true);
}

void LeftRight_BTN::BT_Left_Turn() {
    const int gear = lp::PlayerPrefs::GetInt(Keys::TURN_GEAR);
    // Going from right to left takes two presses: 2 to 0, then 0 to 1. Picture and turn follow in
    // Update.
    if (gear == kStraight)
        lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, kLeft);
    else if (gear == kLeft || gear == kRight)
        lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, kStraight);
}

void LeftRight_BTN::BT_Right_Turn() {
    const int gear = lp::PlayerPrefs::GetInt(Keys::TURN_GEAR);
    if (gear == kStraight)
        lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, kRight);
    else if (gear == kLeft || gear == kRight)
        lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, kStraight);
}

void LeftRight_BTN::Point_Down() {
    BTN_PRESS = true;
}

void LeftRight_BTN::Point_UP() {
    BTN_PRESS = false;
}

// ---- Scene binding ----

void LeftRight_BTN::bind() {
    lp::Registry::add<LeftRight_BTN>("LeftRight_BTN")
        .field("BTN_PRESS", &LeftRight_BTN::BTN_PRESS)
        .field("GEAR_RAW", &LeftRight_BTN::GEAR_RAW)
        .field("Gear_Img", &LeftRight_BTN::Gear_Img)
        .method("BT_Left_Turn", &LeftRight_BTN::BT_Left_Turn)
        .method("BT_Right_Turn", &LeftRight_BTN::BT_Right_Turn)
        .method("Point_Down", &LeftRight_BTN::Point_Down)
        .method("Point_UP", &LeftRight_BTN::Point_UP);
}
