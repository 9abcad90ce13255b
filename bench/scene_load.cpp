// Load time of a large scene file: 5,000 objects nested three deep, with colliders, a small
// script with object references on most of them, and a prefab instance in every group.
// Measured: reading and parsing the file, building the objects, resolving the references and
// waking everything (Engine::loadSceneNow through the content scene source).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <unistd.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneFile.h"

namespace lp {
namespace {

namespace fs = std::filesystem;

// Generates a scene of 5,000 objects as JSON, writes it with a prefab to a temporary folder, and
// times loading it whole and parsing it alone. The marker component here carries plain values and
// two object references, giving the loader fields to fill and paths to resolve. contentRoot
// registers that type and writes the files on its first call, so both benchmarks call it before
// anything else. The load run gives each iteration a new engine, built and destroyed off the
// clock.
class BenchMarker : public ComponentOf<BenchMarker, Behaviour> {
  public:
    float speed = 0;
    int count = 0;
    std::string label;
    GameObject* target = nullptr;
    GameObject* next = nullptr;
    int seen = 0;
    void Awake() override { seen = (target != nullptr) + (next != nullptr); }
};

constexpr int kGroups = 250; // 20 objects each
// A group is 1 root, 3 zones, 3 * 5 markers and 1 lamp, which makes 20 objects; 250 groups give
// 5,000. Changing a count here changes the size named in the benchmarks.
constexpr int kZones = 3;
constexpr int kMarkersPerZone = 5;

nlohmann::json vec(float x, float y, float z) {
    return nlohmann::json::array({x, y, z});
}

nlohmann::json makeScene() {
    using nlohmann::json;
    json objects = json::array();
    for (int g = 0; g < kGroups; ++g) {
        std::string group = "Group_" + std::to_string(g);
        json zones = json::array();
        for (int z = 0; z < kZones; ++z) {
            std::string zone = "Zone_" + std::to_string(z);
            json markers = json::array();
            for (int m = 0; m < kMarkersPerZone; ++m) {
                // target names the marker's own zone, while next names the following group, and
                // the last one wraps round: (249 + 1) % 250 = 0. Group_0 thus refers to Group_1,
                // which comes later in the file, so references cannot all be resolved while
                // objects are being read in order.
                markers.push_back({{"name", "Marker_" + std::to_string(m)},
                                   {"position", vec(0, 0, float(m) * 2)},
                                   {"components",
                                    {{{"type", "BenchMarker"},
                                      {"speed", 40.5},
                                      {"count", m},
                                      {"label", "m"},
                                      {"target", group + "/" + zone},
                                      {"next", "Group_" + std::to_string((g + 1) % kGroups)}}}}});
            }
            zones.push_back({{"name", zone},
                             {"position", vec(0, 0, float(z) * 10)},
                             {"rotation", vec(0, 90, 0)},
                             {"components",
                              {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", vec(4, 3, 10)}},
                               {{"type", "BenchMarker"}, {"label", zone}, {"target", group + "/Lamp"}}}},
                             {"children", markers}});
        }
        // The entry gives no name of its own. The zones' targets end in "/Lamp", so they depend on
        // the name written in lamp.json.
        zones.push_back({{"prefab", "prefabs/lamp.json"}, {"position", vec(2, 0, 0)}});
        // nlohmann reads a braced list as an object when every item is a pair starting with a
        // string. The extra braces around components therefore make an array holding one object.
        objects.push_back(
            {{"name", group},
             {"tag", "Group"},
             {"position", vec(0, 0, float(g) * 100)},
             {"scale", vec(1, 1, 1)},
             {"components", {{{"type", "BenchMarker"}, {"label", group}, {"target", group + "/Zone_0"}}}},
             {"children", zones}});
    }
    return {{"scene", "big"}, {"objects", objects}};
}

// Writes the content root once per process.
const fs::path& contentRoot() {
    // A static initialised by a lambda runs once, however many repetitions call this function. The
    // type is registered here because the JSON refers to it and its fields by name; seen is left
    // out, as Awake computes it.
    static fs::path root = [] {
        Registry::add<BenchMarker>("BenchMarker")
            .field("speed", &BenchMarker::speed)
            .field("count", &BenchMarker::count)
            .field("label", &BenchMarker::label)
            .field("target", &BenchMarker::target)
            .field("next", &BenchMarker::next);
        // The process id in the folder name keeps two runs at the same time from overwriting each
        // other's files.
        fs::path dir = fs::temp_directory_path() / ("lp_scene_load_" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "prefabs");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a load opens it. dump(1) indents by one space, and that white space is part of what the
        // parser reads.
        std::ofstream(dir / "scenes" / "big.json") << makeScene().dump(1);
        std::ofstream(dir / "prefabs" / "lamp.json")
            << R"({"prefab": true, "object": {"name": "Lamp", "components": [
                 {"type": "SphereCollider", "radius": 2},
                 {"type": "BenchMarker", "label": "lamp", "target": "Lamp"}]}})";
        // atexit takes a plain function, so the lambda cannot capture dir and builds the path
        // again. It cannot use root either: that static finishes construction after this
        // registration and is destroyed before the handler runs. The error_code form keeps a
        // failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("lp_scene_load_" + std::to_string(::getpid())), ec);
        });
        return dir;
    }();
    return root;
}

void BM_LoadScene5000(benchmark::State& state) {
    const fs::path& root = contentRoot();
    log::setQuiet(true);
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Engine>();
        SceneFiles::addSource(*e, {root});
        state.ResumeTiming();
        std::string err;
        if (!e->loadSceneNow("big", &err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        state.PauseTiming();
        // Read while the engine still exists, since the next line destroys it together with the
        // scene.
        objects = e->currentScene()->objects().size();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The parsing part alone, for comparison.
void BM_ParseScene5000(benchmark::State& state) {
    const fs::path& root = contentRoot();
    // The file is read into memory before the loop, so reading from disk is not part of the
    // parsing time.
    std::ifstream in(root / "scenes" / "big.json", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        // A new document for each pass, so no parse starts with the previous one's contents.
        nlohmann::json doc;
        std::string err;
        benchmark::DoNotOptimize(SceneFiles::parseJson(text, "scenes/big.json", doc, err));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseScene5000)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
} // namespace lp

BENCHMARK_MAIN();
