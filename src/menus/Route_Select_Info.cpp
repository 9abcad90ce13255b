/*
 * Drives the route screen mostly by polling. Start merges the route files into the scene's lists
 * and writes the labels once; Update then compares GameManager::levelNo and the stored all-routes
 * flag with what is on screen, and corrects highlights, visible group and strip position. At its
 * end Update publishes the route's train type and length for the inventory. The buttons change
 * little themselves: they store the flag, the level or the scroll target, and Update does the
 * rest.
 */
#include "menus/Route_Select_Info.h"

#include "drive/SceneCalls.h"
#include "menus/Level_Manager.h"
#include "menus/RouteTable.h"
#include "menus/Route_Select_Inventory.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/FirstRun.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

constexpr int kTrainTypes = 4;
constexpr int kRoutesPerType = 3;

void show(lp::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// Read from the preferences at each call, so Update notices a toggle without being told.
bool allRoutes() {
    return PlayerPrefs::GetInt(Keys::All_Route_Enable) == 1;
}

} // namespace

// The pointers lead to this object's own lists, so writing through a Band changes the lists
// themselves. Type 4 has no case of its own: it takes the default, as would a type out of range.
Route_Select_Info::Band Route_Select_Info::band(int trainType) {
    switch (trainType) {
    case 1:
        return {&Satabdi_RouteName_TXT, &Satabdi_RouteKM_TXT, &Satabdi_RouteName_String,
                &Satabdi_RouteKM_String};
    case 2:
        return {&Duranto_RouteName_TXT, &Duranto_RouteKM_TXT, &Duranto_RouteName_String,
                &Duranto_RouteKM_String};
    case 3:
        return {&Garibrath_RouteName_TXT, &Garibrath_RouteKM_TXT, &Garibrath_RouteName_String,
                &Garibrath_RouteKM_String};
    default:
        return {&Rajdhani_RouteName_TXT, &Rajdhani_RouteKM_TXT, &Rajdhani_RouteName_String,
                &Rajdhani_RouteKM_String};
    }
}

Route_Select_Info::Rgba Route_Select_Info::trainColour(int trainType) {
    switch (trainType) {
    case 1:
        return {0, 84, 255, 255};
    case 2:
        return {254, 187, 8, 255};
    case 3:
        return {170, 255, 8, 255};
    default:
        return {255, 93, 0, 255};
    }
}

// One target per group of three levels: level 4 gives -678 and level 7 gives -1356. Levels outside
// 0 to 11 give the start of the strip.
float Route_Select_Info::scrollTarget(int level) {
    if (level < 0 || level > 11) return 0;
    if (level <= 2) return 0;
    if (level <= 5) return -678;
    if (level <= 8) return -1356;
    return -2035;
}

void Route_Select_Info::Awake() {
    instance = this;
}

// Clears the pointer only while it still names this object, so a screen that has since taken over
// stays registered.
void Route_Select_Info::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Route_Select_Info::takeRouteFiles() {
    // A level with a route file has its name and length from there.
    for (int type = 1; type <= kTrainTypes; ++type) {
        Band b = band(type);
        for (int i = 0; i < kRoutesPerType; ++i) {
            // Levels run through the types in threes: type 2 with i = 1 is level (2 - 1) * 3 + 1 =
            // 4.
            const RouteTable::Entry* e = RouteTable::find((type - 1) * kRoutesPerType + i);
            if (!e) continue;
            const auto at = static_cast<size_t>(i);
            // The scene's lists may be shorter than three. Growing one to reach a slot gives any
            // slots skipped on the way an empty name and 0 km.
            if (b.nameStrings->size() <= at) b.nameStrings->resize(at + 1);
            if (b.kmStrings->size() <= at) b.kmStrings->resize(at + 1, 0);
            (*b.nameStrings)[at] = e->name;
            (*b.kmStrings)[at] = e->km;
        }
    }
}

// The name labels set the loop's length, so a length label beyond the last name label is not
// written. A label with no matching string keeps its scene text.
void Route_Select_Info::fillLabels() {
    for (int type = 1; type <= kTrainTypes; ++type) {
        Band b = band(type);
        for (size_t i = 0; i < b.names->size(); ++i) {
            if (lp::Label* l = (*b.names)[i]; l && i < b.nameStrings->size()) l->text = (*b.nameStrings)[i];
            if (i < b.kms->size() && i < b.kmStrings->size())
                if (lp::Label* l = (*b.kms)[i]) l->text = std::to_string((*b.kmStrings)[i]) + " km";
        }
    }
}

void Route_Select_Info::Start() {
    instance = this;
    // Must come before fillLabels, which runs only here and would otherwise show the scene's own
    // names and lengths.
    takeRouteFiles();
    fillLabels();
    const bool all = allRoutes();
    if (Route_BT && Route_On_Off_Img.size() > 1) Route_BT->sprite = Route_On_Off_Img[all ? 1 : 0];
    // With the flag off this hides every group; Update then brings back the selected one.
    for (lp::GameObject* g : Train_Route_Obj)
        show(g, all);
    if (PlayerPrefs::GetInt(Keys::QUEST_NOTIFY) == 1) show(Quest_Claim_Require_Can, true);
}

void Route_Select_Info::Update() {
    if (Route_BT && Route_On_Off_Img.size() > 1) Route_BT->sprite = Route_On_Off_Img[allRoutes() ? 1 : 0];

    const int level = GameManager::levelNo;
    if (level >= 0 && static_cast<size_t>(level) < SelectedLvl_Obj.size()) {
        const auto at = static_cast<size_t>(level);
        // The highlight's own active state serves as the memory of the last selection: the lists
        // are switched only when the level's highlight is not yet on.
        if (SelectedLvl_Obj[at] && !SelectedLvl_Obj[at]->activeSelf()) {
            for (size_t i = 0; i < SelectedLvl_Obj.size(); ++i) {
                show(SelectedLvl_Obj[i], false);
                if (i < SelectedRoute_Obj.size()) show(SelectedRoute_Obj[i], false);
            }
            show(SelectedLvl_Obj[at], true);
            if (at < SelectedRoute_Obj.size()) show(SelectedRoute_Obj[at], true);
        }
    }

    // The selected route's group stays in view (the type of the previous frame).
    const int group = TrainType_Index - 1;
    // While all groups are shown the selected one is already active, so this is skipped and the
    // others stay visible. It acts after the toggle has hidden everything, or when the type
    // changes with the flag off.
    if (group >= 0 && static_cast<size_t>(group) < Train_Route_Obj.size() && Train_Route_Obj[group] &&
        !Train_Route_Obj[group]->activeSelf()) {
        for (lp::GameObject* g : Train_Route_Obj)
            show(g, false);
        show(Train_Route_Obj[group], true);
    }

    // With every group shown the strip stays at its start; with one, that group slides to the
    // front (to the target Unlock_Animation set), at the level map's pace.
    if (Level_Panel) {
        const float target = allRoutes() ? 0 : lft_riht;
        float x = Level_Panel->position.x;
        float y = Level_Panel->position.y;
        if (x != target || y != 0) {
            // On arrival x and y take the exact target values, so the exact float comparison above
            // fails from the next frame and the slide ends.
            if (Level_Manager::slideStep(x, y, target)) {
                isnextpress = false;
                x = target;
                y = 0;
            }
            Level_Panel->position = {x, y};
        }
    }

    // A level out of range leaves the colour, the type and the inventory's figures as they were.
    if (level < 0 || level > 11) return;
    // Integer division finds the type and the remainder the slot: level 7 gives 7 / 3 + 1 = 3, and
    // below 7 - 2 * 3 = 1, the second route of type 3.
    const int type = level / kRoutesPerType + 1;
    const Rgba c = trainColour(type);
    if (!Inventaty_BG.empty() && Inventaty_BG[0])
        Inventaty_BG[0]->color =
            lp::Color{static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                      static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
    TrainType_Index = type;
    Route_Select_Inventory::TRAIN_INDEX = type;
    const std::vector<int>& kms = *band(type).kmStrings;
    const auto at = static_cast<size_t>(level - (type - 1) * kRoutesPerType);
    // A level whose length is set nowhere keeps the length of the route before it.
    if (at < kms.size()) Route_Select_Inventory::Total_Route_KM = kms[at];
}

// The old flag is read before the new one is stored, so the groups are set from its opposite. The
// button's picture and the strip follow in Update.
void Route_Select_Info::All_Route_Diaplay() {
    BT_Sound();
    const bool all = allRoutes();
    PlayerPrefs::SetInt(Keys::All_Route_Enable, all ? 0 : 1);
    for (lp::GameObject* g : Train_Route_Obj)
        show(g, !all);
}

void Route_Select_Info::Demo_Play() {
    // A demo run is not paid for: the level result pays "LAST_FUEL_VALUE" back at its end, so
    // it must not find the fuel price of an earlier drive there. A paid drive still pending
    // gets its fuel back first, as the inventory would give it.
    lp::economy::refundPendingDrive();
    PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, 0);
    GameManager::levelNo = 0;
    // The level must be set before the load is requested. With no current engine nothing loads,
    // but the refund, the zero price and level 0 remain.
    if (lp::Engine* e = lp::Engine::current()) e->loadScene("Loading");
}

void Route_Select_Info::BT_Sound() {
    SceneCalls::sound("BT_CLICK_Sound");
}

// The target is worked out once, from the level at the time of the call, so levelNo must be set
// first. Moving from level 1 to level 4 without calling this would leave the strip heading for 0
// instead of -678.
void Route_Select_Info::Unlock_Animation() {
    lft_riht = scrollTarget(GameManager::levelNo);
    isnextpress = true;
}

// ---- Scene binding ----

void Route_Select_Info::bind() {
    using R = Route_Select_Info;
    // Scene files refer to these strings, so their spelling has to match the scenes exactly;
    // renaming a member in C++ can leave its string as it is.
    lp::Registry::add<R>("Route_Select_Info")
        .field("SelectedLvl_Obj", &R::SelectedLvl_Obj)
        .field("SelectedRoute_Obj", &R::SelectedRoute_Obj)
        .field("Inventaty_BG", &R::Inventaty_BG)
        .field("Train_Route_Obj", &R::Train_Route_Obj)
        .field("Route_BT", &R::Route_BT)
        .field("Route_On_Off_Img", &R::Route_On_Off_Img)
        .field("TrainType_Index", &R::TrainType_Index)
        .field("Level_Panel", &R::Level_Panel)
        .field("lft_riht", &R::lft_riht)
        .field("isnextpress", &R::isnextpress)
        .field("Satabdi_RouteName_TXT", &R::Satabdi_RouteName_TXT)
        .field("Duranto_RouteName_TXT", &R::Duranto_RouteName_TXT)
        .field("Garibrath_RouteName_TXT", &R::Garibrath_RouteName_TXT)
        .field("Rajdhani_RouteName_TXT", &R::Rajdhani_RouteName_TXT)
        .field("Satabdi_RouteKM_TXT", &R::Satabdi_RouteKM_TXT)
        .field("Duranto_RouteKM_TXT", &R::Duranto_RouteKM_TXT)
        .field("Garibrath_RouteKM_TXT", &R::Garibrath_RouteKM_TXT)
        .field("Rajdhani_RouteKM_TXT", &R::Rajdhani_RouteKM_TXT)
        .field("Satabdi_RouteName_String", &R::Satabdi_RouteName_String)
        .field("Duranto_RouteName_String", &R::Duranto_RouteName_String)
        .field("Garibrath_RouteName_String", &R::Garibrath_RouteName_String)
        .field("Rajdhani_RouteName_String", &R::Rajdhani_RouteName_String)
        .field("Satabdi_RouteKM_String", &R::Satabdi_RouteKM_String)
        .field("Duranto_RouteKM_String", &R::Duranto_RouteKM_String)
        .field("Garibrath_RouteKM_String", &R::Garibrath_RouteKM_String)
        .field("Rajdhani_RouteKM_String", &R::Rajdhani_RouteKM_String)
        .field("Quest_Claim_Require_Can", &R::Quest_Claim_Require_Can)
        .method("All_Route_Diaplay", &R::All_Route_Diaplay)
        .method("Demo_Play", &R::Demo_Play)
        .method("BT_Sound", &R::BT_Sound)
        .method("Unlock_Animation", &R::Unlock_Animation);
}
