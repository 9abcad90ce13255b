#pragma once
// Image_Open_Close: a raw image or a label that fades in and out, rising for a second and
// falling for a second with the game's scaled clock, and, with RAW_IMG_ON_OFF, a raw image that
// blinks (hidden half a second in every second). Both hold still while the game is frozen.
#include "platform/Behaviour.h"

class Image_Open_Close : public lp::ComponentOf<Image_Open_Close, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool RAW_IMG = true;         // fade the object's raw image
    bool TXT = false;            // fade the object's label (drawn yellow) instead
    bool RAW_IMG_ON_OFF = false; // also blink the raw image on and off

    void OnEnable() override;
    void Update() override;

  private:
    lp::Routine waitForBlink();
};
