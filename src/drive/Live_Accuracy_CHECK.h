#pragma once
// Live_Accuracy_CHECK: the accuracy meter of the driving screen ("87%" and a filled bar).
#include "platform/Behaviour.h"

namespace lp {
class Label;
class Image;
} // namespace lp

class Live_Accuracy_CHECK : public lp::ComponentOf<Live_Accuracy_CHECK, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::Label* Accuracy_TXT = nullptr;
    lp::Image* Accu_FillBar = nullptr;

    void Update() override;
};
