#pragma once
// Train_Info: the train-information panel. For the chosen train type it shows the top speed and
// the time to reach it, each with a bar, and highlights that type's button. Its creation writes
// the times to top speed of the four types (16 to 19 seconds).
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class GameObject;
class Label;
class Image;
} // namespace lp

class Train_Info : public lp::ComponentOf<Train_Info, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    int Index = 1; // the train type shown, 1 to 4
    lp::Label* Speed_Info_TXT = nullptr;
    lp::Label* Accelerator_TXT = nullptr;
    lp::Image* Speed_Fillbar = nullptr;
    lp::Image* acceleratorFillbar = nullptr;
    std::vector<lp::GameObject*> Selected_Obj; // highlight of each train type's button

    // The seconds to top speed of train types 1 to 4.
    static int reachTopSeconds(int trainType);
    // Full bars: a top speed of 220 km/h and 19 seconds.
    static constexpr float kFullSpeed = 220, kFullReachTop = 19;

    void Awake() override;
    void Update() override;
    // Bound to the train buttons of the panel.
    void select_BT(int trainType);
};
