#pragma once
// Keyboard and game controller → the game's own controls. The keys press the HUD buttons
// through the input system (lp::Input::click/press/release on the button's object), so the
// game sees exactly what a touch on the button does; the lever keys move the speed lever
// through Slider::setValue so that its change event fires. Every key also reaches the
// scripts as a key event under its name ("Escape" is the back key, which pauses a drive).
//
// The table of bindings is kKeyBindings in Controls.cpp; keyboardHelp() lists it for the
// pause panel and the README.
#include <string>
#include <vector>

namespace lp {
class Input;
class Slider;
} // namespace lp

namespace lp::window {

struct KeyBinding {
    enum class Action {
        LeverUp,   // one lever step up per press (and per key repeat)
        LeverDown, // one step down
        Click,     // a tap on the first active object of `objects`
        Hold,      // pressed while the key is down, released when it comes up
        BackKey,   // the device back key: the "Escape" key event
    };
    std::vector<std::string> keys;    // key names as the window reports them ("Up", "W", "Space")
    std::vector<std::string> buttons; // game controller buttons ("a", "start", "dpup")
    Action action;
    std::vector<std::string> objects; // HUD objects, first active one is used
    std::string help;                 // "Up / W\tlever up": the keys, a tab, what they do
};

const std::vector<KeyBinding>& bindings();
// One line per binding (keys, a tab, what they do), for the pause panel.
std::vector<std::string> keyboardHelp();

// The speed lever the keys move: the drive controller's lever when there is a drive.
lp::Slider* driveLever();

class Controls {
  public:
    explicit Controls(lp::Input* input = nullptr) : input_(input) {}
    void setInput(lp::Input* input) { input_ = input; }

    // A key went down (`repeat`: held and repeating) or up. Returns true when a binding used it.
    bool keyDown(const std::string& key, bool repeat);
    bool keyUp(const std::string& key);
    // Controller buttons by name, axes by name ("lefty", "triggerleft", "triggerright") in -1..1.
    void buttonDown(const std::string& button);
    void buttonUp(const std::string& button);
    void axis(const std::string& name, float value);
    // Moves the lever for the controller's stick and triggers held over `dt` real seconds.
    void frame(float dt);

    // Lever step of one key press for a slider: a twentieth of its range, at least 1 for
    // whole numbers.
    static float leverStep(const lp::Slider& s);
    // Moves the lever by `delta` through Slider::setValue; false when there is no usable lever.
    static bool moveLever(float delta);

  private:
    bool act(const KeyBinding& b, bool down, bool repeat);
    lp::Input* input_;
    float stickY_ = 0, triggerUp_ = 0, triggerDown_ = 0;
    float leverCarry_ = 0;          // controller movement not applied yet (whole-number levers)
    std::vector<std::string> held_; // objects held down by a key or button
};

} // namespace lp::window
