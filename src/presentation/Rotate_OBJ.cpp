/*
 * Turns an object every frame about one chosen axis, while an optional routine swaps the direction
 * flags after a random wait and then starts itself again.
 */
#include "presentation/Rotate_OBJ.h"

#include <random>

#include "platform/Engine.h"
#include "platform/Registry.h"

namespace {
int drawInt(int lo, int hi) {
    if (Rotate_OBJ::draw) return Rotate_OBJ::draw(lo, hi);
    static std::mt19937 rng{std::random_device{}()};
    // The distribution includes both ends, so hi - 1 keeps hi out: drawInt(2, 6) gives 2, 3, 4 or
    // 5.
    return std::uniform_int_distribution<int>(lo, hi - 1)(rng);
}
} // namespace

void Rotate_OBJ::Start() {
    DelayTime = drawInt(2, 6);
    if (Random_Rotation) StartCoroutine("Circle_LeftRight");
}

void Rotate_OBJ::Update() {
    lp::Vec3 axis{};
    // The first set flag wins, in the order Z, Y, X; Rot_Y has no effect while Rot_Z is still
    // true.
    if (Rot_Z)
        axis = {0, 0, 1};
    else if (Rot_Y)
        axis = {0, 1, 0};
    else if (Rot_X)
        axis = {1, 0, 0};
    else
        return;
    float amount = Left ? Speed : right ? -Speed : 0.0f;
    if (amount != 0) transform().rotate(axis * amount);
}

lp::Routine Rotate_OBJ::Circle_LeftRight() {
    co_await lp::WaitForSeconds(DelayTime);
    // Drawn after the wait, so this value times the next turn.
    DelayTime = drawInt(2, 6);
    if (Left) {
        Left = false;
        right = true;
    } else {
        Left = true;
        right = false;
    }
    StartCoroutine("Circle_LeftRight");
}

// ---- Scene binding ----

void Rotate_OBJ::bind() {
    lp::Registry::add<Rotate_OBJ>("Rotate_OBJ")
        .field("Speed", &Rotate_OBJ::Speed)
        .field("Left", &Rotate_OBJ::Left)
        .field("right", &Rotate_OBJ::right)
        .field("Rot_Z", &Rotate_OBJ::Rot_Z)
        .field("Rot_Y", &Rotate_OBJ::Rot_Y)
        .field("Rot_X", &Rotate_OBJ::Rot_X)
        .field("Random_Rotation", &Rotate_OBJ::Random_Rotation)
        .routine("Circle_LeftRight", &Rotate_OBJ::Circle_LeftRight);
}
