/*
 * Maps each pose flag of this figure to a clip name and registers the type, with one extra field.
 */
#include "presentation/NEW_Anim_Char_4.h"

const std::vector<NEW_Anim_Char_4::Pose>& NEW_Anim_Char_4::poses() {
    static const std::vector<Pose> table = {
        {"Standing_talk", &NEW_Anim_Char_4::Standing_talk, "stand_talk"},
        {"Walk", &NEW_Anim_Char_4::Walk, nullptr},
        {"talk_phone", &NEW_Anim_Char_4::talk_phone, "talk_phone"},
        {"seat_talk1", &NEW_Anim_Char_4::seat_talk1, "seat_talk1"},
        {"seat_talk2", &NEW_Anim_Char_4::seat_talk2, "seat_talk2"},
        {"seat_idle", &NEW_Anim_Char_4::seat_idle, "seat_idle"},
    };
    return table;
}

// ---- Scene binding ----

void NEW_Anim_Char_4::bind() {
    // The stand_idle flag has no row in poses(), so its field is added by hand to what
    // bindFigure() returns.
    bindFigure(lp::Registry::add<NEW_Anim_Char_4>("NEW_Anim_Char_4")
                   .field("stand_idle", &NEW_Anim_Char_4::stand_idle));
}
