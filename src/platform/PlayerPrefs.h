#pragma once
// The preference store as the game scripts see it: a flat map of keys to one
// 32-bit integer, 32-bit float or string each. Every call goes to the store of
// the running game (see PrefStore); with none installed an in-memory store is used.
#include <string>

namespace lp {

class PrefStore;

struct PlayerPrefs {
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteAll();

    // The store every call above goes to. Never null.
    static PrefStore& store();
    // Installs the running game's store (not owned); nullptr restores the in-memory default.
    static void install(PrefStore* store);
};

} // namespace lp
