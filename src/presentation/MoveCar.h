#pragma once
// MoveCar: a road vehicle that drives to and fro along its own forward axis (along a road or
// over a level crossing), turning back every 30 s. What it looks like is up to the front end:
// an object named "Bus" or "Autorickshaw" is drawn as one, any other as a car.
#include <vector>

#include "presentation/WalkingFigure.h"

class MoveCar : public WalkingFigure<MoveCar> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool Move = true;

    static constexpr bool kVehicle = true;
    static constexpr float kSpeed = 7; // per second
    static constexpr double kReversalSeconds = 30;
    static constexpr const char* kFallbackClip = "";
    static constexpr const char* kWalkClip = "";
    static constexpr bool MoveCar::*kWalkFlag = &MoveCar::Move;
    static const std::vector<Pose>& poses();
};
