/*
 * Turns a preference map into JSON text and back, and does the file work around that with POSIX
 * calls. What serialize writes, parse must accept, so a change to the layout touches both; read
 * checks the file's type and size before it hands the text to parse. Failures come back as false
 * with a message in `error`. The replace itself is made by the caller: writeSynced to a temporary
 * name, rename over the real one, then syncFolder, in that order.
 */
#include "platform/PrefFile.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/JsonText.h"

namespace lp {

// The cases follow the order of the alternatives in PrefValue. serialize writes these words as
// member names and parseValue matches them, so they change together.
const char* prefKindName(const PrefValue& v) {
    switch (v.index()) {
    case 0:
        return "int";
    case 1:
        return "float";
    default:
        return "string";
    }
}

bool prefSame(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    // With == a NaN would differ from itself, and PrefStore::set would queue a write each time it
    // was stored again, while a change from 0 to -0 would be dropped.
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof(float)) == 0;
    }
    return a == b;
}

// Decodes one sequence per turn: the lead byte gives the length and the top bits, and each further
// byte adds six bits. E2 82 AC, for example, builds 0x2, 0x82, then 0x20AC, which is large enough
// for a three-byte form and passes. An empty string is valid.
bool prefValidUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A continuation byte without a lead (0x80 to 0xBF), or a byte from 0xF8 up, which
            // starts no sequence.
            return false;
        }
        // A sequence cut off by the end of the text; testing this first keeps the loop below from
        // reading past it.
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

namespace preffile {
namespace {

using nlohmann::json;

// By default dump throws on invalid UTF-8. The replace handler writes U+FFFD for the bad bytes
// instead, so one such string cannot stop the whole save.
std::string quoted(const std::string& s) {
    return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Shortest text that reads back (through a double, as the parser reads numbers) to the same float.
std::string floatText(float f) {
    // JSON has no number for NaN or the infinities, so they go out as strings, in the spellings
    // parseValue accepts.
    if (std::isnan(f)) return "\"NaN\"";
    if (std::isinf(f)) return f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    std::string s(buf, r.ptr);
    double back = 0;
    std::from_chars(s.data(), s.data() + s.size(), back);
    // Short float digits read as a double and then narrowed are rounded twice, which can end on a
    // neighbouring float. The digits of the widened value read back to that exact double, so
    // narrowing it returns the same float.
    if (!sameBits(static_cast<float>(back), f)) {
        r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f));
        s.assign(buf, r.ptr);
    }
    // Keep it a JSON fraction so "-0" keeps its sign and the kind is plain to a reader.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string describe(const json& j) {
    std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
    // At most 40 bytes reach the message: the first 37 and three dots.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    const char* type = j.is_object()    ? "an object"
                       : j.is_array()   ? "an array"
                       : j.is_string()  ? "a string"
                       : j.is_boolean() ? "a boolean"
                       : j.is_null()    ? "null"
                                        : "a number";
    if (j.is_object() || j.is_array()) return type;
    return std::string(type) + " " + text;
}

// Reads one tagged entry such as {"int": 5}. `out` is assigned only on success, and `path` heads
// each error message.
bool parseValue(const std::string& path, const json& entry, PrefValue& out, std::string& error) {
    if (!entry.is_object() || entry.size() != 1) {
        error = path + ": expected an object with one of \"int\", \"float\" or \"string\", got " +
                (entry.is_object() ? std::to_string(entry.size()) + " members" : describe(entry));
        return false;
    }
    const auto member = entry.begin();
    const std::string& kind = member.key();
    const json& v = member.value();
    const std::string at = path + "/" + kind;
    if (kind == "int") {
        bool ok = false;
        std::int64_t i = 0;
        // The parser keeps non-negative integers as unsigned, and is_number_integer holds for
        // those too, so this case comes first. The limit is tested on the unsigned value, before
        // the cast could turn a huge one negative: 2147483648 is refused. 5.0 and 1e+20 are
        // floating-point numbers, match neither branch and are refused as well.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            ok = u <= static_cast<std::uint64_t>(INT32_MAX);
            i = static_cast<std::int64_t>(u);
        } else if (v.is_number_integer()) {
            i = v.get<std::int64_t>();
            ok = i >= INT32_MIN && i <= INT32_MAX;
        }
        if (!ok) {
            error = at + ": expected a 32-bit integer, got " + describe(v);
            return false;
        }
        out = static_cast<std::int32_t>(i);
        return true;
    }
    if (kind == "float") {
        if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            if (s == "NaN") {
                out = std::numeric_limits<float>::quiet_NaN();
            } else if (s == "Infinity") {
                out = std::numeric_limits<float>::infinity();
            } else if (s == "-Infinity") {
                out = -std::numeric_limits<float>::infinity();
            } else {
                error =
                    at + ": expected a number, \"NaN\", \"Infinity\" or \"-Infinity\", got " + describe(v);
                return false;
            }
            return true;
        }
        if (!v.is_number()) {
            error = at + ": expected a number, got " + describe(v);
            return false;
        }
        const double d = v.get<double>();
        const float f = static_cast<float>(d);
        // 1e39 is a fine double but becomes infinity as a float, so it is refused rather than
        // stored as a different value. An integer such as 3 is accepted for a float.
        if (std::isfinite(d) && !std::isfinite(f)) {
            error = at + ": expected a number within the range of a 32-bit float, got " + describe(v);
            return false;
        }
        out = f;
        return true;
    }
    if (kind == "string") {
        if (!v.is_string()) {
            error = at + ": expected a string, got " + describe(v);
            return false;
        }
        out = v.get<std::string>();
        return true;
    }
    error = path + ": expected one of \"int\", \"float\" or \"string\", got \"" + kind + "\"";
    return false;
}

} // namespace

std::string serialize(const PrefMap& values) {
    std::string out;
    // A size estimate that only saves reallocations; longer keys or strings make the text grow as
    // usual.
    out.reserve(64 + values.size() * 40);
    out += "{\n  \"version\": ";
    out += std::to_string(kVersion);
    out += ",\n  \"values\": {";
    bool first = true;
    for (const auto& [key, value] : values) {
        // The separator goes before an entry, so no comma follows the last one, which JSON would
        // reject.
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += quoted(key);
        out += ": {\"";
        out += prefKindName(value);
        out += "\": ";
        switch (value.index()) {
        case 0:
            out += std::to_string(std::get<std::int32_t>(value));
            break;
        case 1:
            out += floatText(std::get<float>(value));
            break;
        default:
            out += quoted(std::get<std::string>(value));
            break;
        }
        out += '}';
    }
    // With no entries the brace closes on the same line, giving "values": {}.
    out += first ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

// Stops at the first problem, going from syntax to root, version, values and then the entries.
// `out` is emptied at the start and again when an entry fails, so a caller does not get part of a
// file. Other members beside "version" and "values" are ignored.
bool parse(std::string_view text, PrefMap& out, std::string& error) {
    out.clear();
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        error = text.empty() ? "the file is empty" : "the file holds only blanks";
        return false;
    }
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        const JsonParseError where = describeParseError(text, e);
        error = "not valid JSON (parse error at " + where.lineColumn() + ": " + where.what + ")";
        return false;
    } catch (const json::exception& e) {
        // A number beyond the range of a double ("1e309") is refused while parsing, as an
        // out-of-range error rather than a syntax error.
        std::string what = e.what();
        // Cuts the library's "[json.exception...] " prefix, including the two characters of "] ";
        // a message without it is kept whole.
        if (const auto close = what.find("] "); what.rfind("[json.exception.", 0) == 0 && close != what.npos)
            what.erase(0, close + 2);
        error = "a number out of range (" + what + ")";
        return false;
    }
    if (!doc.is_object()) {
        error = "/: expected an object, got " + describe(doc);
        return false;
    }
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer()) {
        error = "/version: expected the integer " + std::to_string(kVersion) + ", got " +
                (version == doc.end() ? std::string("nothing") : describe(*version));
        return false;
    }
    // Lower and higher numbers are refused alike, and PrefStore::load then treats the file as
    // damaged. Raising kVersion without reading the older form here would set existing saves
    // aside.
    if (version->get<std::int64_t>() != kVersion) {
        error = "/version: expected " + std::to_string(kVersion) + ", got " + describe(*version) +
                " (written by another version of the game)";
        return false;
    }
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) {
        error = "/values: expected an object, got " +
                (values == doc.end() ? std::string("nothing") : describe(*values));
        return false;
    }
    for (const auto& [key, entry] : values->items()) {
        PrefValue v;
        if (!parseValue("/values/" + jsonPointerToken(key), entry, v, error)) {
            out.clear();
            return false;
        }
        // The JSON library has already merged a key repeated in the text, so emplace meets each
        // key once.
        out.emplace(key, std::move(v));
    }
    return true;
}

bool read(const std::filesystem::path& file, PrefMap& out, std::string& error) {
    out.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    // Asking the open descriptor rather than the path means the file checked is the file read,
    // even if the name changes hands meanwhile. A folder can be opened read-only too, and is
    // turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "is not a regular file";
        return false;
    }
    // The shift turns bytes into MiB: 4194304 >> 20 is 4.
    const std::string tooLarge =
        "is larger than a save may be (" + std::to_string(kMaxFileBytes >> 20) + " MB)";
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        error = tooLarge + ": " + std::to_string(st.st_size) + " bytes";
        return false;
    }
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal arrived before any data did; nothing was consumed, so the read is simply
            // repeated.
            if (errno == EINTR) continue;
            // The message is built before close, which may change errno.
            error = std::string("cannot be read (") + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kMaxFileBytes) { // grew while being read
            ::close(fd);
            error = tooLarge;
            return false;
        }
    }
    ::close(fd);
    return parse(text, out, error);
}

// A failure after the file is created can leave it there incomplete, so a caller may rename it
// into place only after true.
bool writeSynced(const std::filesystem::path& file, std::string_view text, std::string& error) {
    // A stale file from an interrupted save, or a link put in its place, goes; the new file is
    // then created afresh, never opened through whatever may have been put at the name since.
    ::unlink(file.c_str());
    // The result of unlink needs no check: a missing name is fine, and something that could not be
    // removed makes O_EXCL fail here.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + file.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot write " + file.string() + " (" + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        // write may take less than it was given: if 4096 of 10000 bytes go, the next turn starts
        // at byte 4096 with 5904 left.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // This has to succeed before the caller renames the file; otherwise a crash could leave the
    // real name on data that never reached the disk.
    if (::fsync(fd) != 0) {
        error = "cannot sync " + file.string() + " (" + std::strerror(errno) + ")";
        ::close(fd);
        return false;
    }
    // close can still report a delayed write error, so it counts as a failed save. It is not
    // retried, as the descriptor may already be released.
    if (::close(fd) != 0) {
        error = "cannot close " + file.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

// Syncing a file does not cover its name, which is an entry in the folder, so this belongs after
// the rename. When it fails the new file is already in place, but the rename may not survive a
// power cut.
bool syncFolder(const std::filesystem::path& dir, std::string& error) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the folder " + dir.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) error = "cannot sync the folder " + dir.string() + " (" + std::strerror(errno) + ")";
    ::close(fd);
    return ok;
}

// Only picks a name, stamped with local time; the caller does the rename.
std::filesystem::path damagedName(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &local);
    const std::string base = file.filename().string() + ".damaged-" + stamp;
    std::filesystem::path candidate = file.parent_path() / base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as taken too and the
    // caller's rename will not replace it.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(candidate, ec)); ++n)
        candidate = file.parent_path() / (base + "-" + std::to_string(n));
    return candidate;
}

} // namespace preffile
} // namespace lp
