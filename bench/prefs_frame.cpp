// The preference store's cost to a frame in which 50 keys change, and how long until
// that frame's state is on disk.
//
//   build/prefs_frame --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "platform/Log.h"
#include "platform/PrefStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 300; // about the size of a player's saved progress
constexpr int kChanged = 50;

struct Profile {
    fs::path dir;
    std::vector<std::string> keys;
    Profile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/lp-prefs-bench-XXXXXX";
        if (!::mkdtemp(templ.data())) std::abort();
        dir = templ;
        for (int i = 0; i < kKeys; ++i)
            keys.push_back("TRAIN_" + std::to_string(i % 4 + 1) + "_Quest_KEY_" + std::to_string(i));
    }
    ~Profile() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void fill(lp::PrefStore& store) const {
        for (int i = 0; i < kKeys; ++i) {
            if (i % 3 == 0)
                store.setInt(keys[i], i);
            else if (i % 3 == 1)
                store.setFloat(keys[i], static_cast<float>(i) * 0.25f);
            else
                store.setString(keys[i], "value " + std::to_string(i));
        }
        store.flush();
    }
};

// 50 integer keys take a new value; the store hands the frame to its writer.
void changeFrame(lp::PrefStore& store, const Profile& p, int frame) {
    for (int i = 0; i < kChanged; ++i)
        store.setInt(p.keys[static_cast<std::size_t>(i * 3)], frame);
    store.endFrame();
}

// The cost on the frame's path: 50 sets and endFrame, while the writer works beside it.
void BM_PrefsFrame50Changes(benchmark::State& state) {
    lp::log::setQuiet(true);
    Profile p;
    lp::PrefStore store(p.dir);
    p.fill(store);
    int frame = 1000;
    for (auto _ : state)
        changeFrame(store, p, ++frame);
    store.flush(); // after the timed loop
    state.counters["writes"] = static_cast<double>(store.writesCompleted());
}
BENCHMARK(BM_PrefsFrame50Changes)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Until the frame is durable: 50 sets, endFrame, and flush (temporary file, fsync, rename,
// backup, fsync of the folder).
void BM_PrefsFrame50ChangesDurable(benchmark::State& state) {
    lp::log::setQuiet(true);
    Profile p;
    lp::PrefStore store(p.dir);
    p.fill(store);
    int frame = 1000;
    for (auto _ : state) {
        changeFrame(store, p, ++frame);
        if (!store.flush()) state.SkipWithError("the write failed");
    }
}
BENCHMARK(BM_PrefsFrame50ChangesDurable)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
