#pragma once
// Sky_Rotation: turns the sky 2° a second (the "_Rotation" property of its own renderer's
// material, in degrees) and starts the rain ambience of the sound manager when sound is on.
#include "platform/Behaviour.h"

class Sky_Rotation : public lp::ComponentOf<Sky_Rotation, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    void Start() override;
    void Update() override;
};
