/*
 * Loads each level's route file in turn and puts its title and length into the menus' route table,
 * skipping levels that have no usable route.
 */
#include "content/RouteTableFill.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/Route.h"
#include "menus/RouteTable.h"
#include "platform/Log.h"
#include "state/Keys.h"

namespace lp::content {

void fillRouteTable(const std::filesystem::path& contentRoot) {
    for (int level = Keys::kFirstLevel; level <= Keys::kLastLevel; ++level) {
        const std::string name = "level" + std::to_string(level);
        std::error_code ec;
        // With the error code overload a failed lookup does not throw; the level is skipped
        // without a warning, like a missing file.
        if (!std::filesystem::exists(contentRoot / "routes" / (name + ".json"), ec)) continue;
        Route route;
        std::vector<std::string> errors;
        if (!loadRoute(contentRoot, name, route, errors) || route.stations.empty()) {
            lp::log::warn("the route map leaves out " + name +
                          ".json: " + (errors.empty() ? std::string("it has no stations") : errors.front()));
            continue;
        }
        // Truncation drops the fraction, so 12.9 km is listed as 12.
        RouteTable::set(level, {route.stations.front().name + " - " + route.stations.back().name,
                                static_cast<int>(std::trunc(route.lengthKm()))});
    }
}

} // namespace lp::content
