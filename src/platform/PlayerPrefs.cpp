/*
 * Forwards each static preference call to one PrefStore, chosen again at every call: the installed
 * one or, with none installed, a fallback shared by the whole process. No preference value is kept
 * here, so a change of store shows from the next call on.
 */
#include "platform/PlayerPrefs.h"

#include "platform/PrefStore.h"

namespace lp {
namespace {

// A plain pointer read on every call: a store has to be uninstalled before it is destroyed, or the
// next call would follow a dangling pointer.
PrefStore* g_installed = nullptr;

// Built on first use and kept until exit, so values set in it are still there when
// install(nullptr) brings it back.
PrefStore& inMemoryStore() {
    static PrefStore store;
    return store;
}

} // namespace

PrefStore& PlayerPrefs::store() {
    return g_installed ? *g_installed : inMemoryStore();
}
void PlayerPrefs::install(PrefStore* store) {
    g_installed = store;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return store().getInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return store().getFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return store().getString(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    store().setInt(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    store().setFloat(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    store().setString(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return store().hasKey(key);
}
void PlayerPrefs::DeleteAll() {
    store().deleteAll();
}

} // namespace lp
