#pragma once
// The keyboard and the game controller: one table of keys and controller buttons → the
// HUD's widgets, used by every front end. bindKeys installs it on an Input's key handler, so
// a key acts in the frame's input step, whoever sent it: the window's keyboard, a controller
// button (sent as the key it stands for, see keyForButton), or a `{"key": "Up"}` line of an
// input file in `locopilot run` and `locopilot drive`. The keys press the widgets as a finger
// would (lp::Input::click/press/release/slider), so a covered or disabled widget does
// nothing. Every key also reaches the scripts under its own name; "Escape" is the back key.
//
//   lp::app::bindKeys(input);
//   input.keyDown("Up");     // next input step: the lever one step up
#include <string>
#include <vector>

namespace lp {
class Input;
} // namespace lp

namespace lp::game {
struct LeverView;
} // namespace lp::game

namespace lp::app {

struct KeyBinding {
    enum class Action {
        LeverUp,   // one lever step up per press (and per key repeat)
        LeverDown, // one step down
        Click,     // a tap on the first of `objects` that is up and uncovered
        Hold,      // pressed while the key is down, released when it comes up
        BackKey,   // the back key itself: the scripts read it
        LookLeft,  // a short drag on the first of `objects` (a look-around pad), per press and repeat
        LookRight,
    };
    std::vector<std::string> keys;    // key names as the window reports them ("Up", "W", "Space")
    std::vector<std::string> buttons; // game controller buttons ("a", "start", "dpup")
    Action action;
    std::vector<std::string> objects; // HUD objects, in the order they are tried
    std::string keysHelp, buttonsHelp, what;
    // Controller buttons that stand for this binding's key while the drive is paused (the
    // pause panel is up), in place of what they do while driving.
    std::vector<std::string> pausedButtons = {};
};

const std::vector<KeyBinding>& keyBindings();

// The look-around pad that the look keys and the controller's right stick drag (the cab camera
// in a drive, the camera round the train in the train-selection view), and how far one look
// key press drags it, in reference pixels.
inline constexpr const char* kLookPad = "LookPad";
inline constexpr float kLookKeyDrag = 60;

// The key a controller button stands for (its binding's first key), or "" when it has none.
std::string keyForButton(const std::string& button);
// The key a controller button's press or release stands for now: while the drive is paused a
// button of a binding's `pausedButtons` stands for that binding's key; a release always stands
// for the key its press stood for (a brake held into the pause is let go as the brake).
std::string keyForButtonEvent(const std::string& button, bool down);

// The key help of the pause panel: one line per key binding, "keys\twhat it does", then the
// controller in a few lines without a tab.
std::vector<std::string> keyHelp();

// Makes the keys press the HUD's widgets on this input path (replaces its key handler).
void bindKeys(lp::Input& input);

// The lever step of one key press: a twentieth of the lever's range, at least 1 for whole
// numbers.
float leverStep(const lp::game::LeverView& lever);

} // namespace lp::app
