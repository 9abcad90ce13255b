/*
 * Hands the train's entry to LeftRight_BTN and keeps no state of its own. Other colliders, and a
 * zone with neither side set, do nothing.
 */
#include "train/AUTO_Turn.h"

#include "platform/Registry.h"
#include "train/LeftRight_BTN.h"

void AUTO_Turn::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    if (Right_TURN)
        LeftRight_BTN::takeRightTurn(false);
    else if (Left_TURN)
        LeftRight_BTN::takeLeftTurn(false);
}

// ---- Scene binding ----

void AUTO_Turn::bind() {
    lp::Registry::add<AUTO_Turn>("AUTO_Turn")
        .field("Left_TURN", &AUTO_Turn::Left_TURN)
        .field("Right_TURN", &AUTO_Turn::Right_TURN);
}
