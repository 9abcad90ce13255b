#pragma once
// Texture_Change: paints an engine model in the livery of the train in use (or, for a
// background engine, one of the first three at random) by replacing one material slot of its
// own renderer.
#include <functional>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Media.h"

class Texture_Change : public lp::ComponentOf<Texture_Change, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    std::vector<lp::Material> NEW_Matirial; // one livery per train, index 0 = train 1
    int Matirial_POS = 1;                   // the material slot replaced
    bool Extra_Engine = false;              // a background engine, not the player's

    void Start() override;

    // A whole number in [lo, hi); replaced by tests for a repeatable draw.
    static inline std::function<int(int lo, int hi)> draw;

  private:
    std::vector<lp::Material> mats;
};
