#include "platform/Watch.h"

namespace lp {
namespace {
std::map<std::string, Watch::Reader>& table() {
    static std::map<std::string, Watch::Reader> t;
    return t;
}
} // namespace

void Watch::add(const std::string& name, Reader reader) { table()[name] = std::move(reader); }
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
const Watch::Reader* Watch::find(const std::string& name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : &it->second;
}
const std::map<std::string, Watch::Reader>& Watch::all() { return table(); }

} // namespace lp
