#pragma once
// The checks of routes and of the scenes built from them, run by `locopilot validate`.
#include <filesystem>
#include <string>
#include <vector>

#include "content/Route.h"

namespace lp {
class Engine;
}

namespace lp::content {

// The route checks of `locopilot validate`: every routes/*.json is validated and built into a
// throwaway engine, and the built scene is checked (lists, zones, cameras, stops).
void addRouteValidator();
std::vector<std::string> validateRoutes(const std::filesystem::path& contentRoot);

// Checks of a built route scene (in the engine's current scene): parallel lists and their
// lengths, the turn code, one stopping point and one camera per stop, "Complet" before the
// last stop, zone lengths. Error lines, empty when all is well.
std::vector<std::string> checkBuiltScene(Engine& e, const Route& route);

} // namespace lp::content
