#pragma once
// Interface widgets. Laid out at the reference resolution of 1280×720 (landscape): a
// widget's rectangle comes from its RectTransform and those of its parents. The window
// scales the reference canvas to fit; headless, the widgets are plain state.
#include <functional>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace lp {

inline constexpr float kReferenceWidth = 1280.0f;
inline constexpr float kReferenceHeight = 720.0f;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0; // x, y: bottom-left corner in reference pixels (y up)
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Places a widget inside its parent's rectangle (or the whole canvas): the anchor point
// (0..1 of the parent), the pivot (0..1 of this rectangle), the offset of the pivot from
// the anchor and the size, all in reference pixels.
class RectTransform : public ComponentOf<RectTransform> {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{100, 100};
    // Rectangle on the canvas (reference pixels, y up).
    Rect canvasRect() const;
};

// A call bound to an event: the registered method `method` of a behaviour on `target`.
struct Binding {
    GameObject* target = nullptr;
    std::string method;
    Arg arg;
    // Calls the first behaviour on the target that registers the method; warns when none does.
    void invoke(const Arg* dynamicArg = nullptr) const;
};

// Scene files write a binding as {"target": "AllScripts", "method": "buttonClicked", "arg": "horn"}.
template <> struct FieldCodec<Binding> {
    static std::string read(const json& j, Binding& out, LoadContext& ctx);
    static json write(const Binding& b);
};

// Common base of drawable widgets. Order of drawing is the order of the objects in the
// scene (parents before children); later widgets are on top and are hit first.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true; // blocks touches that land on it
};

class Label : public ComponentOf<Label, Graphic> {
public:
    // May hold colour tags, kept as written: "<color=#ff0000>Over</color> Speeding".
    std::string text;
    float fontSize = 24;
    std::string alignment = "center"; // left, center, right
    Label() { raycastTarget = false; }
    // The text without its rich-text tags.
    std::string plainText() const;
};

class Image : public ComponentOf<Image, Graphic> {
public:
    std::string sprite;    // picture, by asset name
    float fillAmount = 1;  // 0..1, for filled pictures (meters, countdowns)
    bool filled = false;
    void setFillAmount(float f) { fillAmount = clamp01(f); }
};

class RawImage : public ComponentOf<RawImage, Graphic> {
public:
    std::string texture; // by asset name
};

class Button : public ComponentOf<Button> {
public:
    bool interactable = true;
    std::vector<Binding> onClick;
    // Fires the click bindings (as a finished tap does). Ignored while not interactable.
    void click();
    bool pressed() const { return pressed_; }

private:
    friend class Input;
    bool pressed_ = false;
};

class Slider : public ComponentOf<Slider> {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<Binding> onValueChanged; // called with the new value as a float argument

    float value() const { return value_; }
    // Clamps (and rounds with wholeNumbers); fires onValueChanged when the value changes.
    void setValue(float v);
    // Sets the value without firing the event.
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setMaxValue(float v);
    void setMinValue(float v);

private:
    float value_ = 0;
};

// On-screen touch pad: while a finger is down on it, reports how far it moved this frame.
class TouchPad : public ComponentOf<TouchPad> {
public:
    std::vector<Binding> onFingerDown;
    std::vector<Binding> onFingerUp;
    bool isTouching() const { return touching_; }
    // Drag of this frame in reference pixels (0 when the finger did not move).
    Vec2 drag() const { return drag_; }

private:
    friend class Input;
    bool touching_ = false;
    Vec2 drag_{};
    Vec2 last_{};
};

} // namespace lp
