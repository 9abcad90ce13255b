#pragma once
// TrainCoach3: a coach follower (CoachFollower); every coach object carries one of the three
// coach classes, which behave alike.
#include "platform/Object.h"
#include "train/CoachFollower.h"

class TrainCoach3 : public lp::ComponentOf<TrainCoach3, CoachFollower> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // This coach class's own save point. Nothing writes it: coaches continue from
    // TrainScript::SavePoint, the one the station placement sets.
    static inline int SavePoint = 0;
};
