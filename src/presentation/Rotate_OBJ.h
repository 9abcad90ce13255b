#pragma once
// Rotate_OBJ: an object that spins about one of its own axes by a fixed amount every frame;
// with `Random_Rotation` it changes direction every 2 to 5 s.
#include <functional>

#include "platform/Behaviour.h"

class Rotate_OBJ : public lp::ComponentOf<Rotate_OBJ, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    float Speed = 2; // degrees per frame
    bool Left = true;
    bool right = false;
    bool Rot_Z = true;
    bool Rot_Y = false;
    bool Rot_X = false;
    bool Random_Rotation = false;

    void Start() override;
    void Update() override;

    int delayTime() const { return DelayTime; }
    // A whole number in [lo, hi); replaced by tests for a repeatable draw.
    static inline std::function<int(int lo, int hi)> draw;

  private:
    lp::Routine Circle_LeftRight();
    int DelayTime = 2;
};
