/*
 * Shared pop-up steps for bonus scripts, plus the test for a finished drive that gates them.
 */
#include "trackside/CoinPopup.h"

#include "drive/GeneralFunctions.h"
#include "platform/Object.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"

namespace CoinPopup {

void show(lp::Animation* popup, const char* text) {
    if (!popup) return;
    lp::GameObject& o = popup->gameObject();
    o.setActive(true);
    if (auto* label = o.getComponent<lp::Label>()) label->text = text;
    popup->play();
}

void hide(lp::Animation* popup, const lp::GameObject& owner) {
    if (!popup) return;
    lp::GameObject& o = popup->gameObject();
    // Callers may repeat this every frame after the drive, so an empty label is left untouched.
    if (auto* label = o.getComponent<lp::Label>(); label && !label->text.empty()) label->text.clear();
    if (&o != &owner && o.activeSelf()) o.setActive(false);
}

bool driveOver() {
    // Without a GeneralFunctions instance, only the game-over flag decides.
    return GameManager::isGameOver ||
           (GeneralFunctions::instance && GeneralFunctions::instance->driveSettled());
}

} // namespace CoinPopup
