#pragma once
// Interface widgets. Laid out at the reference resolution of 1280×720 (landscape): a
// widget's rectangle comes from its RectTransform and those of its parents. The window
// scales the reference canvas to fit; headless, the widgets are plain state.
#include <cstdint>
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
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

// Places a widget inside its parent's rectangle (or the whole canvas): the anchor point
// (0..1 of the parent), the pivot (0..1 of this rectangle), the offset of the pivot from
// the anchor and the size, all in reference pixels.
//
// The parent rectangle is that of the nearest ancestor with a RectTransform; a widget with
// none above it is placed on the 1280×720 canvas. The object's Transform adds to this, so
// that effects which pulse or slide a widget through its transform move what is drawn and
// touched: its local position (x, y) shifts the pivot and its local scale (x, y) scales the
// rectangle about the pivot, and the offsets and sizes of its children with it.
class RectTransform : public ComponentOf<RectTransform> {
  public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{100, 100};
    // Rectangle on the canvas (reference pixels, y up).
    Rect canvasRect() const;
};

// How a widget is turned on the canvas: the turns about the depth axis (the local rotation's
// z) of it and of every widget above it, each about its own pivot, so that the children of a
// turned widget (the prize labels on a wheel) turn with it. Rectangles (canvasRect) are laid out
// unturned and what is drawn for the widget is turned by this; touches are not turned.
struct CanvasTurn {
    // p' = (a·x + b·y + tx, c·x + d·y + ty)
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // The turn of `inner` followed by this one.
    CanvasTurn after(const CanvasTurn& inner) const;
    // A turn of `degrees` (counter-clockwise, y up) about `centre`.
    static CanvasTurn about(Vec2 centre, float degrees);
};
CanvasTurn canvasTurn(const GameObject& o);
// The turn of a widget's own transform about the depth axis, degrees counter-clockwise (the
// part of its rotation about z only).
float widgetAngle(const GameObject& o);

// Visits the active objects that carry a RectTransform in drawing order: the current
// scene's objects and then the persistent ones, each tree depth first, parents before
// children, in creation order. Later ones are drawn on top. Inactive subtrees are skipped.
void forEachWidget(const Engine& engine, const std::function<void(GameObject&, const Rect&)>& fn);

// A call bound to an event: the registered method `method` of a behaviour on `target`.
struct Binding {
    GameObject* target = nullptr;
    std::string method;
    Arg arg;
    // Calls the first behaviour on the target that registers the method, with `arg`, or
    // with `dynamicArg` when `arg` is empty (a slider's value). Warns when the target is
    // missing (never set, or destroyed) or no behaviour on it registers the method.
    // "SetActive" with a boolean argument switches the target object itself on or off.
    void invoke(const Arg* dynamicArg = nullptr) const;

    // Last target checked to be a live object (so a destroyed target is never called).
    mutable const GameObject* checkedTarget_ = nullptr;
    mutable uint64_t checkedId_ = 0;
};

// Calls every binding of an event in order.
void invokeAll(const std::vector<Binding>& bindings, const Arg* dynamicArg = nullptr);

// Scene files write a binding as {"target": "AllScripts", "method": "buttonClicked", "arg": "horn"}.
// "arg" is optional: a string, a number (whole numbers become int) or a boolean.
template <> struct FieldCodec<Binding> {
    static std::string read(const json& j, Binding& out, LoadContext& ctx);
    static void write(const Binding& b, json& out);
};

namespace detail {
// An argument of a binding or animation event in a scene file; null means none.
std::string readArg(const json& j, Arg& out);
json writeArg(const Arg& a);
} // namespace detail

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
    // The text without its rich-text tags (<color=..>, </color>, <b>, </b>, <i>, </i>,
    // <size=..>, </size>); any other '<' is kept as text.
    std::string plainText() const;
};

class Image : public ComponentOf<Image, Graphic> {
  public:
    std::string sprite;   // picture, by asset name
    float fillAmount = 1; // 0..1, for filled pictures (meters, countdowns)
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
    // Fires the click bindings (as a finished tap does). Ignored while not interactable,
    // disabled or on an inactive object.
    void click();
    // Held down by the pointer (pressed and not yet released).
    bool pressed() const { return pressed_.on; }

  private:
    friend class Input;
    struct Pressed {
        bool on = false;
        Pressed() = default;
        Pressed(const Pressed&) {} // a copy starts released
        Pressed& operator=(const Pressed&) { return *this; }
    } pressed_;
};

// A value in [minValue, maxValue]. value() is always kept inside the range (and rounded
// with wholeNumbers), even after the range fields are changed directly.
class Slider : public ComponentOf<Slider> {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<Binding> onValueChanged; // called with the new value as a float argument

    float value() const { return constrain(value_); }
    // Clamps (and rounds with wholeNumbers); fires onValueChanged when the value changes.
    void setValue(float v);
    // Sets the value without firing the event.
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    // Change the range; fires onValueChanged when the value changes as a result.
    void setMaxValue(float v);
    void setMinValue(float v);

    // Scene files: the value as written, kept within the range whatever order the fields come in.
    void loadValue(float v) { value_ = v; }

  private:
    float constrain(float v) const;
    // Keeps the constrained value and fires onValueChanged when it differs from `before`.
    void settle(float before);
    float value_ = 0;
};

// On-screen touch pad: while a finger is down on it, reports how far it moved this frame.
//
// Events: onFingerDown and onFingerUp when the finger touches and leaves; onDrag once in
// each frame in which the finger moved while down (the frame it is lifted included), with
// the frame's drag amounts (the movement in reference pixels × `sensitivity`). A finger
// held still sends no drag, so what a drag set going (a camera's turn rate) carries on
// until the script itself lets it run down. An onDrag method gets the
// horizontal amount as its float argument; both amounts are readable during the call from
// TouchPad::eventDrag(). A method taking both is registered with dragMethod:
//
//   .method("PlayerRotation", lp::dragMethod(&TouchScreen_Control::PlayerRotation))
class TouchPad : public ComponentOf<TouchPad> {
  public:
    std::vector<Binding> onFingerDown;
    std::vector<Binding> onFingerUp;
    std::vector<Binding> onDrag;
    float sensitivity = 0.05f;

    bool isTouching() const { return state_.touching; }
    // Drag of this frame in reference pixels (0 when the finger did not move).
    Vec2 drag() const;
    // The drag amounts of the onDrag event being delivered (zero outside one).
    static Vec2 eventDrag();

  private:
    friend class Input;
    struct State {
        bool touching = false;
        Vec2 drag{};
        Vec2 last{};
        int64_t frame = -1; // frame the drag belongs to
        State() = default;
        State(const State&) {} // a copy starts untouched
        State& operator=(const State&) { return *this; }
    } state_;
    static Vec2 eventDrag_;
};

// Adapts a method taking the horizontal and vertical drag amounts to a touch pad's onDrag event.
template <class T> std::function<void(T&, const Arg&)> dragMethod(void (T::*fn)(float, float)) {
    return [fn](T& t, const Arg&) {
        Vec2 d = TouchPad::eventDrag();
        (t.*fn)(d.x, d.y);
    };
}

} // namespace lp
