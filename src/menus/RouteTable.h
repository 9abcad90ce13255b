#pragma once
// The routes as the home menus list them: for each level, the route's name and its length in
// whole kilometres. A route's figures are written once, in its route file; the content layer
// reads the route files when a game session is made and fills this table, and the route screen
// takes the entries it finds here over the ones set in its scene.
//
//   RouteTable::set(0, {"CST - KASARA", 121});
//   if (const RouteTable::Entry* e = RouteTable::find(level)) label = e->name;
#include <string>

namespace RouteTable {

struct Entry {
    std::string name; // "CST - KASARA"
    int km = 0;       // whole kilometres from the first station to the last
};

void set(int level, Entry entry);
// The entry of a level, or nullptr when no route file gave one.
const Entry* find(int level);
void clear();

} // namespace RouteTable
