#pragma once
// Named static values that the headless runner can trace ("GameManager.speed").
// The game registers its static fields once; the runner reads them every traced frame.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace lp {

class Watch {
public:
    using Reader = std::function<nlohmann::json()>;

    static void add(const std::string& name, Reader reader);
    static void addInt(const std::string& name, const int* value);
    static void addFloat(const std::string& name, const float* value);
    static void addBool(const std::string& name, const bool* value);
    static void addString(const std::string& name, const std::string* value);

    // The reader for a name, or nullptr.
    static const Reader* find(const std::string& name);
    static const std::map<std::string, Reader>& all();
};

} // namespace lp
