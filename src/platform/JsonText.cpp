#include "platform/JsonText.h"

#include <algorithm>

namespace lp {

std::string jsonPointerToken(const std::string& key) {
    if (key.find_first_of("~/") == std::string::npos) return key;
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonParseError::lineColumn() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

JsonParseError describeParseError(std::string_view text, size_t byte, const std::string& message) {
    JsonParseError out;
    // The parser counts bytes from 1 and points at the byte it stopped on.
    const size_t idx = byte == 0 ? 0 : std::min<size_t>(byte - 1, text.size());
    for (size_t i = 0; i < idx; ++i) {
        if (text[i] == '\n') {
            ++out.line;
            out.column = 1;
        } else {
            ++out.column;
        }
    }
    // The parser's text is "[json.exception.parse_error.101] parse error at line 2, column 5: <what>".
    out.what = message;
    if (size_t p = out.what.find("] "); p != std::string::npos && out.what[0] == '[')
        out.what = out.what.substr(p + 2);
    if (out.what.rfind("parse error", 0) == 0)
        if (size_t p = out.what.find(": "); p != std::string::npos) out.what = out.what.substr(p + 2);
    return out;
}

} // namespace lp
