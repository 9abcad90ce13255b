#pragma once
// ArrowAnimation: a 3D arrow whose look cycles through the materials of `NEW_Matirial`, one
// every 0.2 s of scaled time (so it holds still while the game is frozen), shown in the slot
// `Matirial_POS` of its renderer. Hidden and shown again, it goes on cycling from where it was.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Media.h"

class ArrowAnimation : public lp::ComponentOf<ArrowAnimation, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    std::vector<lp::Material> NEW_Matirial; // the frames, in order
    int Matirial_POS = 1;                   // the renderer's material slot that shows them

    void Start() override;
    void OnEnable() override;
    void Update() override;

    int frame() const { return CC; }

  private:
    lp::Routine ChangeArrow_Texture();
    void apply();
    std::vector<lp::Material> mats;
    int CC = 0;
};
