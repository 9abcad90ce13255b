#pragma once
// AutoType: a label that types itself out, one character about every two frames, each time it
// is shown. `Wait_Obj` (a "tap to continue" hint, say) is shown while the text is being typed.
// Each letter waits a frame and then `letterPause` × the frame's time step, so the typing goes
// on while the game is frozen. Hiding the label mid-way leaves the text cut short; showing it
// again types what it then holds.
#include <string>

#include "platform/Behaviour.h"

namespace lp {
class GameObject;
class Label;
} // namespace lp

class AutoType : public lp::ComponentOf<AutoType, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::GameObject* Wait_Obj = nullptr; // optional

    void OnEnable() override;

    const std::string& fullText() const { return message; }

  private:
    lp::Routine TypeText();
    float letterPause = 0.03f;
    std::string message;
};
