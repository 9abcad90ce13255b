/*
 * Switches on the coaches that the selected train has and lets the station zones snap them back to
 * their markers. Awake publishes the instance and installs a hook in Train_NextStation that
 * reaches Coach_POS_Reset through it; release takes both down together.
 */
#include "train/Train_Coach_CHECK.h"

#include <algorithm>
#include <string>

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/Keys.h"
#include "trackside/Train_NextStation.h"

int Train_Coach_CHECK::selectedCoachCount() {
    const int train = lp::PlayerPrefs::GetInt(Keys::SELECTED_TRAIN);
    return lp::PlayerPrefs::GetInt(Keys::trainCoach(train));
}

void Train_Coach_CHECK::Awake() {
    instance = this;
    // The station zones set the coaches back behind the engine as the train enters them.
    Train_NextStation::coachPositionReset = [] {
        // The hook captures nothing and looks the instance up at each call, so it acts on the
        // current checker.
        if (Train_Coach_CHECK::instance) Train_Coach_CHECK::instance->Coach_POS_Reset();
    };

    const int wanted = selectedCoachCount();
    const int available = static_cast<int>(Coach_Obj.size());
    if (wanted > available)
        lp::log::warn("Train_Coach_CHECK on '" + gameObject().name() + "': the train has " +
                      std::to_string(wanted) + " coaches, the scene " + std::to_string(available) +
                      "; the first " + std::to_string(available) + " run");
    // With eight coach objects, a wanted count of 5 switches on the first five, 10 gives eight and
    // a negative count none.
    const int n = std::clamp(wanted, 0, available);
    for (int i = 0; i < n; ++i)
        if (lp::GameObject* coach = Coach_Obj[static_cast<size_t>(i)]) coach->setActive(true);
}

void Train_Coach_CHECK::Coach_POS_Reset() {
    // The last marker stands for a complete set; without it no coach is moved, rather than only
    // some of them.
    if (Coach_POS_Obj.size() < kCoachSlots || !Coach_POS_Obj[kCoachSlots - 1]) return;
    for (size_t i = 0; i < kCoachSlots && i < Coach_Obj.size(); ++i) {
        lp::GameObject* coach = Coach_Obj[i];
        lp::GameObject* mark = Coach_POS_Obj[i];
        // Rotation and waypoint index stay as they are; the coach's own follower carries on from
        // the new position.
        if (coach && mark) coach->transform().setPosition(mark->transform().position());
    }
}

void Train_Coach_CHECK::release() {
    // Runs from both OnDestroy and the destructor, so the second call must do nothing. The test
    // also keeps an old checker from removing the hook of a newer one.
    if (instance != this) return;
    instance = nullptr;
    Train_NextStation::coachPositionReset = nullptr;
}

void Train_Coach_CHECK::OnDestroy() {
    release();
}

Train_Coach_CHECK::~Train_Coach_CHECK() {
    release();
}

// ---- Scene binding ----

void Train_Coach_CHECK::bind() {
    lp::Registry::add<Train_Coach_CHECK>("Train_Coach_CHECK")
        .field("Coach_Obj", &Train_Coach_CHECK::Coach_Obj)
        .field("Coach_POS_Obj", &Train_Coach_CHECK::Coach_POS_Obj)
        .method("Coach_POS_Reset", &Train_Coach_CHECK::Coach_POS_Reset);
}
