/*
 * Turns the saved station index into a starting state, once, in Start: it moves the train object
 * to that station's placement point and publishes the matching waypoint index in
 * TrainScript::SavePoint. Followers copy that value one second after their own Start, so it has to
 * be written before then. For a saved index above 0 it also calls Last_Save_Timer_CALL on the
 * drive controller.
 */
#include "train/LastSave_Station.h"

#include <string>

#include "drive/GamePlayManager.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/Keys.h"
#include "train/TrainScript.h"

void LastSave_Station::Start() {
    Save_Index = lp::PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP);
    lp::log::info("SSSSS :" + std::to_string(Save_Index));

    // A saved index the scene has no entry for (a save of another version of the route) puts the
    // train at the start of the route rather than nowhere.
    int at = Save_Index;
    // Both lists must have the entry or neither is used, so that position and waypoint stay a
    // pair: with index 3, five points and three waypoint indexes, both fall back to 0.
    const bool placed = at >= 0 && at < static_cast<int>(Station_POINT.size());
    const bool indexed = at >= 0 && at < static_cast<int>(MAPPATH_Index.size());
    if (!placed || !indexed) {
        lp::log::warn("LastSave_Station on '" + gameObject().name() + "': no placement for saved station " +
                      std::to_string(Save_Index) + " (" + std::to_string(Station_POINT.size()) + " points, " +
                      std::to_string(MAPPATH_Index.size()) + " waypoint indexes); the train starts at 0");
        at = 0;
    }

    // The range is checked again because even index 0 is outside an empty list; the train then
    // keeps its scene position.
    lp::GameObject* point =
        at < static_cast<int>(Station_POINT.size()) ? Station_POINT[static_cast<size_t>(at)] : nullptr;
    if (Train_OBJ && point) {
        lp::Transform& t = Train_OBJ->transform();
        t.setPosition(point->transform().position());
        t.setRotation(point->transform().rotation());
    }
    TrainScript::SavePoint =
        at < static_cast<int>(MAPPATH_Index.size()) ? MAPPATH_Index[static_cast<size_t>(at)] : 0;

    if (Save_Index > 0 && GamePlayManager::instance) GamePlayManager::instance->Last_Save_Timer_CALL();
}

// ---- Scene binding ----

void LastSave_Station::bind() {
    lp::Registry::add<LastSave_Station>("LastSave_Station")
        .field("Station_POINT", &LastSave_Station::Station_POINT)
        .field("Train_OBJ", &LastSave_Station::Train_OBJ)
        .field("Save_Index", &LastSave_Station::Save_Index)
        .field("MAPPATH_Index", &LastSave_Station::MAPPATH_Index);
}
