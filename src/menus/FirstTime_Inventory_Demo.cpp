/*
 * Shows the inventory walkthrough until a saved flag says it was finished; Start and
 * Tutorial_Start both test that flag, and Complete_Inventory_Demo writes it.
 */
#include "menus/FirstTime_Inventory_Demo.h"

#include "menus/Route_Select_Inventory.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

// Any nonzero value counts as finished, so kFinished (100) is simply the value written.
bool finished() {
    return PlayerPrefs::GetInt(Keys::FirstTime_Inventory_Demo) != 0;
}

} // namespace

void FirstTime_Inventory_Demo::Start() {
    const bool rewardTakenToday = Route_Select_Inventory::today() == PlayerPrefs::GetString(Keys::ACCEPT_DAY);
    if (rewardTakenToday && !finished() && Tutorial_Obj) Tutorial_Obj->setActive(true);
}

void FirstTime_Inventory_Demo::Tutorial_Start() {
    if (!finished() && Tutorial_Obj) Tutorial_Obj->setActive(true);
}

// Writes the flag and nothing else: a walkthrough object that is already active stays active until
// something else turns it off.
void FirstTime_Inventory_Demo::Complete_Inventory_Demo() {
    PlayerPrefs::SetInt(Keys::FirstTime_Inventory_Demo, kFinished);
}

// ---- Scene binding ----

void FirstTime_Inventory_Demo::bind() {
    lp::Registry::add<FirstTime_Inventory_Demo>("FirstTime_Inventory_Demo")
        .field("Tutorial_Obj", &FirstTime_Inventory_Demo::Tutorial_Obj)
        .method("Tutorial_Start", &FirstTime_Inventory_Demo::Tutorial_Start)
        .method("Complete_Inventory_Demo", &FirstTime_Inventory_Demo::Complete_Inventory_Demo);
}
