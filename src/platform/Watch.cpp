/*
 * Keeps two tables of reader functions, one by exact name and one by prefix, and turns a name into
 * JSON by calling the matching reader at that moment. Nothing is cached, so a read shows the value
 * as it is now. Registering a name or prefix again replaces its earlier reader.
 */
#include "platform/Watch.h"

#include <nlohmann/json.hpp>

namespace lp {
namespace {
// Being local to the function, the map is built on first use, so registering during static
// initialisation works in any order.
std::map<std::string, Watch::Reader>& table() {
    static std::map<std::string, Watch::Reader> t;
    return t;
}
} // namespace

void Watch::add(const std::string& name, Reader reader) {
    table()[name] = std::move(reader);
}
// The reader keeps the pointer, so the variable must outlive its entry.
void Watch::addInt(const std::string& name, const int* v) {
    add(name, [v] { return nlohmann::json(*v); });
}
void Watch::addFloat(const std::string& name, const float* v) {
    add(name, [v] { return nlohmann::json(*v); });
}
void Watch::addBool(const std::string& name, const bool* v) {
    add(name, [v] { return nlohmann::json(*v); });
}
void Watch::addString(const std::string& name, const std::string* v) {
    add(name, [v] { return nlohmann::json(*v); });
}
namespace {
std::map<std::string, Watch::PrefixReader>& prefixes() {
    static std::map<std::string, Watch::PrefixReader> t;
    return t;
}
} // namespace

// The prefix must include its colon: "text:SpeedLbl" is looked up as "text:" and passes on
// "SpeedLbl".
void Watch::addPrefix(const std::string& prefix, PrefixReader reader) {
    prefixes()[prefix] = std::move(reader);
}

bool Watch::isKnown(const std::string& name) {
    if (table().count(name)) return true;
    auto colon = name.find(':');
    return colon != std::string::npos && prefixes().count(name.substr(0, colon + 1));
}

nlohmann::json Watch::read(const std::string& name) {
    if (auto* r = find(name)) return (*r)();
    auto colon = name.find(':');
    if (colon == std::string::npos) return nullptr;
    auto it = prefixes().find(name.substr(0, colon + 1));
    if (it == prefixes().end()) return nullptr;
    return it->second(name.substr(colon + 1));
}

const Watch::Reader* Watch::find(const std::string& name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : &it->second;
}
const std::map<std::string, Watch::Reader>& Watch::all() {
    return table();
}

} // namespace lp
