/*
 * Maps each pose flag of this figure to a clip name and registers the type through bindFigure().
 */
#include "presentation/NEW_Anim_Char_1.h"

const std::vector<NEW_Anim_Char_1::Pose>& NEW_Anim_Char_1::poses() {
    // Built on the first call and shared by every figure of this type; the walking row carries no
    // clip name.
    static const std::vector<Pose> table = {
        {"Standing_talk", &NEW_Anim_Char_1::Standing_talk, "stand_talk"},
        {"Walk", &NEW_Anim_Char_1::Walk, nullptr},
        {"idle_standing1", &NEW_Anim_Char_1::idle_standing1, "idlestand1"},
        {"idle_standing2", &NEW_Anim_Char_1::idle_standing2, "idlestand2"},
        {"Phone_Talk", &NEW_Anim_Char_1::Phone_Talk, "talk_phone"},
        {"Standing_anger", &NEW_Anim_Char_1::Standing_anger, "stand_anger"},
    };
    return table;
}

// ---- Scene binding ----

void NEW_Anim_Char_1::bind() {
    bindFigure(lp::Registry::add<NEW_Anim_Char_1>("NEW_Anim_Char_1"));
}
