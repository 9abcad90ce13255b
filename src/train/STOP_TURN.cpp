/*
 * Checks, when the train enters a zone, whether the junction window of the same name is still
 * open, and locks both turn buttons if it is not. The window flags belong to GeneralFunctions and
 * are only read here; LeftRight_BTN closes one when its turn is taken, so a turn already made also
 * leads to the lock. Nothing in this class unlocks the buttons again.
 */
#include "train/STOP_TURN.h"

#include "drive/GeneralFunctions.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"

namespace {

// The window a zone of this name guards, or null for any other name.
bool* windowOf(GeneralFunctions& g, const std::string& name) {
    if (name == "FirstRight") return &g.isFirstRight;
    if (name == "SecondRight") return &g.isSecondRight;
    if (name == "ThirdRight") return &g.isThirdRight;
    if (name == "FourthRight") return &g.isFourthRight;
    if (name == "FirstLeft") return &g.isFirstLeft;
    if (name == "SecondLeft") return &g.isSecondLeft;
    if (name == "ThirdLeft") return &g.isThirdLeft;
    return nullptr;
}

// Each component is optional: an object with only a Button or only an Image gets the part that
// applies, and a missing object is skipped.
void lock(const char* name) {
    lp::GameObject* o = lp::findObject(name);
    if (!o) return;
    if (auto* b = o->getComponent<lp::Button>()) b->interactable = false;
    if (auto* img = o->getComponent<lp::Image>()) img->raycastTarget = false;
}

} // namespace

void STOP_TURN::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    const std::string& name = gameObject().name();
    GeneralFunctions* g = GeneralFunctions::instance;
    bool* window = g ? windowOf(*g, name) : nullptr;
    // Covers both a zone with another name and a scene without GeneralFunctions.
    if (!window) return;
    if (!*window) TURN_BTN_Disable();
    if (name == "FirstRight") lp::log::info("Turn_Check_Right");
    if (name == "FirstLeft") lp::log::info("Turn_Check_Left");
}

void STOP_TURN::TURN_BTN_Disable() {
    lock("LBtn");
    lock("RBtn");
}

// ---- Scene binding ----

void STOP_TURN::bind() {
    lp::Registry::add<STOP_TURN>("STOP_TURN").method("TURN_BTN_Disable", &STOP_TURN::TURN_BTN_Disable);
}
