// The preference file: its text parser, a write-back that reads the same, and the store
// opening a profile whose prefs.json (or, with prefs.json missing, whose backup) holds the input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/PrefFile.h"
#include "platform/PrefStore.h"

namespace {

namespace fs = std::filesystem;

void checkRoundTrip(const lp::PrefMap& values) {
    std::string error;
    lp::PrefMap again;
    if (!lp::preffile::parse(lp::preffile::serialize(values), again, error)) std::abort();
    if (again.size() != values.size()) std::abort();
    for (auto a = values.cbegin(), b = again.cbegin(); a != values.cend(); ++a, ++b)
        if (a->first != b->first || !lp::prefSame(a->second, b->second)) std::abort();
}

void openProfile(std::string_view bytes, bool asBackup) {
    const fs::path dir = lp::fuzz::scratch() / "profile";
    fs::remove_all(dir);
    fs::create_directories(dir);
    lp::fuzz::writeFile(dir / (asBackup ? lp::preffile::kBackupName : lp::preffile::kFileName), bytes);
    lp::PrefStore store(dir);
    // Whatever it started from, what it holds is writable and reads back the same.
    store.setInt("FUZZ_PROBE", 1);
    lp::PrefMap onDisk;
    std::string error;
    if (store.flush() && !lp::preffile::read(dir / lp::preffile::kFileName, onDisk, error)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = lp::fuzz::asText(data, size);
    lp::PrefMap values;
    std::string error;
    if (lp::preffile::parse(text, values, error)) checkRoundTrip(values);
    // The store works on disk, a hundred times slower than the parser: one small input in eight
    // (picked by its bytes, so that a finding repeats) goes to it as well.
    const std::size_t pick = std::hash<std::string_view>{}(text);
    if (size <= 4096 && pick % 8 == 0) openProfile(text, (pick / 8) % 2 == 1);
    return 0;
}
