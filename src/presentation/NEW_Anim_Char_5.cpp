/*
 * Maps each pose flag of this figure to a clip name and registers the type through bindFigure().
 */
#include "presentation/NEW_Anim_Char_5.h"

const std::vector<NEW_Anim_Char_5::Pose>& NEW_Anim_Char_5::poses() {
    // Every row but the walk uses its flag's name as the clip name. The walk row stays null, since
    // kWalkClip supplies that name; the member pointers let shared code read the flags of any one
    // figure.
    static const std::vector<Pose> table = {
        {"seat_on_floor1", &NEW_Anim_Char_5::seat_on_floor1, "seat_on_floor1"},
        {"seat_on_floor2", &NEW_Anim_Char_5::seat_on_floor2, "seat_on_floor2"},
        {"walk", &NEW_Anim_Char_5::walk, nullptr},
        {"dancing1", &NEW_Anim_Char_5::dancing1, "dancing1"},
        {"dancing2", &NEW_Anim_Char_5::dancing2, "dancing2"},
        {"seat_talk", &NEW_Anim_Char_5::seat_talk, "seat_talk"},
        {"stand_talk", &NEW_Anim_Char_5::stand_talk, "stand_talk"},
        {"seat_idle", &NEW_Anim_Char_5::seat_idle, "seat_idle"},
        {"seat_floor_idle", &NEW_Anim_Char_5::seat_floor_idle, "seat_floor_idle"},
        {"laying_on_ground_idle", &NEW_Anim_Char_5::laying_on_ground_idle, "laying_on_ground_idle"},
    };
    return table;
}

// ---- Scene binding ----

void NEW_Anim_Char_5::bind() {
    bindFigure(lp::Registry::add<NEW_Anim_Char_5>("NEW_Anim_Char_5"));
}
