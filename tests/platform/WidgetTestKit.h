#pragma once
// Small helpers shared by the widget, input and media tests: a behaviour that records the
// calls bound to it, and a way to place a widget on the canvas.
#include <ostream>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"

namespace lp {
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}
inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
} // namespace lp

namespace lp::testkit {

// Records the calls that bindings and animation events make on it.
struct Recorder : ComponentOf<Recorder, Behaviour> {
    std::vector<std::string> calls;
    std::vector<float> values;
    void hit() { calls.push_back("hit"); }
    void take(std::string s) { calls.push_back("take:" + s); }
    void val(float v) {
        calls.push_back("val");
        values.push_back(v);
    }
    void rotate(float h, float v) {
        calls.push_back("rotate");
        values.push_back(h);
        values.push_back(v);
    }
    void down() { calls.push_back("down"); }
    void up() { calls.push_back("up"); }

    static void registerType() {
        Registry::add<Recorder>("TestRecorder")
            .method("hit", &Recorder::hit)
            .method("take", &Recorder::take)
            .method("val", &Recorder::val)
            .method("rotate", dragMethod(&Recorder::rotate))
            .method("down", &Recorder::down)
            .method("up", &Recorder::up);
    }
};

inline Binding bindTo(GameObject* target, const std::string& method, Arg arg = {}) {
    Binding b;
    b.target = target;
    b.method = method;
    b.arg = std::move(arg);
    return b;
}

// A widget with its bottom-left corner at (x, y) on its parent (or the canvas).
inline GameObject* widget(Engine& e, const std::string& name, float x, float y, float w, float h,
                          GameObject* parent = nullptr) {
    GameObject* o = e.createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchor = {0, 0};
    rt->pivot = {0, 0};
    rt->position = {x, y};
    rt->size = {w, h};
    return o;
}

// Resolves deferred object paths against the engine's objects when asked.
struct ImmediateContext : LoadContext {
    Engine* engine = nullptr;
    std::vector<std::pair<std::string, std::function<void(GameObject*)>>> pending;
    void deferObject(const std::string& path, std::function<void(GameObject*)> assign) override {
        pending.emplace_back(path, std::move(assign));
    }
    void resolve() {
        for (auto& [path, assign] : pending)
            assign(engine ? engine->findIncludingInactive(path) : nullptr);
        pending.clear();
    }
};

} // namespace lp::testkit
