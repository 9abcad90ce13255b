/*
 * Advances the shared station index when the train enters and, at a "TrainEndPoint", stores the
 * values for resuming while the train stands still. The stop saved is the index as the entry step
 * left it, not the one before it.
 */
#include "trackside/Train_NextStation.h"

#include "drive/Station_Distance_Count.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/GameManager.h"
#include "state/Keys.h"

void Train_NextStation::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    // Move the distance counter on to the next station; at the last one it stays.
    if (Station_Distance_Count::NextStation < Station_Distance_Count::TotalStation - 1) {
        // With TotalStation 5 the index rises to 4 at most, the last one counted from 0.
        Station_Distance_Count::NextStation += 1;
        if (Station_Distance_Count::instance) Station_Distance_Count::instance->Distatane_DIFF();
    }
    if (coachPositionReset) coachPositionReset();
}

void Train_NextStation::OnTriggerStay(lp::Collider& other) {
    if (other.name() != "Train") return;
    // The marker is a condition for saving as well: a stopping point without StopHERE_OBJ stores
    // nothing.
    if (gameObject().name() != "TrainEndPoint" || !StopHERE_OBJ || GameManager::speed != 0) return;
    StopHERE_OBJ->setActive(false);
    if (GameManager::isGameCompleted) {
        // A finished route leaves nothing to resume.
        lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, 0);
        return;
    }
    lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, Station_Distance_Count::NextStation);
    lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_Accuracy, GameManager::accuracy);
    lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_LVL_EXIT, GameManager::levelNo);
}

// ---- Scene binding ----

void Train_NextStation::bind() {
    lp::Registry::add<Train_NextStation>("Train_NextStation")
        .field("StopHERE_OBJ", &Train_NextStation::StopHERE_OBJ);
}
