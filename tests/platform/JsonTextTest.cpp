/*
 * Checks the escaping of object keys for JSON Pointer paths, and the turning of a parser
 * exception, together with the text it came from, into a one-based line, a column and a readable
 * message.
 */
#include "platform/JsonText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

TEST(JsonTextTest, PointerTokenEscapesTildeBeforeSlash) {
    // The order of the two replacements shows in "a/b": if slashes went first, the new "~1" would
    // have its own tilde escaped and come out as "a~01b" instead of "a~1b".
    const std::pair<std::string, std::string> cases[] = {{"speed", "speed"}, {"a/b", "a~1b"},   {"~", "~0"},
                                                         {"~1", "~01"},      {"/~/", "~1~0~1"}, {"", ""}};
    for (const auto& [key, token] : cases)
        EXPECT_EQ(lp::jsonPointerToken(key), token) << key;
}

TEST(JsonTextTest, ParseErrorPlaceAndWhatTheParserFound) {
    struct Case {
        std::string text;
        size_t line, column;
        std::string whatStart;
    };
    const Case cases[] = {
        {"{\n  \"a\": 1,\n}", 3, 1, "syntax error while parsing object key - unexpected '}'"},
        // Input that ends early is placed just past its last byte.
        {"{\"t\": 1", 1, 8, "syntax error while parsing object - unexpected end of input"},
        // The parser would call this line 2, column 0: the bad newline ends line 1.
        {"[tru\n]", 1, 5, "syntax error while parsing value - invalid literal"},
        {"", 1, 1, "syntax error while parsing value - unexpected end of input"},
    };
    for (const auto& c : cases) {
        try {
            const auto doc = nlohmann::json::parse(c.text);
            (void)doc;
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const nlohmann::json::parse_error& e) {
            const lp::JsonParseError p = lp::describeParseError(c.text, e);
            EXPECT_EQ(p.line, c.line) << c.text;
            EXPECT_EQ(p.column, c.column) << c.text;
            // A search from the end limited to index 0 matches only a prefix, so the parser may
            // append further detail after the expected text.
            EXPECT_EQ(p.what.rfind(c.whatStart, 0), 0u) << p.what;
            EXPECT_EQ(p.lineColumn(),
                      "line " + std::to_string(c.line) + ", column " + std::to_string(c.column));
        }
    }
}

} // namespace
