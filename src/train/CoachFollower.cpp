#include "train/CoachFollower.h"

float CoachFollower::reachDistanceFor(int speed) {
    if (speed < 50) return 3;
    if (speed < 100) return 4;
    if (speed < 140) return 6;
    if (speed < 160) return 7;
    return 8;
}
