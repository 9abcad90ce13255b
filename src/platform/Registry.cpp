#include "platform/Registry.h"

#include <cstdio>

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
void warnBadArg(const TypeInfo& t, const std::string& method) {
    log::warn("method '" + method + "' of " + t.name + " called with an argument of the wrong kind");
}
namespace {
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
        bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                  (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
        if (!ok) return "expected colour \"#rrggbb\", got \"" + s + "\"";
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return {};
    }
    float f[4]{1, 1, 1, 1};
    auto e = detail::readFloats(j, f, 3, 4, "colour [r, g, b(, a)] or \"#rrggbb\"");
    if (e.empty()) out = {f[0], f[1], f[2], f[3]};
    return e;
}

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
bool TypeInfo::isA(const std::string& typeName) const {
    if (name == typeName) return true;
    for (const TypeInfo* b : bases)
        if (b->isA(typeName)) return true;
    return false;
}
std::unique_ptr<Component> TypeInfo::create() const {
    if (!factory) return nullptr;
    auto c = factory();
    c->type_ = this;
    return c;
}

namespace {
struct Tables {
    std::map<std::string, std::unique_ptr<TypeInfo>> byName;
    std::map<std::type_index, TypeInfo*> byType;
};
Tables& tables() {
    static Tables t;
    return t;
}
} // namespace

TypeInfo& Registry::addType(const std::string& name, std::type_index type) {
    auto& t = tables();
    auto& slot = t.byName[name];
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
const TypeInfo* Registry::find(std::type_index type) {
    auto& t = tables().byType;
    auto it = t.find(type);
    return it == t.end() ? nullptr : it->second;
}
const std::map<std::string, std::unique_ptr<TypeInfo>>& Registry::all() {
    return tables().byName;
}

} // namespace lp
