// Scene files: parsed, built into a live scene of a fresh session (prefabs from the game's
// content), woken and stepped for a few frames.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "app/GameSetup.h"
#include "platform/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lp::fuzz::scratch();
    std::string error;
    nlohmann::json doc;
    if (!lp::SceneFiles::parseJson(std::string(lp::fuzz::asText(data, size)), "scenes/fuzz.json", doc, error))
        return 0;
    lp::app::SessionOptions options;
    options.contentRoot = LP_CONTENT_DIR;
    options.memoryProfile = true;
    auto session = lp::app::makeSession(options, &error);
    if (!session) std::abort();
    if (!lp::SceneFiles::loadJson(session->engine, doc, LP_CONTENT_DIR, "scenes/fuzz.json", error)) return 0;
    for (int i = 0; i < 3; ++i)
        session->engine.step(1.0f / 60);
    session->engine.quit();
    return 0;
}
