// Load time of the longest level, level0 (CST to KASARA, 121 km): what the player waits for
// between the loading screen and the first frame of the drive. Measured whole (reading and
// checking the route file, laying the line and the lists, writing the scene document, building
// and waking the scene through Engine::loadSceneNow) and in its two halves.
#include <benchmark/benchmark.h>

#include "app/GameSetup.h"
#include "content/Route.h"
#include "content/RouteBuilder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"

namespace lp::content {
namespace {

const std::filesystem::path kContent = LP_CONTENT_DIR;

Route level0() {
    Route r;
    std::vector<std::string> errors;
    if (!loadRoute(kContent, "level0", r, errors)) std::abort();
    return r;
}

// Route file to a woken scene.
void BM_LoadLevel0(benchmark::State& state) {
    app::registerAllTypes();
    log::setQuiet(true);
    for (auto _ : state) {
        Engine e;
        addRouteSource(e, kContent);
        std::string error;
        if (!e.loadSceneNow("level0", &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(e.currentScene());
    }
    log::setQuiet(false);
}
BENCHMARK(BM_LoadLevel0)->Unit(benchmark::kMillisecond);

// The same for the long-distance levels: level 5 (Howrah to Pune, 2,015 km) is the longest in
// km, level 6 (Delhi to Ahmedabad) the longest in scene units, level 8 the one with most stops.
void BM_LoadLevel(benchmark::State& state) {
    app::registerAllTypes();
    log::setQuiet(true);
    const std::string scene = "level" + std::to_string(state.range(0));
    for (auto _ : state) {
        Engine e;
        addRouteSource(e, kContent);
        std::string error;
        if (!e.loadSceneNow(scene, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(e.currentScene());
    }
    log::setQuiet(false);
}
BENCHMARK(BM_LoadLevel)->Arg(5)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

// The builder's half: the line, the lists and the scene document.
void BM_Level0Document(benchmark::State& state) {
    app::registerAllTypes();
    Route r = level0();
    for (auto _ : state) {
        nlohmann::json doc = sceneDocument(r);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_Level0Document)->Unit(benchmark::kMillisecond);

// The scene loader's half: building and waking the objects of that document.
void BM_Level0FromDocument(benchmark::State& state) {
    app::registerAllTypes();
    log::setQuiet(true);
    nlohmann::json doc = sceneDocument(level0());
    for (auto _ : state) {
        Engine e;
        e.addSceneSource([&doc](Engine& eng, const std::string& name, std::string& error) {
            return name == "level0" && SceneFiles::loadJson(eng, doc, kContent, "routes/level0.json", error);
        });
        std::string error;
        if (!e.loadSceneNow("level0", &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(e.currentScene());
    }
    log::setQuiet(false);
}
BENCHMARK(BM_Level0FromDocument)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lp::content

BENCHMARK_MAIN();
