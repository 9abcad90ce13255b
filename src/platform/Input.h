#pragma once
// Player input: pointer (mouse or finger) and keys. The window and the headless runner
// queue events; the engine delivers them in the input step of the frame, where pointer
// events are hit-tested against the widgets and keys become readable by scripts.
//
// Pointer rules (one pointer):
// - A touch goes to the topmost hit-testable widget under it (see hitTest), then to the
//   nearest of that object and its parents that has a Button, Slider or TouchPad. A
//   widget that blocks touches but handles none (a picture) swallows the touch.
// - Button: down presses it, up on the same button clicks it (fires onClick). A button
//   that is not interactable still takes the touch and does nothing.
// - Slider: down and every move while held set the value from the pointer's x across the
//   slider's rectangle (onValueChanged fires when the value changes).
// - TouchPad: down fires onFingerDown; moves accumulate the frame's drag; once in each
//   frame in which the finger moved (the frame of the release included) onDrag fires;
//   up fires onFingerUp.
// Key rules: getKeyDown is true only in the frame the key went down, getKey while it is
// held, getKeyUp in the frame it was released. "Escape" is the device back key. A key
// handler (see setKeyHandler) hears every key event as it is delivered, repeats included;
// the events it queues are delivered in the same input step, after the key.
//
// An Input must be destroyed before its engine.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace lp {

class Engine;
class GameObject;

class Input {
  public:
    // Installs the input step on the engine (one Input per engine).
    explicit Input(Engine& engine);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    // The Input of the current engine (or the latest one made), or nullptr.
    static Input* current();

    // ---- events, queued; positions in reference pixels (1280×720, y up) ----
    void pointerDown(Vec2 pos);
    void pointerMove(Vec2 pos);
    void pointerUp(Vec2 pos);
    // "Escape" is the device back key. A repeat (the key held down, repeating) reaches only
    // the key handler: to the scripts the key stays down.
    void keyDown(const std::string& key, bool repeat = false);
    void keyUp(const std::string& key);

    // Called in the input step for every key event, as it is delivered: the front ends' key
    // table turns keys into presses of widgets here. One handler per Input (null: none).
    using KeyHandler = std::function<void(Input&, const std::string& key, bool down, bool repeat)>;
    void setKeyHandler(KeyHandler handler);

    // Helpers for the headless runner and tests. They find the object among active ones
    // (Engine::find) and queue ordinary pointer events at the centre of its widget
    // rectangle, so a non-interactable or covered button is not clicked. False when there
    // is no such active object or it has no RectTransform.
    bool click(const std::string& objectName);
    bool press(const std::string& objectName);
    bool release(const std::string& objectName);
    // Drags the pointer by (dx, dy) over one frame: from the pointer's held position, or,
    // when it is not held, as a whole swipe (down at the centre, move, up).
    bool drag(const std::string& objectName, float dx, float dy);
    // Moves a slider to a value as a finger would: in the input step, when the slider is
    // the one a touch at its centre reaches and it is interactable, the value is set and
    // onValueChanged fires (if it changed).
    bool slider(const std::string& objectName, float value);

    // ---- state read by scripts (this frame) ----
    static bool getKeyDown(const std::string& key);
    static bool getKey(const std::string& key);
    static bool getKeyUp(const std::string& key);
    static bool pointerHeld();
    static Vec2 pointerPosition();

    // The topmost widget object that would take a touch at `pos`, or nullptr. Hit-testable
    // are active objects with a RectTransform and an enabled Button, Slider, TouchPad or
    // Graphic with raycastTarget; labels do not block by default.
    GameObject* hitTest(Vec2 pos) const;
    // The object whose Button, Slider or TouchPad handles a touch at `pos`, or nullptr.
    GameObject* handlerAt(Vec2 pos) const;

    struct Impl;

  private:
    Impl* impl_;
};

} // namespace lp
