/*
 * Maps each pose flag of this figure to a clip name and registers the type through bindFigure().
 */
#include "presentation/NEW_Anim_Char_2.h"

const std::vector<NEW_Anim_Char_2::Pose>& NEW_Anim_Char_2::poses() {
    // The walking row has a null clip because the walk is named apart, by kWalkClip and kWalkFlag
    // in the header.
    static const std::vector<Pose> table = {
        {"Standing_talk", &NEW_Anim_Char_2::Standing_talk, "stand_talk"},
        {"Walk", &NEW_Anim_Char_2::Walk, nullptr},
        {"idle_standing1", &NEW_Anim_Char_2::idle_standing1, "stand_idle"},
        {"seat_idle", &NEW_Anim_Char_2::seat_idle, "seat_idle"},
        {"Phone_Talk", &NEW_Anim_Char_2::Phone_Talk, "talk_phone"},
        {"stand_steel_pos", &NEW_Anim_Char_2::stand_steel_pos, "stand_steel_pos"},
    };
    return table;
}

// ---- Scene binding ----

void NEW_Anim_Char_2::bind() {
    bindFigure(lp::Registry::add<NEW_Anim_Char_2>("NEW_Anim_Char_2"));
}
