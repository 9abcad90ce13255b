#pragma once
// The preference file on disk: its text form and the durable replace of it.
//
//   {
//     "version": 1,
//     "values": {
//       "S": {"string": "abc"},
//       "TOTAL_XP": {"int": 25000},
//       "X": {"float": 1.5}
//     }
//   }
//
// One key per line, sorted, each value tagged with its kind so that a key read
// back keeps the kind it was written with. Floats are written in the shortest
// form that reads back to the same bits; the non-finite ones as the strings
// "NaN", "Infinity" and "-Infinity".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace lp {

using PrefValue = std::variant<std::int32_t, float, std::string>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// "int", "float" or "string".
const char* prefKindName(const PrefValue& v);
// Same kind and same value; floats compare by their bits (so NaN equals itself and -0 differs from 0).
bool prefSame(const PrefValue& a, const PrefValue& b);
// True when the text is valid UTF-8 (the file keeps only such strings exactly).
bool prefValidUtf8(std::string_view s);

namespace preffile {

inline constexpr int kVersion = 1;
inline constexpr const char* kFileName = "prefs.json";
inline constexpr const char* kBackupName = "prefs.json.bak";
inline constexpr const char* kTempName = "prefs.json.tmp";
inline constexpr const char* kBackupTempName = "prefs.json.bak.tmp";
// The largest preference file read or written (4 MiB). A real save is a few kilobytes; a
// bigger file is treated as damaged rather than read whole into memory at every start.
inline constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

std::string serialize(const PrefMap& values);

// Parses the text of a preference file. On failure returns false and sets `error`
// to where and what was wrong, e.g. "/values/TOTAL_XP/int: expected a 32-bit integer, got 1e+20".
bool parse(std::string_view text, PrefMap& out, std::string& error);

// Reads and parses a file; an unreadable file, or one larger than kMaxFileBytes, is reported
// through `error` like a damaged one.
bool read(const std::filesystem::path& file, PrefMap& out, std::string& error);

// Writes `text` to a new `file` and fsyncs it. Whatever is at that name is removed first and
// the file is created exclusively, so a link planted there is never followed.
bool writeSynced(const std::filesystem::path& file, std::string_view text, std::string& error);

// fsyncs a folder so that renames inside it are durable.
bool syncFolder(const std::filesystem::path& dir, std::string& error);

// A name beside `file` that does not exist yet: "<file name>.damaged-20261222T235959",
// with "-2", "-3", ... added when that is taken.
std::filesystem::path damagedName(const std::filesystem::path& file);

} // namespace preffile
} // namespace lp
