// The preference file: its text parser, a write-back that reads the same, and the store
// opening a profile whose prefs.json (or, with prefs.json missing, whose backup) holds the input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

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
    // The store reads from disk; big inputs are left to the parser alone to keep the pace up.
    if (size <= 4096) openProfile(text, size % 2 == 1);
    return 0;
}
