#pragma once
// NEW_Anim_Char_2: a person on a platform who stands, sits, talks or walks up and down, by the
// pose flags set in the scene (see WalkingFigure.h). Plays its clips on the Animation of
// its own object.
#include <vector>

#include "presentation/WalkingFigure.h"

class NEW_Anim_Char_2 : public WalkingFigure<NEW_Anim_Char_2> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool Standing_talk = false;
    bool Walk = false;
    bool idle_standing1 = false;
    bool seat_idle = false;
    bool Phone_Talk = false;
    bool stand_steel_pos = false;

    static constexpr bool kVehicle = false;
    static constexpr float kSpeed = 2; // per second
    static constexpr double kReversalSeconds = 9;
    static constexpr const char* kFallbackClip = "stand_idle";
    static constexpr const char* kWalkClip = "walk";
    static constexpr bool NEW_Anim_Char_2::*kWalkFlag = &NEW_Anim_Char_2::Walk;
    static const std::vector<Pose>& poses();
};
