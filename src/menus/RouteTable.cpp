/*
 * Keeps the entries in one process-wide map, built on first use; setting a level again replaces
 * its entry.
 */
#include "menus/RouteTable.h"

#include <map>

namespace RouteTable {

namespace {
std::map<int, Entry>& entries() {
    static std::map<int, Entry> table;
    return table;
}
} // namespace

void set(int level, Entry entry) {
    entries()[level] = std::move(entry);
}

const Entry* find(int level) {
    auto it = entries().find(level);
    // The pointer refers into the map, so don't keep it past clear.
    return it == entries().end() ? nullptr : &it->second;
}

void clear() {
    entries().clear();
}

} // namespace RouteTable
