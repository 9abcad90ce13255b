#include "train/TrainScript.h"

float TrainScript::reachDistanceFor(int speed) {
    if (speed < 50) return 2;
    if (speed < 100) return 3;
    if (speed < 140) return 4;
    return 5;
}
