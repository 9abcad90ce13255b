#pragma once
// Fills the home menus' route table (menus/RouteTable.h) from the route files: for every level
// with a file routes/levelN.json, the route's name (its first and last station, "CST - KASARA")
// and its length in whole kilometres. A route file that does not load is left out with a
// warning naming it; validate reports it in full.
#include <filesystem>

namespace lp::content {

void fillRouteTable(const std::filesystem::path& contentRoot);

} // namespace lp::content
