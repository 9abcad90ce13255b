#pragma once
// Enable_Time_Lbl: shows a free-reward wait as minutes and seconds ("29:59") on its label, and
// nothing once the wait is over. The object's name picks the wait: "Spin_TIMER_TXT" the long
// one (free spin, the shop's free coins), "FreeCoin_TIMER_TXT" the short one (the inventory's
// free coins). `caption` goes in front of the time ("NEXT FREE SPIN IN ").
#include <string>

#include "platform/Behaviour.h"

class Enable_Time_Lbl : public lp::ComponentOf<Enable_Time_Lbl, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    float minutes = 0, seconds = 0;
    float secTimer = 0; // the wait shown, seconds
    std::string caption;

    void Update() override;

    // "mm:ss" of a wait of t seconds (each part at least two digits); "" when t is not above 0.
    static std::string format(float t);
};
