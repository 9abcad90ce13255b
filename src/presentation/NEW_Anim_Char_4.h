#pragma once
// NEW_Anim_Char_4: a person on a platform who stands, sits, talks or walks up and down, by the
// pose flags set in the scene (see WalkingFigure.h). Plays its clips on the Animation of
// its own object.
#include <vector>

#include "presentation/WalkingFigure.h"

class NEW_Anim_Char_4 : public WalkingFigure<NEW_Anim_Char_4> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool Standing_talk = false;
    bool Walk = false;
    bool talk_phone = false;
    bool seat_talk1 = false;
    bool seat_talk2 = false;
    bool seat_idle = false;
    bool stand_idle = false; // kept for the scenes; no pose tests it

    static constexpr bool kVehicle = false;
    static constexpr float kSpeed = 2; // per second
    static constexpr double kReversalSeconds = 9;
    static constexpr const char* kFallbackClip = "stand_idle";
    static constexpr const char* kWalkClip = "walk";
    static constexpr bool NEW_Anim_Char_4::*kWalkFlag = &NEW_Anim_Char_4::Walk;
    static const std::vector<Pose>& poses();
};
