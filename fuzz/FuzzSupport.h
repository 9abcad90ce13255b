#pragma once
// Shared set-up of the fuzz targets: a private scratch folder per process, and the player's
// profile moved out of reach so that nothing a fuzz input does can touch real progress.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/Log.h"

namespace lp::fuzz {

// A folder of this process's own under the system's temporary folder, made once. The
// default profile folder ($XDG_DATA_HOME/locopilot) points into it from then on, and the
// game's log is silenced (a fuzzer feeds millions of inputs, most of them bad).
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "lp-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::path d = pattern;
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        std::filesystem::create_directories(d / "data");
        setenv("XDG_DATA_HOME", (d / "data").c_str(), 1);
        lp::log::setQuiet(true);
        return d;
    }();
    return dir;
}

// Writes bytes to a file, replacing it; aborts when the scratch folder cannot be written
// (a broken set-up, not a finding).
inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace lp::fuzz
