/*
 * Maps each pose flag of this figure to a clip name and registers the type through bindFigure().
 */
#include "presentation/NEW_Anim_Char_3.h"

const std::vector<NEW_Anim_Char_3::Pose>& NEW_Anim_Char_3::poses() {
    // Flag and clip names are separate strings and may differ: idle_standing1 selects
    // "idle_stand", so renaming one does not rename the other.
    static const std::vector<Pose> table = {
        {"Standing_talk", &NEW_Anim_Char_3::Standing_talk, "stand_tank"},
        {"Walk", &NEW_Anim_Char_3::Walk, nullptr},
        {"idle_standing1", &NEW_Anim_Char_3::idle_standing1, "idle_stand"},
        {"sleeping_on_banch", &NEW_Anim_Char_3::sleeping_on_banch, "sleeping_on_banch"},
        {"idle_seating", &NEW_Anim_Char_3::idle_seating, "idle_seating"},
        {"laughing_seating", &NEW_Anim_Char_3::laughing_seating, "laughing_seating"},
        {"laying_on_banch", &NEW_Anim_Char_3::laying_on_banch, "laying_on_banch"},
    };
    return table;
}

// ---- Scene binding ----

void NEW_Anim_Char_3::bind() {
    bindFigure(lp::Registry::add<NEW_Anim_Char_3>("NEW_Anim_Char_3"));
}
