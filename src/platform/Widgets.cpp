/*
 * Works out where widgets lie on the canvas and carries their events to script methods. Rectangles
 * are computed afresh from the chain of RectTransforms on each request, by one placing step that
 * serves both single lookups and the walk over whole scenes; rotation is left out of them and
 * handled as a separate transform. Buttons and sliders fire lists of bindings, and each binding
 * confirms its target is live before finding the method by name. Bindings are also read from and
 * written to JSON here, with targets resolved later through the load context.
 */
#include "platform/Widgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace lp {

// ---------------------------------------------------------------- layout

namespace {

// The defaults describe the whole reference canvas at scale 1, which is the parent of a widget
// with no RectTransform above it.
struct Layout {
    Rect rect{0, 0, kReferenceWidth, kReferenceHeight};
    Vec2 scale{1, 1};
};

// Offsets use the parent's scale, while the size also uses the widget's own. For example, with a
// parent at x 100, width 200 and scale 2, an anchor of 0.5 gives 200 and an offset of 10 puts the
// pivot at 220; a size of 50 at local scale 1 becomes 100 wide, so with pivot 0.5 the left edge is
// 170.
Layout place(const RectTransform& rt, const Layout& parent) {
    const Transform& t = rt.gameObject().transform();
    Vec3 lp = t.localPosition();
    Vec3 ls = t.localScale();
    Layout out;
    out.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    Vec2 anchorPt{parent.rect.x + rt.anchor.x * parent.rect.w, parent.rect.y + rt.anchor.y * parent.rect.h};
    Vec2 pivotPt{anchorPt.x + (rt.position.x + lp.x) * parent.scale.x,
                 anchorPt.y + (rt.position.y + lp.y) * parent.scale.y};
    float w = rt.size.x * out.scale.x;
    float h = rt.size.y * out.scale.y;
    float x0 = pivotPt.x - rt.pivot.x * w;
    float y0 = pivotPt.y - rt.pivot.y * h;
    // A mirrored widget (negative scale) extends the other way from its pivot.
    out.rect = {w < 0 ? x0 + w : x0, h < 0 ? y0 + h : y0, std::fabs(w), std::fabs(h)};
    return out;
}

// Ancestors without a RectTransform are passed over, so their position and scale do not affect the
// layout. The walk in visit treats them the same way.
const RectTransform* parentRect(const GameObject& o) {
    for (Transform* p = o.transform().parent(); p; p = p->parent())
        if (auto* rt = p->gameObject().getComponent<RectTransform>()) return rt;
    return nullptr;
}

Layout layoutOf(const RectTransform& rt) {
    const RectTransform* parent = parentRect(rt.gameObject());
    return place(rt, parent ? layoutOf(*parent) : Layout{});
}

// Parents are reported before their children. Testing activeSelf alone is enough below a root,
// because the recursion never enters an inactive object. An object without a RectTransform is not
// reported, but its children are still visited with the layout it was given.
void visit(GameObject& o, const Layout& parent, const std::function<void(GameObject&, const Rect&)>& fn) {
    if (o.isDestroyed() || !o.activeSelf()) return;
    const Layout* mine = &parent;
    Layout own;
    if (auto* rt = o.getComponent<RectTransform>()) {
        own = place(*rt, parent);
        mine = &own;
        fn(o, own.rect);
    }
    // The callback may add children: walk by index (what is added is visited too).
    const auto& kids = o.transform().children();
    for (size_t i = 0; i < kids.size(); ++i)
        visit(*kids[i], *mine, fn);
}

} // namespace

Rect RectTransform::canvasRect() const {
    return layoutOf(*this).rect;
}

// Combines two turns so that `in` is applied first and this one second; the shift of `in` is
// therefore turned as well. Swapping the two gives a different result.
CanvasTurn CanvasTurn::after(const CanvasTurn& in) const {
    CanvasTurn o;
    o.a = a * in.a + b * in.c;
    o.b = a * in.b + b * in.d;
    o.c = c * in.a + d * in.c;
    o.d = c * in.b + d * in.d;
    o.tx = a * in.tx + b * in.ty + tx;
    o.ty = c * in.tx + d * in.ty + ty;
    return o;
}

CanvasTurn CanvasTurn::about(Vec2 centre, float degrees) {
    const float r = degrees * kDeg2Rad;
    CanvasTurn t;
    t.a = std::cos(r);
    t.b = -std::sin(r);
    t.c = std::sin(r);
    t.d = std::cos(r);
    // The shift is chosen so that the centre maps to itself. With centre (10, 0) and 90 degrees,
    // the turn alone sends it to (0, 10), so the shift is (10, -10).
    t.tx = centre.x - (t.a * centre.x + t.b * centre.y);
    t.ty = centre.y - (t.c * centre.x + t.d * centre.y);
    return t;
}

float widgetAngle(const GameObject& o) {
    // Only the part about z: a widget turned about another axis (mirrored) is not turned flat.
    const Quat q = o.transform().localRotation();
    // Besides turns purely about x or y, this catches the identity stored with w = -1, which the
    // formula below would report as 360 degrees.
    if (q.z == 0) return 0;
    return 2 * std::atan2(q.z, q.w) * kRad2Deg;
}

// Goes from the object up to its root, applying each ancestor's turn after those already
// collected. Pivots come from unturned rectangles, which fits this order: a child turns in the
// flat layout first, then its parent carries the result round.
CanvasTurn canvasTurn(const GameObject& o) {
    CanvasTurn turn;
    for (const GameObject* p = &o; p;
         p = p->transform().parent() ? &p->transform().parent()->gameObject() : nullptr) {
        const RectTransform* rt = p->getComponent<RectTransform>();
        if (!rt) continue;
        const float deg = widgetAngle(*p);
        if (deg == 0) continue;
        const Rect r = rt->canvasRect();
        turn = CanvasTurn::about({r.x + rt->pivot.x * r.w, r.y + rt->pivot.y * r.h}, deg).after(turn);
    }
    return turn;
}

void forEachWidget(const Engine& engine, const std::function<void(GameObject&, const Rect&)>& fn) {
    for (Scene* s : {engine.currentScene(), &engine.persistentScene()}) {
        if (!s) continue;
        // Held by reference and walked by index, so objects the callback appends to the scene are
        // reached too. Only roots start a walk, since visit descends to the children itself.
        const auto& objects = s->objects();
        for (size_t i = 0; i < objects.size(); ++i)
            if (!objects[i]->transform().parent()) visit(*objects[i], Layout{}, fn);
    }
}

// ---------------------------------------------------------------- bindings

namespace {

// The target is a bare pointer that may outlive its object, so it must not be dereferenced until
// an engine has confirmed it. An object can still be held by an engine while marked destroyed,
// hence the last test on both paths.
bool targetIsLive(const Binding& b) {
    if (!b.target) return false;
    // Object ids are never reused, so the engine holding the id tells whether it is still live.
    const auto& engines = Engine::alive();
    if (b.checkedTarget_ == b.target && std::any_of(engines.begin(), engines.end(), [&](Engine* e) {
            return e->isLive(b.target, b.checkedId_);
        }))
        return !b.target->isDestroyed();
    // A new target (or one whose address was reused): look for it among the live objects.
    bool found = false;
    // Only addresses are compared here; the target's id is read once a match proves the object
    // exists.
    for (Engine* e : engines)
        if (!found) e->forEachObject([&](GameObject& o) { found = found || &o == b.target; });
    if (!found) return false;
    b.checkedTarget_ = b.target;
    b.checkedId_ = b.target->id();
    return !b.target->isDestroyed();
}

std::string describe(const Arg& a) {
    struct V {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return std::to_string(f); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    };
    return std::visit(V{}, a);
}

} // namespace

void Binding::invoke(const Arg* dynamicArg) const {
    if (!targetIsLive(*this)) {
        log::warn("binding '" + method + "': its target object is missing");
        return;
    }
    // A fixed argument in the binding wins over the one supplied by the event. A slider passes its
    // value, but a binding with arg 3 still calls its method with 3.
    const Arg& a = (std::holds_alternative<std::monostate>(arg) && dynamicArg) ? *dynamicArg : arg;
    for (const auto& c : target->components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b || !b->type()) continue;
        // The first behaviour in component order that registers the method takes the call, and
        // later ones are not tried. Returning straight after it also avoids resuming the loop over
        // a component list the script may have changed.
        if (const auto* fn = b->type()->findMethod(method)) {
            (*fn)(*b, a);
            return;
        }
    }
    // Scenes may also switch an object on or off directly, as a panel that closes itself.
    if (method == "SetActive") {
        bool on = false;
        // Reached only if no behaviour registers a method of this name. An argument that does not
        // convert to a bool falls through to the warning.
        if (detail::argAs(a, on)) {
            target->setActive(on);
            return;
        }
    }
    log::warn("binding '" + method + "(" + describe(a) + ")': no behaviour on '" + target->name() +
              "' registers that method");
}

void invokeAll(const std::vector<Binding>& bindings, const Arg* dynamicArg) {
    // A call may change the list (a script rebinding a button); walk a copy.
    auto copy = bindings;
    // A binding removed from the list by an earlier call still runs in this round, and an added
    // one waits for the next.
    for (const Binding& b : copy)
        b.invoke(dynamicArg);
}

namespace detail {

// Returns an empty string on success, otherwise the error text with `out` left as it was.
std::string readArg(const json& j, Arg& out) {
    switch (j.type()) {
    case json::value_t::null:
        out = std::monostate{};
        return {};
    case json::value_t::boolean:
        out = j.get<bool>();
        return {};
    case json::value_t::string:
        out = j.get<std::string>();
        return {};
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
        auto v = j.get<long long>();
        // Checked before narrowing to int, so 3000000000 is reported as an error instead of being
        // cut down.
        if (v < INT32_MIN || v > INT32_MAX) return "expected a whole number within 32 bits, got " + j.dump();
        out = static_cast<int>(v);
        return {};
    }
    case json::value_t::number_float:
        // The spelling in the JSON decides the type: 1 is held as an int, 1.0 as a float.
        out = j.get<float>();
        return {};
    default:
        return expected("string, number or boolean", j);
    }
}

json writeArg(const Arg& a) {
    struct V {
        json operator()(std::monostate) const { return nullptr; }
        json operator()(int i) const { return i; }
        json operator()(float f) const { return f; }
        json operator()(bool b) const { return b; }
        json operator()(const std::string& s) const { return s; }
    };
    return std::visit(V{}, a);
}

} // namespace detail

std::string FieldCodec<Binding>::read(const json& j, Binding& out, LoadContext& ctx) {
    if (!j.is_object()) return detail::expected("binding {\"target\": path, \"method\": name}", j);
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "method" && it.key() != "arg")
            return "/" + it.key() + ": unknown key (a binding has \"target\", \"method\" and \"arg\")";
    auto t = j.find("target");
    if (t == j.end()) return "expected \"target\" (object path) in binding";
    if (!t->is_string() || t->get<std::string>().empty())
        return "/target: " + detail::expected("object path", *t);
    auto m = j.find("method");
    if (m == j.end()) return "expected \"method\" (method name) in binding";
    if (!m->is_string() || m->get<std::string>().empty())
        return "/method: " + detail::expected("method name", *m);
    // Clears any earlier target and argument, but only after target and method have passed their
    // checks, so an error in those leaves `out` unchanged.
    out = Binding{};
    out.method = m->get<std::string>();
    if (auto a = j.find("arg"); a != j.end()) {
        std::string e = detail::readArg(*a, out.arg);
        if (!e.empty()) return "/arg: " + e;
    }
    // The callback keeps a reference to `out`, so the binding must stay at the same address until
    // the object path has been resolved.
    ctx.deferObject(t->get<std::string>(), [&out](GameObject* o) { out.target = o; });
    return {};
}

void FieldCodec<Binding>::write(const Binding& b, json& out) {
    out = {{"target", b.target ? json(b.target->name()) : json(nullptr)}, {"method", b.method}};
    // A missing arg and an explicit null both read back as an empty Arg, so nothing is lost by
    // leaving it out.
    if (!std::holds_alternative<std::monostate>(b.arg)) out["arg"] = detail::writeArg(b.arg);
}

// ---------------------------------------------------------------- label

namespace {

// On success `end` is the index just past the '>'; otherwise it is not touched. Case is ignored,
// so "<B>" counts as a tag.
bool tagAt(const std::string& s, size_t i, size_t& end) {
    // s[i] == '<'; recognises the rich-text tags the game writes.
    size_t close = s.find('>', i);
    if (close == std::string::npos) return false;
    std::string tag = s.substr(i + 1, close - i - 1);
    for (char& c : tag)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* plain[] = {"b", "/b", "i", "/i", "/color", "/size"};
    bool ok = false;
    for (const char* p : plain)
        ok = ok || tag == p;
    auto withValue = [&](const char* name) {
        size_t n = std::char_traits<char>::length(name);
        // At least one character must follow the '=', so "<color=red>" is a tag and "<color=>"
        // stays as text.
        return tag.size() > n + 1 && tag.compare(0, n, name) == 0 && tag[n] == '=';
    };
    ok = ok || withValue("color") || withValue("size");
    if (ok) end = close + 1;
    return ok;
}

} // namespace

// Drops recognised tags and copies everything else, including a '<' that starts no known tag:
// "<b>5</b> < 6" becomes "5 < 6".
std::string Label::plainText() const {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t end = 0;
        if (text[i] == '<' && tagAt(text, i, end)) {
            i = end;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// ---------------------------------------------------------------- button

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // No event argument is passed, so a binding without a fixed one calls its method with an empty
    // Arg.
    invokeAll(onClick);
}

// ---------------------------------------------------------------- slider

float Slider::constrain(float v) const {
    // The limits may be given in reverse order; clamping needs them sorted.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN has to be replaced before the clamp, because comparisons with it are false and it could
    // pass through.
    if (std::isnan(v)) v = lo;
    v = clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

// Callers take `before` ahead of their change. The new value is stored before the bindings run, so
// a callback that sets the same value again finds no difference and the chain ends there.
void Slider::settle(float before) {
    float now = value();
    value_ = now;
    if (now == before) return;
    // A copy, so all bindings of this round get the same number even if one of them moves the
    // slider again.
    Arg a = now;
    invokeAll(onValueChanged, &a);
}

void Slider::setValue(float v) {
    float before = value();
    value_ = constrain(v);
    settle(before);
}

// Skips settle, so the bindings in onValueChanged are not called.
void Slider::setValueWithoutNotify(float v) {
    value_ = constrain(v);
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. Reversed limits work: from 10 to 0, a value of 2.5 gives
    // 0.75.
    if (maxValue == minValue) return 0;
    return clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::setMaxValue(float v) {
    // Must be read while the old limit still stands, since settle compares it with the value under
    // the new one.
    float before = value();
    maxValue = v;
    settle(before);
}

void Slider::setMinValue(float v) {
    float before = value();
    minValue = v;
    settle(before);
}

// ---------------------------------------------------------------- touch pad

Vec2 TouchPad::eventDrag_{};

Vec2 TouchPad::drag() const {
    // The stored drag counts only in the frame it was recorded for; in any other frame the result
    // is zero, so an old movement is not applied twice.
    if (state_.frame != gameObject().engine().frameCount()) return {};
    return state_.drag;
}

// One value shared by all pads, returned without the frame check that drag makes.
Vec2 TouchPad::eventDrag() {
    return eventDrag_;
}

} // namespace lp
