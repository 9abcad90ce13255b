/*
 * Gives the shared figure code a single pose, switched by Move, with no clip.
 */
#include "presentation/MoveCar.h"

const std::vector<MoveCar::Pose>& MoveCar::poses() {
    static const std::vector<Pose> table = {{"Move", &MoveCar::Move, nullptr}};
    return table;
}

// ---- Scene binding ----

void MoveCar::bind() {
    bindFigure(lp::Registry::add<MoveCar>("MoveCar"));
}
