/*
 * Saves each train type's time to top speed when the panel wakes, then redraws from the saved
 * preferences in every Update. A button only stores the chosen type number; the next Update turns
 * it into the two texts, the two bar fills and the active highlight. Labels, bars and highlights
 * are filled in through the scene binding, and a null one is skipped.
 */
#include "menus/Train_Info.h"

#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

// Each type takes one second more than the one before: type 4 gives 15 + 4 = 19, which is exactly
// a full bar.
int Train_Info::reachTopSeconds(int trainType) {
    return 15 + trainType;
}

void Train_Info::Awake() {
    for (int n = Keys::kFirstTrain; n <= Keys::kLastTrain; ++n)
        PlayerPrefs::SetInt(Keys::trainReachTop(n), reachTopSeconds(n));
}

void Train_Info::Update() {
    const int n = Index;
    const int speed = PlayerPrefs::GetInt(Keys::trainSpeed(n));
    const int reach = PlayerPrefs::GetInt(Keys::trainReachTop(n));
    if (Speed_Info_TXT) Speed_Info_TXT->text = std::to_string(speed) + " km";
    if (Accelerator_TXT) Accelerator_TXT->text = std::to_string(reach) + " sec.";
    // A saved speed of 110 fills half the bar: 110 / 220 = 0.5.
    if (Speed_Fillbar) Speed_Fillbar->setFillAmount(static_cast<float>(speed) / kFullSpeed);
    if (acceleratorFillbar) acceleratorFillbar->setFillAmount(static_cast<float>(reach) / kFullReachTop);
    // A type without a highlight of its own leaves the highlights as they are.
    if (n < 1 || static_cast<size_t>(n) > Selected_Obj.size()) return;
    // Types count from 1 and entries from 0, so type 1 uses entry 0.
    lp::GameObject* mine = Selected_Obj[static_cast<size_t>(n - 1)];
    // An active highlight means this choice is already drawn, so the switching below runs only
    // after a change.
    if (!mine || mine->activeSelf()) return;
    for (lp::GameObject* o : Selected_Obj)
        if (o) o->setActive(false);
    mine->setActive(true);
}

void Train_Info::select_BT(int trainType) {
    Index = trainType;
}

// ---- Scene binding ----

void Train_Info::bind() {
    lp::Registry::add<Train_Info>("Train_Info")
        .field("Index", &Train_Info::Index)
        .field("Speed_Info_TXT", &Train_Info::Speed_Info_TXT)
        .field("Accelerator_TXT", &Train_Info::Accelerator_TXT)
        .field("Speed_Fillbar", &Train_Info::Speed_Fillbar)
        .field("acceleratorFillbar", &Train_Info::acceleratorFillbar)
        .field("Selected_Obj", &Train_Info::Selected_Obj)
        .method("select_BT", &Train_Info::select_BT);
}
