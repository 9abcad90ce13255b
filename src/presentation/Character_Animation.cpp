/*
 * Supplies the table that pairs pose flags with animation clips for the shared figure code, and
 * picks the pose again on enabling when TrainSelectScreen is set.
 */
#include "presentation/Character_Animation.h"

void Character_Animation::OnEnable() {
    if (TrainSelectScreen) choosePose(false);
}

const std::vector<Character_Animation::Pose>& Character_Animation::poses() {
    // Built on the first call and shared by all figures: entries hold member pointers, so each
    // figure's own flags are read through them. Walk's clip is null, which readers of the table
    // must allow for.
    static const std::vector<Pose> table = {
        {"Setting", &Character_Animation::Setting, "sitting"},
        {"Setting_Talk", &Character_Animation::Setting_Talk, "sit_talk"},
        {"Idle", &Character_Animation::Idle, "idle"},
        {"Stand_Talk", &Character_Animation::Stand_Talk, "talk"},
        {"Mitting", &Character_Animation::Mitting, "meeting"},
        {"Phone_Talk", &Character_Animation::Phone_Talk, "talk_on_phone"},
        {"Walk", &Character_Animation::Walk, nullptr},
    };
    return table;
}

// ---- Scene binding ----

void Character_Animation::bind() {
    bindFigure(lp::Registry::add<Character_Animation>("Character_Animation")
                   .field("TrainSelectScreen", &Character_Animation::TrainSelectScreen));
}
