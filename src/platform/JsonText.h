#pragma once
// Bits of JSON text shared by the readers of scene, prefab, route, preference and input files:
// the pointer to a key in an error message, and where a parse error is.
#include <cstddef>
#include <string>
#include <string_view>

namespace lp {

// One key as a JSON pointer token: "~" becomes "~0" and "/" becomes "~1" ("a/b" -> "a~1b").
std::string jsonPointerToken(const std::string& key);

// Where in the text a parse error is, and what the parser found there.
struct JsonParseError {
    size_t line = 1;   // 1 = first line
    size_t column = 1; // 1 = first byte of the line
    std::string what;  // "syntax error while parsing object key - unexpected '}'; ..."

    std::string lineColumn() const; // "line L, column C"
};

// The place is counted from the error's byte position in `text` (a bad newline is reported on
// the line it ends, not as column 0 of the next one); `byte` counts from 1, as the parser does,
// and `message` is the parser's text.
JsonParseError describeParseError(std::string_view text, size_t byte, const std::string& message);
// The same for a parse error thrown by the JSON parser.
template <class ParseError> JsonParseError describeParseError(std::string_view text, const ParseError& e) {
    return describeParseError(text, e.byte, e.what());
}

} // namespace lp
