// Route files: parsed and checked, and when they pass, expanded by the route builder into a
// live scene of a fresh session, as the drive would load them.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "app/GameSetup.h"
#include "content/Route.h"
#include "content/RouteBuilder.h"
#include "platform/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lp::fuzz::scratch();
    std::string error;
    nlohmann::json doc;
    if (!lp::SceneFiles::parseJson(std::string(lp::fuzz::asText(data, size)), "level0.json", doc, error,
                                   "ROUTE"))
        return 0;
    lp::content::Route route;
    std::vector<std::string> errors;
    if (!lp::content::parseRoute(doc, "level0.json", route, errors)) return 0;
    lp::app::SessionOptions options;
    options.contentRoot = LP_CONTENT_DIR;
    options.memoryProfile = true;
    auto session = lp::app::makeSession(options, &error);
    if (!session) std::abort();
    lp::content::buildRouteScene(session->engine, LP_CONTENT_DIR, route, error);
    session->engine.quit();
    return 0;
}
