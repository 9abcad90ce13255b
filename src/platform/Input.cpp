/*
 * Turns queued pointer, key and slider events into widget actions and into pointer and key state
 * that scripts can poll. The event calls append to a queue, and the function installed on the
 * engine drains it in the frame's input step, so no widget reacts at the moment of the call. A
 * pointer down finds the handler under it and captures it; later moves and the up go to that
 * captured object, wherever the pointer is by then. The static getters read the state left behind,
 * through the Input chosen for the current engine.
 */
#include "platform/Input.h"

#include <algorithm>
#include <map>

#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace lp {

namespace {
// Kept in construction order, which current() relies on when it searches from the newest back.
std::vector<Input*>& inputs() {
    static std::vector<Input*> v;
    return v;
}

bool hitTestable(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        const Component* p = c.get();
        if (dynamic_cast<const Button*>(p) || dynamic_cast<const Slider*>(p) ||
            dynamic_cast<const TouchPad*>(p))
            return true;
        if (auto* g = dynamic_cast<const Graphic*>(p); g && g->raycastTarget) return true;
    }
    return false;
}

// Looks past disabled components, so a disabled first T does not hide an enabled second one.
template <class T> T* enabledComponent(const GameObject& o) {
    for (T* t : o.getComponents<T>())
        if (t->enabled()) return t;
    return nullptr;
}

// Narrower than hitTestable: a Graphic can stop a touch but does not handle it. Whether the widget
// is interactable is not asked here, so such a widget still ends the search in handlerAt.
bool handles(const GameObject& o) {
    return enabledComponent<Button>(o) || enabledComponent<Slider>(o) || enabledComponent<TouchPad>(o);
}
} // namespace

struct Input::Impl {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, SliderSet };
    // Pointer kinds use pos, key kinds use key (and repeat for a down), and SliderSet uses obj and
    // value.
    struct Event {
        Kind kind;
        Vec2 pos{};
        std::string key;
        ObjectRef obj;
        float value = 0;
        bool repeat = false;
    };
    // What the last delivered down took hold of. It lasts until the up, or until another down ends
    // it through endCapture.
    enum class Capture { None, Button, Slider, Pad };

    Input* self = nullptr;
    Engine* engine = nullptr;
    std::vector<Event> queue;
    // Pointer as queued so far (the helpers continue from it).
    bool queuedHeld = false;
    Vec2 queuedPos{};
    // Pointer as delivered.
    bool held = false;
    Vec2 pos{};
    Capture capture = Capture::None;
    ObjectRef captured;
    // Keys: held ones, and the frame each last went down and up.
    std::set<std::string> keysHeld;
    // Frame numbers are compared with the current frame by the getters, so nothing has to be reset
    // when a frame ends.
    std::map<std::string, int64_t> downFrame, upFrame;
    KeyHandler keyHandler;

    void phase() {
        // Events the key handler queues are delivered in this step too, after their key. A
        // handler that answers keys with keys is cut off after a few rounds.
        for (int round = 0; round < 4 && !queue.empty(); ++round) {
            // The batch is moved out first because a handler may push to the queue during
            // delivery, which would invalidate this loop's iterators. Events queued in the fourth
            // round stay for the next frame's step.
            auto events = std::move(queue);
            queue.clear();
            for (Event& e : events)
                deliver(e);
        }
        // Runs after the whole batch so that moves of 4 and 6 in one step are reported as a single
        // 10. freshFrame comes first, or a finger resting still would report the previous frame's
        // drag again.
        if (capture == Capture::Pad)
            if (TouchPad* pad = capturedPad()) {
                freshFrame(*pad);
                fireDrag(*pad);
            }
    }

    int64_t frame() const { return engine->frameCount(); }

    void deliver(Event& e) {
        switch (e.kind) {
        case Kind::Down:
            down(e.pos);
            break;
        case Kind::Move:
            move(e.pos);
            break;
        case Kind::Up:
            up(e.pos);
            break;
        case Kind::KeyDown:
            // insert reports true only for a key that was not held, so a second down without an up
            // between them leaves downFrame alone. The handler is told either way.
            if (!e.repeat && keysHeld.insert(e.key).second) downFrame[e.key] = frame();
            if (keyHandler) keyHandler(*self, e.key, true, e.repeat);
            break;
        case Kind::KeyUp:
            if (keysHeld.erase(e.key)) upFrame[e.key] = frame();
            if (keyHandler) keyHandler(*self, e.key, false, false);
            break;
        case Kind::SliderSet:
            setSlider(e);
            break;
        }
    }

    // An inactive object counts as absent but stays captured, so moves are ignored while it is
    // hidden and work again if it returns before the up.
    GameObject* capturedObject() const {
        GameObject* o = captured.get();
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    TouchPad* capturedPad() const {
        GameObject* o = capturedObject();
        return o ? enabledComponent<TouchPad>(*o) : nullptr;
    }

    // Clears the drag on first use in a frame, so it must run before anything adds to or fires it.
    // A move of 5 in frame 10 and 3 in frame 11 gives 3 in frame 11, not 8.
    void freshFrame(TouchPad& pad) {
        if (pad.state_.frame == frame()) return;
        pad.state_.frame = frame();
        pad.state_.drag = {};
    }

    // The callback argument carries only the scaled x; the full vector is in eventDrag_ while the
    // callbacks run, and the former value is put back afterwards. A zero drag fires nothing.
    void fireDrag(TouchPad& pad) {
        if (pad.state_.drag == Vec2{}) return;
        Vec2 amount = pad.state_.drag * pad.sensitivity;
        Vec2 saved = TouchPad::eventDrag_;
        TouchPad::eventDrag_ = amount;
        Arg a = amount.x;
        invokeAll(pad.onDrag, &a);
        TouchPad::eventDrag_ = saved;
    }

    void endCapture() {
        // A touch that ends without its own release (a second down): let go quietly,
        // except that a touch pad still hears the finger leave.
        GameObject* o = captured.get();
        // The capture is copied and cleared before any callback runs, so the callbacks find the
        // touch already over.
        Capture kind = capture;
        capture = Capture::None;
        captured = {};
        if (!o) return;
        if (kind == Capture::Button)
            if (auto* b = o->getComponent<Button>()) b->pressed_.on = false;
        if (kind == Capture::Pad)
            if (auto* pad = o->getComponent<TouchPad>(); pad && pad->state_.touching) {
                pad->state_.touching = false;
                invokeAll(pad->onFingerUp);
            }
    }

    // A slider taller than it is wide (the speed lever) runs bottom to top, others left to right.
    void sliderFromPointer(Slider& s, Vec2 p) {
        // Example for a slider 40 wide and 300 high at y 200, with range 0 to 10: a pointer at y
        // 275 gives t = 75 / 300 = 0.25 and the value 2.5. Beyond either end t is clamped, and a
        // rectangle without size gives minValue.
        auto* rt = s.gameObject().getComponent<RectTransform>();
        if (!rt) return;
        Rect r = rt->canvasRect();
        float t = 0;
        if (r.h > r.w)
            t = r.h > 0 ? clamp01((p.y - r.y) / r.h) : 0;
        else
            t = r.w > 0 ? clamp01((p.x - r.x) / r.w) : 0;
        s.setValue(s.minValue + t * (s.maxValue - s.minValue));
    }

    void down(Vec2 p) {
        if (capture != Capture::None) endCapture();
        held = true;
        pos = p;
        // held and pos are already set, so scripts see the pointer as held even when the touch
        // meets no handler.
        GameObject* h = self->handlerAt(p);
        if (!h) return;
        if (Button* b = enabledComponent<Button>(*h)) {
            // Returning without a capture makes the rest of this touch, its up included, do
            // nothing.
            if (!b->interactable) return;
            b->pressed_.on = true;
            capture = Capture::Button;
            captured = h;
        } else if (Slider* s = enabledComponent<Slider>(*h)) {
            if (!s->interactable) return;
            capture = Capture::Slider;
            captured = h;
            sliderFromPointer(*s, p);
        } else if (TouchPad* pad = enabledComponent<TouchPad>(*h)) {
            capture = Capture::Pad;
            captured = h;
            freshFrame(*pad);
            pad->state_.touching = true;
            // The first move is measured from here, so a touch that lands far from the previous
            // one causes no jump.
            pad->state_.last = p;
            invokeAll(pad->onFingerDown);
        }
    }

    void move(Vec2 p) {
        pos = p;
        if (!held) return;
        GameObject* o = capturedObject();
        if (!o) return;
        if (capture == Capture::Slider) {
            if (Slider* s = enabledComponent<Slider>(*o); s && s->interactable) sliderFromPointer(*s, p);
        } else if (capture == Capture::Pad) {
            if (TouchPad* pad = enabledComponent<TouchPad>(*o); pad && pad->state_.touching) {
                freshFrame(*pad);
                // Adds up steps between successive positions: from x 100 to 104 and then 110 gives
                // 4 + 6 = 10.
                pad->state_.drag = pad->state_.drag + (p - pad->state_.last);
                pad->state_.last = p;
            }
        }
    }

    void up(Vec2 p) {
        pos = p;
        held = false;
        Capture kind = capture;
        GameObject* o = captured.get();
        capture = Capture::None;
        captured = {};
        if (!o) return;
        if (kind == Capture::Button) {
            Button* b = o->getComponent<Button>();
            if (!b) return;
            b->pressed_.on = false;
            // The handler is looked up again at the release point, so sliding off the button
            // before letting go cancels the click.
            if (o->activeInHierarchy() && self->handlerAt(p) == o) b->click();
        } else if (kind == Capture::Pad) {
            TouchPad* pad = o->getComponent<TouchPad>();
            if (!pad || !pad->state_.touching) return;
            pad->state_.touching = false;
            if (o->activeInHierarchy() && pad->enabled()) {
                // The capture is already cleared, so phase() will not fire this pad's drag; the
                // last movement has to be reported here, before onFingerUp.
                freshFrame(*pad);
                fireDrag(*pad);
            }
            // Objects are freed only at the end of the frame, but a call may remove the pad itself.
            if (o->isDestroyed()) return;
            // Fetched again because a drag callback may have removed the component, leaving the
            // old pointer dangling.
            if ((pad = o->getComponent<TouchPad>())) invokeAll(pad->onFingerUp);
        }
    }

    // All conditions are checked at delivery, not when queued, since the slider may have been
    // hidden, disabled or covered in between.
    void setSlider(const Event& e) {
        GameObject* o = e.obj.get();
        if (!o || !o->activeInHierarchy()) return;
        Slider* s = enabledComponent<Slider>(*o);
        auto* rt = o->getComponent<RectTransform>();
        if (!s || !rt || !s->interactable) return;
        if (self->handlerAt(rt->canvasRect().center()) != o) return;
        s->setValue(e.value);
    }

    // Tracks the pointer as it will be once the queue is delivered; held and pos lag behind until
    // then.
    void push(Kind k, Vec2 p) {
        queue.push_back({k, p, {}, {}, 0});
        if (k == Kind::Down) queuedHeld = true;
        if (k == Kind::Up) queuedHeld = false;
        queuedPos = p;
    }

    // Measures the rectangle at the time of the call, so a widget that moves before delivery is
    // touched at its old centre. On false, out is left unchanged.
    bool centreOf(const std::string& name, Vec2& out, GameObject** obj = nullptr) const {
        GameObject* o = engine->find(name);
        if (!o) return false;
        auto* rt = o->getComponent<RectTransform>();
        if (!rt) return false;
        out = rt->canvasRect().center();
        if (obj) *obj = o;
        return true;
    }
};

Input::Input(Engine& engine) : impl_(new Impl) {
    impl_->self = this;
    impl_->engine = &engine;
    engine.setInputPhase([this] { impl_->phase(); });
    inputs().push_back(this);
}

Input::~Input() {
    // The installed function captures this, so it must be removed before impl_ is deleted.
    impl_->engine->setInputPhase(nullptr);
    auto& v = inputs();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    delete impl_;
}

Input* Input::current() {
    auto& v = inputs();
    Engine* e = Engine::current();
    // When no Input belongs to the current engine, the newest one answers instead.
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if ((*it)->impl_->engine == e) return *it;
    return v.empty() ? nullptr : v.back();
}

void Input::pointerDown(Vec2 pos) {
    impl_->push(Impl::Kind::Down, pos);
}
void Input::pointerMove(Vec2 pos) {
    impl_->push(Impl::Kind::Move, pos);
}
void Input::pointerUp(Vec2 pos) {
    impl_->push(Impl::Kind::Up, pos);
}
void Input::keyDown(const std::string& key, bool repeat) {
    impl_->queue.push_back({Impl::Kind::KeyDown, {}, key, {}, 0, repeat});
}
void Input::keyUp(const std::string& key) {
    impl_->queue.push_back({Impl::Kind::KeyUp, {}, key, {}, 0});
}
void Input::setKeyHandler(KeyHandler handler) {
    impl_->keyHandler = std::move(handler);
}

bool Input::click(const std::string& name) {
    Vec2 c;
    if (!impl_->centreOf(name, c)) return false;
    pointerDown(c);
    pointerUp(c);
    return true;
}

bool Input::press(const std::string& name) {
    Vec2 c;
    if (!impl_->centreOf(name, c)) return false;
    pointerDown(c);
    return true;
}

// The up lands on the named object, not the pressed one: pressing one button and releasing over a
// separate one clicks neither.
bool Input::release(const std::string& name) {
    Vec2 c;
    if (!impl_->centreOf(name, c)) return false;
    pointerUp(c);
    return true;
}

bool Input::drag(const std::string& name, float dx, float dy) {
    Vec2 c;
    if (!impl_->centreOf(name, c)) return false;
    Vec2 d{dx, dy};
    // While held, each call continues from the last queued position: from (640, 360), two drags of
    // (30, 0) end at (700, 360). The named object must still be found, though its centre is then
    // unused.
    if (impl_->queuedHeld) {
        pointerMove(impl_->queuedPos + d);
    } else {
        pointerDown(c);
        pointerMove(c + d);
        pointerUp(c + d);
    }
    return true;
}

bool Input::slider(const std::string& name, float value) {
    Vec2 c;
    GameObject* o = nullptr;
    if (!impl_->centreOf(name, c, &o)) return false;
    impl_->queue.push_back({Impl::Kind::SliderSet, c, {}, ObjectRef(o), value});
    return true;
}

bool Input::getKeyDown(const std::string& key) {
    Input* in = current();
    if (!in) return false;
    auto it = in->impl_->downFrame.find(key);
    // A key that goes down in frame 12 matches in frame 12 and no longer in 13. If it is also
    // released in frame 12, getKeyUp is true as well while getKey is false.
    return it != in->impl_->downFrame.end() && it->second == in->impl_->frame();
}

bool Input::getKey(const std::string& key) {
    Input* in = current();
    return in && in->impl_->keysHeld.count(key);
}

bool Input::getKeyUp(const std::string& key) {
    Input* in = current();
    if (!in) return false;
    auto it = in->impl_->upFrame.find(key);
    return it != in->impl_->upFrame.end() && it->second == in->impl_->frame();
}

bool Input::pointerHeld() {
    Input* in = current();
    return in && in->impl_->held;
}

Vec2 Input::pointerPosition() {
    Input* in = current();
    return in ? in->impl_->pos : Vec2{};
}

GameObject* Input::hitTest(Vec2 pos) const {
    GameObject* top = nullptr;
    // There is no early exit: a later match replaces an earlier one, so the result depends on
    // forEachWidget visiting the topmost widget last.
    forEachWidget(*impl_->engine, [&](GameObject& o, const Rect& r) {
        if (r.contains(pos) && hitTestable(o)) top = &o;
    });
    return top;
}

GameObject* Input::handlerAt(Vec2 pos) const {
    // Climbs only from the topmost hit. A picture inside a button leads to the button, while a
    // picture with no handling parent yields nullptr even if a button lies behind it.
    for (GameObject* o = hitTest(pos); o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (handles(*o)) return o;
    return nullptr;
}

} // namespace lp
