#pragma once
// Character_Animation: a person on a platform who stands, sits, talks or walks up and down, by the
// pose flags set in the scene (see WalkingFigure.h). Plays its clips on the Animation of
// its own object.
#include <vector>

#include "presentation/WalkingFigure.h"

class Character_Animation : public WalkingFigure<Character_Animation> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool Setting = false;
    bool Setting_Talk = false;
    bool Idle = false;
    bool Stand_Talk = false;
    bool Mitting = false;
    bool Phone_Talk = false;
    bool Walk = false;
    bool TrainSelectScreen =
        false; // a figure of the train-selection screen: resumes its pose when shown again

    static constexpr bool kVehicle = false;
    static constexpr float kSpeed = 2; // per second
    static constexpr double kReversalSeconds = 9;
    static constexpr const char* kFallbackClip = "idle";
    static constexpr const char* kWalkClip = "walking";
    static constexpr bool Character_Animation::*kWalkFlag = &Character_Animation::Walk;
    static const std::vector<Pose>& poses();

    void OnEnable() override;
};
