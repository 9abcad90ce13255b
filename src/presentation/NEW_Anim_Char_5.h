#pragma once
// NEW_Anim_Char_5: a person on a platform who stands, sits, talks or walks up and down, by the
// pose flags set in the scene (see WalkingFigure.h). Plays its clips on the Animation of
// its own object.
#include <vector>

#include "presentation/WalkingFigure.h"

class NEW_Anim_Char_5 : public WalkingFigure<NEW_Anim_Char_5> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool seat_on_floor1 = false;
    bool seat_on_floor2 = false;
    bool walk = false;
    bool dancing1 = false;
    bool dancing2 = false;
    bool seat_talk = false;
    bool stand_talk = false;
    bool seat_idle = false;
    bool seat_floor_idle = false;
    bool laying_on_ground_idle = false;

    static constexpr bool kVehicle = false;
    static constexpr float kSpeed = 2; // per second
    static constexpr double kReversalSeconds = 9;
    static constexpr const char* kFallbackClip = "stand_talk";
    static constexpr const char* kWalkClip = "walk";
    static constexpr bool NEW_Anim_Char_5::*kWalkFlag = &NEW_Anim_Char_5::walk;
    static const std::vector<Pose>& poses();
};
