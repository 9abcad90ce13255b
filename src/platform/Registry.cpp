/*
 * Converts component field values to and from JSON and keeps the process-wide tables of component
 * types. Each codec read returns an error text, or an empty string on success, and the array
 * helpers put the failing index in front of it. Object references are only queued during a read
 * and are filled in later through the LoadContext. Types live in one pair of tables, by name and
 * by C++ type, which addType fills and both find overloads search. A base type has to be
 * registered before a derived one copies its members, because that copy happens once, at
 * registration.
 */
#include "platform/Registry.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace lp {

namespace detail {
std::string jsonKind(const json& j) {
    switch (j.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "integer";
    case json::value_t::number_float:
        return "number";
    case json::value_t::string:
        return "string";
    case json::value_t::array:
        return "array";
    case json::value_t::object:
        return "object";
    default:
        return "value";
    }
}
std::string expected(const char* what, const json& j) {
    return std::string("expected ") + what + ", got " + jsonKind(j);
}
// Success here means only that the path was queued; a path that matches no object shows up later,
// in the loader. For null, assign is never called, so callers clear their pointer first.
std::string readObjectPath(const json& j, LoadContext& ctx, std::function<void(GameObject*)> assign) {
    if (j.is_null()) return {};
    if (!j.is_string()) return expected("object path", j);
    ctx.deferObject(j.get<std::string>(), std::move(assign));
    return {};
}
void writeObjectName(const GameObject* o, json& out) {
    out = o ? json(o->name()) : json(nullptr);
}
std::string readArray(const json& j, const std::function<void(size_t)>& resize,
                      const std::function<std::string(const json&, size_t)>& element) {
    if (!j.is_array()) return expected("array", j);
    // The size is set before any element is read, because an element may be a reference whose
    // queued callback keeps the address of its slot. Growing the container during the loop could
    // move those slots.
    resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        std::string e = element(j[i], i);
        // The first bad element ends the read, leaving earlier ones already stored. A string at
        // index 2 of a float array gives "/2: expected number, got string".
        if (!e.empty()) return "/" + std::to_string(i) + ": " + e;
    }
    return {};
}
void writeArray(json& out, size_t n, const std::function<void(size_t, json&)>& element) {
    out = json::array();
    for (size_t i = 0; i < n; ++i)
        element(i, out.emplace_back());
}
void warnBadArg(const TypeInfo& t, const std::string& method) {
    log::warn("method '" + method + "' of " + t.name + " called with an argument of the wrong kind");
}
namespace {
// On failure out may be partly filled, so callers pass a scratch array and copy it to the field
// only when the error is empty.
std::string readFloats(const json& j, float* out, size_t minN, size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return expected(what, j);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return "/" + std::to_string(i) + ": " + expected("number", j[i]);
        out[i] = j[i].get<float>();
    }
    return {};
}
} // namespace
} // namespace detail

std::string FieldCodec<int>::read(const json& j, int& out, LoadContext&) {
    // Whole numbers only, and only those an int holds: a larger one is refused, never wrapped.
    double d = 0;
    // Unsigned is tested first because is_number_integer is also true for unsigned values. Read as
    // long long, 18446744073709551615 would become -1 and pass the range check.
    if (j.is_number_unsigned())
        d = static_cast<double>(j.get<unsigned long long>());
    else if (j.is_number_integer())
        d = static_cast<double>(j.get<long long>());
    else if (j.is_number_float())
        d = j.get<double>();
    else
        return detail::expected("integer", j);
    // 3.0 is accepted as 3 and 3.5 is refused. NaN stops here too, since it never equals itself,
    // while an infinity gets through to the range check.
    if (std::floor(d) != d) return detail::expected("integer", j);
    // A double holds every 32-bit int exactly, so both limits compare without rounding: 2147483647
    // passes and 2147483648 is refused.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return "expected an integer from " + std::to_string(std::numeric_limits<int>::min()) + " to " +
               std::to_string(std::numeric_limits<int>::max()) + ", got " + j.dump();
    out = static_cast<int>(d);
    return {};
}
void FieldCodec<int>::write(const int& v, json& out) {
    out = v;
}
std::string FieldCodec<float>::read(const json& j, float& out, LoadContext&) {
    if (!j.is_number()) return detail::expected("number", j);
    out = j.get<float>();
    return {};
}
void FieldCodec<float>::write(const float& v, json& out) {
    // JSON numbers are stored as double, so 0.1f is saved as 0.10000000149011612 and reads back as
    // the same float.
    out = v;
}
std::string FieldCodec<double>::read(const json& j, double& out, LoadContext&) {
    if (!j.is_number()) return detail::expected("number", j);
    out = j.get<double>();
    return {};
}
void FieldCodec<double>::write(const double& v, json& out) {
    out = v;
}
std::string FieldCodec<bool>::read(const json& j, bool& out, LoadContext&) {
    if (!j.is_boolean()) return detail::expected("boolean", j);
    out = j.get<bool>();
    return {};
}
void FieldCodec<bool>::write(const bool& v, json& out) {
    out = v;
}
std::string FieldCodec<std::string>::read(const json& j, std::string& out, LoadContext&) {
    if (!j.is_string()) return detail::expected("string", j);
    out = j.get<std::string>();
    return {};
}
void FieldCodec<std::string>::write(const std::string& v, json& out) {
    out = v;
}
std::string FieldCodec<GameObject*>::read(const json& j, GameObject*& out, LoadContext& ctx) {
    out = nullptr;
    // The callback keeps a reference to the field itself, so the field must stay at the same
    // address until the loader has resolved its paths. Until then it reads as null.
    return detail::readObjectPath(j, ctx, [&out](GameObject* o) { out = o; });
}
void FieldCodec<GameObject*>::write(GameObject* const& o, json& out) {
    detail::writeObjectName(o, out);
}
void FieldCodec<Vec3>::write(const Vec3& v, json& out) {
    out = json::array({v.x, v.y, v.z});
}
void FieldCodec<Vec2>::write(const Vec2& v, json& out) {
    out = json::array({v.x, v.y});
}
void FieldCodec<Quat>::write(const Quat& q, json& out) {
    Vec3 e = q.eulerAngles();
    out = json::array({e.x, e.y, e.z});
}
void FieldCodec<Color>::write(const Color& c, json& out) {
    out = json::array({c.r, c.g, c.b, c.a});
}
std::string FieldCodec<Vec3>::read(const json& j, Vec3& out, LoadContext&) {
    float f[3]{};
    auto e = detail::readFloats(j, f, 3, 3, "[x, y, z]");
    if (e.empty()) out = {f[0], f[1], f[2]};
    return e;
}
std::string FieldCodec<Vec2>::read(const json& j, Vec2& out, LoadContext&) {
    float f[2]{};
    auto e = detail::readFloats(j, f, 2, 2, "[x, y]");
    if (e.empty()) out = {f[0], f[1]};
    return e;
}
std::string FieldCodec<Quat>::read(const json& j, Quat& out, LoadContext&) {
    float f[3]{};
    auto e = detail::readFloats(j, f, 3, 3, "Euler angles [x, y, z]");
    if (e.empty()) out = Quat::euler(f[0], f[1], f[2]);
    return e;
}
std::string FieldCodec<Color>::read(const json& j, Color& out, LoadContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length check is needed because sscanf ignores trailing text and accepts fewer digits
        // per pair. "#ff8000" gives 255, 128, 0 and keeps alpha at 255, so green becomes about
        // 0.502.
        bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                  (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
        if (!ok) return "expected colour \"#rrggbb\", got \"" + s + "\"";
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return {};
    }
    // Alpha starts at 1, so a three-element array yields an opaque colour.
    float f[4]{1, 1, 1, 1};
    auto e = detail::readFloats(j, f, 3, 4, "colour [r, g, b(, a)] or \"#rrggbb\"");
    if (e.empty()) out = {f[0], f[1], f[2], f[3]};
    return e;
}

// No walk through the bases is needed, since inherited entries were copied into this map at
// registration.
const FieldInfo* TypeInfo::findField(const std::string& n) const {
    auto it = fields.find(n);
    return it == fields.end() ? nullptr : &it->second;
}
const std::function<void(Component&, const Arg&)>* TypeInfo::findMethod(const std::string& n) const {
    auto it = methods.find(n);
    return it == methods.end() ? nullptr : &it->second;
}
const std::function<Routine(Component&)>* TypeInfo::findRoutine(const std::string& n) const {
    auto it = routines.find(n);
    return it == routines.end() ? nullptr : &it->second;
}
// Follows base links recursively and matches registered names, so a base that was never registered
// is not found.
bool TypeInfo::isA(const std::string& typeName) const {
    if (name == typeName) return true;
    for (const TypeInfo* b : bases)
        if (b->isA(typeName)) return true;
    return false;
}
std::unique_ptr<Component> TypeInfo::create() const {
    if (!factory) return nullptr;
    auto c = factory();
    // Set after construction, so a component's constructor cannot rely on type_. Types that are
    // abstract or lack a default constructor have no factory and yield null above.
    c->type_ = this;
    return c;
}

namespace {
struct Tables {
    std::map<std::string, std::unique_ptr<TypeInfo>> byName;
    std::map<std::type_index, TypeInfo*> byType;
};
Tables& tables() {
    // Built on first use, so types can be registered from static initialisers in any order.
    static Tables t;
    return t;
}
} // namespace

TypeInfo& Registry::addType(const std::string& name, std::type_index type) {
    auto& t = tables();
    auto& slot = t.byName[name];
    // Registering a name again reuses its TypeInfo, so pointers held in other types' bases stay
    // valid and earlier fields remain unless overwritten.
    if (!slot) slot = std::make_unique<TypeInfo>();
    slot->name = name;
    slot->type = type;
    t.byType[type] = slot.get();
    return *slot;
}
const TypeInfo* Registry::find(const std::string& name) {
    auto& t = tables().byName;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second.get();
}
// Matches the exact C++ type only; an unregistered derived class does not fall back to its base.
const TypeInfo* Registry::find(std::type_index type) {
    auto& t = tables().byType;
    auto it = t.find(type);
    return it == t.end() ? nullptr : it->second;
}
const std::map<std::string, std::unique_ptr<TypeInfo>>& Registry::all() {
    return tables().byName;
}

} // namespace lp
