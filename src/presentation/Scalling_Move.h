#pragma once
// Scalling_Move: a pulse that also slides. The object swells towards 1.3 while it slides back to
// its starting x, and shrinks towards 1 while it slides `Distance` to one side (right of the
// start with `Left`, left of it with `right`), each a fraction of the gap per frame.
#include "platform/Behaviour.h"

class Scalling_Move : public lp::ComponentOf<Scalling_Move, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    float Speed = 0.025f;
    float Distance = 20;
    bool Left = true;
    bool right = false;

    void Awake() override;
    void Update() override;

    float startX() const { return st; }
    float endX() const { return end; }

  private:
    bool Scaling = false;
    float st = 0;
    float end = 0;
    [[maybe_unused]] bool Move = true; // kept with the script's fields; nothing reads it
};
