/*
 * Turns key presses, controller buttons and stick movement into HUD presses, lever moves and
 * back-key events, by looking names up in one table. Presses and releases go through act(), which
 * remembers in held_ what it has pressed so that the matching release can let go of it. axis()
 * only stores the latest stick and trigger values; frame() has to run regularly to turn them into
 * lever movement.
 */
#include "app/window/Controls.h"

#include <algorithm>
#include <cmath>

#include "drive/GamePlayManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace lp::window {

using A = KeyBinding::Action;

namespace {
// The one table of keys and controller buttons.
const std::vector<KeyBinding> kKeyBindings = {
    {{"Up", "W"}, {"dpup"}, A::LeverUp, {}, "Up / W\tlever up"},
    {{"Down", "S"}, {"dpdown"}, A::LeverDown, {}, "Down / S\tlever down"},
    {{"Space"}, {"b"}, A::Hold, {"BreakBtn", "BrakeBtn"}, "Space\temergency brake (hold)"},
    {{"H"}, {"a"}, A::Click, {"HornBtn"}, "H\thorn"},
    {{"R"}, {"back"}, A::Click, {"WiperBtn"}, "R\twiper"},
    {{"L"}, {"leftstick"}, A::Click, {"LightBtn", "lightBtn", "FogLightBtn"}, "L\tlight"},
    {{"C"}, {"x"}, A::Click, {"CameraBtn"}, "C\tcamera"},
    {{"Left", "A"}, {"leftshoulder", "dpleft"}, A::Click, {"LBtn"}, "Left / A\tleft turn"},
    {{"Right", "D"}, {"rightshoulder", "dpright"}, A::Click, {"RBtn"}, "Right / D\tright turn"},
    {{"Return", "Keypad Enter"}, {"y"}, A::Click, {"ContinueBtn"}, "Enter\tcontinue at a station"},
    {{"Escape"}, {"start"}, A::BackKey, {}, "Esc\tpause / resume"},
};

bool inList(const std::vector<std::string>& l, const std::string& s) {
    return std::find(l.begin(), l.end(), s) != l.end();
}
} // namespace

const std::vector<KeyBinding>& bindings() {
    return kKeyBindings;
}

std::vector<std::string> keyboardHelp() {
    std::vector<std::string> out;
    for (const KeyBinding& b : kKeyBindings)
        out.push_back(b.help);
    // F11 has no entry in the table, so its line is added by hand.
    out.push_back("F11\tfull screen");
    return out;
}

lp::Slider* driveLever() {
    if (!GamePlayManager::instance) return nullptr;
    lp::Slider* s = GamePlayManager::instance->speedUpSlider;
    if (!s || !s->isActiveAndEnabled()) return nullptr;
    return s;
}

float Controls::leverStep(const lp::Slider& s) {
    float step = (s.maxValue - s.minValue) / 20.0f;
    // A whole-number lever from 0 to 8 gives 0.4, which rounds to 0 and would never move it, so
    // the step is raised to 1; a range of 0 to 50 gives 2.5 and a step of 3.
    if (s.wholeNumbers) step = std::max(1.0f, std::round(step));
    return step;
}

bool Controls::moveLever(float delta) {
    lp::Slider* s = driveLever();
    if (!s || !s->interactable) return false;
    s->setValue(s->value() + delta);
    return true;
}

bool Controls::act(const KeyBinding& b, bool down, bool repeat) {
    switch (b.action) {
    case A::LeverUp:
    case A::LeverDown: {
        if (!down) return true;
        lp::Slider* s = driveLever();
        if (!s) return false;
        moveLever(b.action == A::LeverUp ? leverStep(*s) : -leverStep(*s));
        // The key counts as used even if moveLever() refused because the lever is not
        // interactable.
        return true;
    }
    case A::Click:
        // A repeat is reported as used but does not click again; a release is reported as not
        // used.
        if (!down || repeat || !input_) return down;
        for (const std::string& o : b.objects)
            if (input_->click(o)) return true;
        return false;
    case A::Hold:
        if (!input_ || repeat) return true;
        if (down) {
            for (const std::string& o : b.objects)
                if (input_->press(o)) {
                    // Only the object that accepted the press is noted, so the release goes to
                    // that one and not to the other names in the list.
                    held_.push_back(o);
                    return true;
                }
            return false;
        }
        for (const std::string& o : b.objects)
            if (inList(held_, o)) {
                input_->release(o);
                held_.erase(std::find(held_.begin(), held_.end(), o));
            }
        return true;
    case A::BackKey:
        if (!input_ || repeat) return true;
        if (down)
            input_->keyDown("Escape");
        else
            input_->keyUp("Escape");
        return true;
    }
    return false;
}

bool Controls::keyDown(const std::string& key, bool repeat) {
    bool used = false;
    // act() stands before the || so that it still runs when an earlier binding has already used
    // the key.
    for (const KeyBinding& b : kKeyBindings)
        if (inList(b.keys, key)) used = act(b, true, repeat) || used;
    // Every key reaches the scripts under its own name (the back key already has).
    if (!repeat && input_ && key != "Escape") input_->keyDown(key);
    return used;
}

bool Controls::keyUp(const std::string& key) {
    bool used = false;
    for (const KeyBinding& b : kKeyBindings)
        if (inList(b.keys, key)) used = act(b, false, false) || used;
    if (input_ && key != "Escape") input_->keyUp(key);
    return used;
}

void Controls::buttonDown(const std::string& button) {
    for (const KeyBinding& b : kKeyBindings)
        if (inList(b.buttons, button)) act(b, true, false);
}

void Controls::buttonUp(const std::string& button) {
    for (const KeyBinding& b : kKeyBindings)
        if (inList(b.buttons, button)) act(b, false, false);
}

void Controls::axis(const std::string& name, float value) {
    float v = std::fabs(value) < 0.2f ? 0.0f : value; // dead zone
    if (name == "lefty")
        stickY_ = -v; // stick pushed forward is up
    else if (name == "triggerright")
        triggerUp_ = std::max(0.0f, v);
    else if (name == "triggerleft")
        triggerDown_ = std::max(0.0f, v);
}

void Controls::frame(float dt) {
    float push = stickY_ + triggerUp_ - triggerDown_;
    lp::Slider* s = driveLever();
    // The dead zone yields an exact 0, so this comparison is reliable. Clearing the carry keeps a
    // leftover fraction from leaking into the next push.
    if (!s || push == 0) {
        leverCarry_ = 0;
        return;
    }
    // Full deflection sweeps the whole range in about a second and a half.
    leverCarry_ += push * dt * (s->maxValue - s->minValue) / 1.5f;
    // With a whole-number lever from 0 to 8, full push at 60 frames a second adds about 0.089 a
    // frame: the twelfth frame reaches 1.07, moves the lever by 1 and keeps 0.07.
    float step = s->wholeNumbers ? std::trunc(leverCarry_) : leverCarry_;
    if (step != 0) {
        moveLever(step);
        leverCarry_ -= step;
    }
}

} // namespace lp::window
