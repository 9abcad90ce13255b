#pragma once
// Component types by name, each with a field table (for scene files) and a method table
// (for delayed calls, routines by name, button and slider bindings).
//
//   lp::Registry::add<TrainScript>("TrainScript")
//       .field("totalTurns", &TrainScript::totalTurns)
//       .field("path", &TrainScript::path)
//       .method("M_path", &TrainScript::M_path)
//       .routine("Delay_SavePoint", &TrainScript::Delay_SavePoint);
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Behaviour.h"
#include "platform/Object.h"

namespace lp {

using json = nlohmann::json;

// What a field setter needs from the scene loader: references are resolved once every
// object of the scene (or prefab) exists.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    // Resolves `path` (names separated by '/') after all objects exist and calls `assign`;
    // an unresolved path is reported at `jsonPath`.
    virtual void deferObject(const std::string& path, std::function<void(GameObject*)> assign) = 0;
};

// Encodes and decodes one kind of field value. `read` returns an error text ("expected
// number, got string") or empty on success; `write` fills `out`. The bodies are compiled
// once (Registry.cpp, and beside the engine's own field types), so a file that binds fields
// only sees the JSON type declared, never the parser.
template <class T, class = void> struct FieldCodec;

namespace detail {
std::string jsonKind(const json& j);
std::string expected(const char* what, const json& j);
// A reference by object path: null clears it; a path is resolved once the scene exists and
// handed to `assign`.
std::string readObjectPath(const json& j, LoadContext& ctx, std::function<void(GameObject*)> assign);
void writeObjectName(const GameObject* o, json& out);
// An array, element by element: `resize` is told the length, then `element` reads each one.
std::string readArray(const json& j, const std::function<void(size_t)>& resize,
                      const std::function<std::string(const json&, size_t)>& element);
void writeArray(json& out, size_t n, const std::function<void(size_t, json&)>& element);
} // namespace detail

#define LP_FIELD_CODEC(T)                                                                                    \
    template <> struct FieldCodec<T> {                                                                       \
        static std::string read(const json& j, T& out, LoadContext& ctx);                                    \
        static void write(T const& v, json& out);                                                            \
    }
LP_FIELD_CODEC(int);
LP_FIELD_CODEC(float);
LP_FIELD_CODEC(double);
LP_FIELD_CODEC(bool);
LP_FIELD_CODEC(std::string);
LP_FIELD_CODEC(Vec3);
LP_FIELD_CODEC(Vec2);
// Rotations are written as Euler angles in degrees.
LP_FIELD_CODEC(Quat);
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
LP_FIELD_CODEC(Color);
// A reference to an object, by path within the scene; null for none.
LP_FIELD_CODEC(GameObject*);
#undef LP_FIELD_CODEC

// A reference to a component, by the path of its object; the first component of that type there.
template <class T> struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string read(const json& j, T*& out, LoadContext& ctx) {
        out = nullptr;
        return detail::readObjectPath(j, ctx,
                                      [&out](GameObject* o) { out = o ? o->getComponent<T>() : nullptr; });
    }
    static void write(T* const& c, json& out) {
        detail::writeObjectName(c ? &c->gameObject() : nullptr, out);
    }
};
template <class T> struct FieldCodec<std::vector<T>> {
    static std::string read(const json& j, std::vector<T>& out, LoadContext& ctx) {
        return detail::readArray(
            j,
            [&out](size_t n) {
                out.clear();
                out.resize(n);
            },
            [&out, &ctx](const json& e, size_t i) { return FieldCodec<T>::read(e, out[i], ctx); });
    }
    static void write(const std::vector<T>& v, json& out) {
        detail::writeArray(out, v.size(), [&v](size_t i, json& e) { FieldCodec<T>::write(v[i], e); });
    }
};

struct FieldInfo {
    // Error text, empty on success. An error starting with '/' continues the JSON path.
    std::function<std::string(Component&, const json&, LoadContext&)> read;
    std::function<void(const Component&, json& out)> write;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> factory;
    std::vector<const TypeInfo*> bases;
    std::map<std::string, FieldInfo> fields;
    std::map<std::string, std::function<void(Component&, const Arg&)>> methods;
    std::map<std::string, std::function<Routine(Component&)>> routines;

    const FieldInfo* findField(const std::string& n) const;
    const std::function<void(Component&, const Arg&)>* findMethod(const std::string& n) const;
    const std::function<Routine(Component&)>* findRoutine(const std::string& n) const;
    bool isA(const std::string& typeName) const;
    std::unique_ptr<Component> create() const;
};

namespace detail {
// Turns a bound argument into the parameter type of a method.
template <class P> bool argAs(const Arg& a, P& out) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&a)) {
            out = *s;
            return true;
        }
        if (std::holds_alternative<std::monostate>(a)) {
            out = {};
            return true;
        }
        return false;
    } else if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&a)) {
            out = *b;
            return true;
        }
        if (auto* i = std::get_if<int>(&a)) {
            out = *i != 0;
            return true;
        }
        return false;
    } else if constexpr (std::is_arithmetic_v<D>) {
        if (auto* i = std::get_if<int>(&a)) {
            out = static_cast<D>(*i);
            return true;
        }
        if (auto* f = std::get_if<float>(&a)) {
            out = static_cast<D>(*f);
            return true;
        }
        if (auto* b = std::get_if<bool>(&a)) {
            out = static_cast<D>(*b);
            return true;
        }
        return false;
    } else {
        return false;
    }
}
void warnBadArg(const TypeInfo& t, const std::string& method);
} // namespace detail

template <class T> class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M> TypeBuilder& field(const std::string& name, M T::*member) {
        info_.fields[name] = FieldInfo{[member](Component& c, const json& j, LoadContext& ctx) {
                                           return FieldCodec<M>::read(j, static_cast<T&>(c).*member, ctx);
                                       },
                                       [member](const Component& c, json& out) {
                                           FieldCodec<M>::write(static_cast<const T&>(c).*member, out);
                                       }};
        return *this;
    }
    // A field with a setter that checks the value; the setter returns an error text or "".
    template <class M>
    TypeBuilder& field(const std::string& name, std::function<std::string(T&, const M&)> set,
                       std::function<M(const T&)> get) {
        info_.fields[name] = FieldInfo{[set](Component& c, const json& j, LoadContext& ctx) {
                                           M v{};
                                           std::string e = FieldCodec<M>::read(j, v, ctx);
                                           return e.empty() ? set(static_cast<T&>(c), v) : e;
                                       },
                                       [get](const Component& c, json& out) {
                                           FieldCodec<M>::write(get(static_cast<const T&>(c)), out);
                                       }};
        return *this;
    }
    TypeBuilder& method(const std::string& name, void (T::*fn)()) {
        info_.methods[name] = [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    template <class P> TypeBuilder& method(const std::string& name, void (T::*fn)(P)) {
        const TypeInfo* self = &info_;
        info_.methods[name] = [fn, self, name](Component& c, const Arg& a) {
            std::decay_t<P> v{};
            if (!detail::argAs(a, v)) {
                detail::warnBadArg(*self, name);
                return;
            }
            (static_cast<T&>(c).*fn)(v);
        };
        return *this;
    }
    TypeBuilder& method(const std::string& name, std::function<void(T&, const Arg&)> fn) {
        info_.methods[name] = [fn](Component& c, const Arg& a) { fn(static_cast<T&>(c), a); };
        return *this;
    }
    TypeBuilder& routine(const std::string& name, Routine (T::*fn)()) {
        info_.routines[name] = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    // Takes over the fields, methods and routines of a registered base type.
    template <class B> TypeBuilder& base();

    TypeInfo& info() { return info_; }

  private:
    TypeInfo& info_;
};

class Registry {
  public:
    template <class T> static TypeBuilder<T> add(const std::string& name) {
        TypeInfo& t = addType(name, typeid(T));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.factory = [] { return std::unique_ptr<Component>(new T()); };
        return TypeBuilder<T>(t);
    }
    static const TypeInfo* find(const std::string& name);
    static const TypeInfo* find(std::type_index type);
    static const std::map<std::string, std::unique_ptr<TypeInfo>>& all();

  private:
    static TypeInfo& addType(const std::string& name, std::type_index type);
};

template <class T> template <class B> TypeBuilder<T>& TypeBuilder<T>::base() {
    const TypeInfo* b = Registry::find(typeid(B));
    if (!b) return *this;
    info_.bases.push_back(b);
    for (auto& [k, v] : b->fields)
        info_.fields.try_emplace(k, v);
    for (auto& [k, v] : b->methods)
        info_.methods.try_emplace(k, v);
    for (auto& [k, v] : b->routines)
        info_.routines.try_emplace(k, v);
    return *this;
}

// Registers every engine component type (colliders, widgets, audio...). Idempotent.
void registerEngineTypes();

} // namespace lp
