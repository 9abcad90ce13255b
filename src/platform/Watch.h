#pragma once
// Named static values that the headless runner can trace ("GameManager.speed").
// The game registers its static fields once; the runner reads them every traced frame.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace lp {

class Watch {
  public:
    using Reader = std::function<nlohmann::json()>;

    static void add(const std::string& name, Reader reader);
    static void addInt(const std::string& name, const int* value);
    static void addFloat(const std::string& name, const float* value);
    static void addBool(const std::string& name, const bool* value);
    static void addString(const std::string& name, const std::string* value);

    // Names of the form PREFIX:ARG ("text:SpeedLbl", "pref:TOTAL_XP") are read by the
    // reader of their prefix, given ARG; it returns null when ARG names nothing.
    using PrefixReader = std::function<nlohmann::json(const std::string& arg)>;
    static void addPrefix(const std::string& prefix, PrefixReader reader);
    static bool isKnown(const std::string& name);
    // The current value of a watch name (static or prefixed); null when unknown.
    static nlohmann::json read(const std::string& name);

    // The reader for a name, or nullptr.
    static const Reader* find(const std::string& name);
    static const std::map<std::string, Reader>& all();
};

} // namespace lp
