#pragma once
// Player input: pointer (mouse or finger) and keys. The window and the headless runner
// queue events; the engine delivers them in the input step of the frame, where pointer
// events are hit-tested against the widgets and keys become readable by scripts.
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
    static Input* current();

    // ---- events, queued; positions in reference pixels (1280×720, y up) ----
    void pointerDown(Vec2 pos);
    void pointerMove(Vec2 pos);
    void pointerUp(Vec2 pos);
    void keyDown(const std::string& key); // "Escape" is the device back key
    void keyUp(const std::string& key);

    // Presses and releases the pointer at the centre of the named object's widget rectangle
    // (found among active objects); false when there is no such object.
    bool click(const std::string& objectName);
    bool press(const std::string& objectName);
    bool release(const std::string& objectName);
    // Drags the pointer across a touch pad by (dx, dy) over one frame.
    bool drag(const std::string& objectName, float dx, float dy);
    // Moves a slider to a value as a finger would (through the change event).
    bool slider(const std::string& objectName, float value);

    // ---- state read by scripts (this frame) ----
    static bool getKeyDown(const std::string& key);
    static bool getKey(const std::string& key);
    static bool getKeyUp(const std::string& key);
    static bool pointerHeld();
    static Vec2 pointerPosition();

    // The topmost widget object that would take a touch at `pos`, or nullptr.
    GameObject* hitTest(Vec2 pos) const;

    struct Impl;

private:
    Impl* impl_;
};

} // namespace lp
