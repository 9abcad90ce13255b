// The interface font: damaged and hostile font files are refused or drawn safely, and text is
// shaped (Devanagari station names reorder and join their letters as they are written).
#ifdef LP_HAVE_WINDOW
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/window/Font.h"

namespace lp::window {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

Bytes readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t be32(const Bytes& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Offset in the file of the table directory entry of `tag`; 0 when there is none.
size_t entryOf(const Bytes& b, const char* tag) {
    const size_t tables = (size_t(b[4]) << 8) | b[5];
    for (size_t i = 0; i < tables; ++i) {
        size_t at = 12 + 16 * i;
        if (at + 16 <= b.size() && std::equal(tag, tag + 4, b.begin() + static_cast<ptrdiff_t>(at)))
            return at;
    }
    return 0;
}

class FontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        face_ = findFontFile("");
        if (face_.empty()) GTEST_SKIP() << "no interface font on this machine";
        dir_ = fs::temp_directory_path() / ("lp_font_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    std::string write(const std::string& name, const Bytes& b) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return p.string();
    }
    std::string face_;
    fs::path dir_;
};

// Each damaged file is refused with its name, or, where the font library can still read it,
// every glyph it draws lies inside the atlas.
TEST_F(FontTest, DamagedFontsAreRefusedOrDrawnInsideTheAtlas) {
    const Bytes good = readAll(face_);
    ASSERT_GT(good.size(), 100000u);
    struct Case {
        const char* name;
        bool refused; // else: may load, and then draws safely
        Bytes bytes;
    };
    auto edit = [&](const char* tag, size_t field, uint32_t value) {
        Bytes b = good;
        size_t e = entryOf(b, tag);
        EXPECT_NE(e, 0u) << tag;
        if (e) put32(b, e + field, value);
        return b;
    };
    auto inTable = [&](const char* tag, size_t at, std::vector<unsigned char> v) {
        Bytes b = good;
        size_t e = entryOf(b, tag);
        EXPECT_NE(e, 0u) << tag;
        if (e) std::copy(v.begin(), v.end(), b.begin() + static_cast<ptrdiff_t>(be32(b, e + 8) + at));
        return b;
    };
    // The table directory's count claims 65535 tables: the font library still reads the file,
    // the shaping library gives up on it (and lets go of the face it was handed).
    Bytes tables = good;
    tables[4] = tables[5] = 0xFF;
    const std::vector<Case> cases = {
        {"empty.ttf", true, {}},
        {"table_count_huge.ttf", false, tables},
        {"text.ttf", true, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}},
        {"truncated.ttf", true, Bytes(good.begin(), good.begin() + 65536)},
        {"head_outside.ttf", true, edit("head", 8, 0xFFFFFF00u)},
        {"glyf_outside.ttf", false, edit("glyf", 8, 0xFFFFFF00u)},
        {"loca_too_long.ttf", false, edit("loca", 12, 0x7FFFFFFFu)},
        {"cmap_outside.ttf", false, edit("cmap", 8, static_cast<uint32_t>(good.size()))},
        {"many_glyphs.ttf", false, inTable("maxp", 4, {0xFF, 0xFF})},
        {"many_metrics.ttf", false, inTable("hhea", 34, {0xFF, 0xFF})},
        {"huge_units.ttf", false, inTable("head", 18, {0x00, 0x01})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write(c.name, c.bytes);
        std::string why;
        Font font;
        const bool loaded = font.load(file, why);
        EXPECT_EQ(Font::check(file, why), loaded);
        if (c.refused) {
            EXPECT_FALSE(loaded);
        }
        if (!loaded) {
            EXPECT_NE(why.find(file), std::string::npos) << why;
            continue;
        }
        for (const Font::Placed& p : font.shape("SPEED 0-50 km/h ₹ ◀ LEFT ✓ नमस्ते")) {
            const Font::Glyph& g = *p.glyph;
            for (float v : {g.u0, g.v0, g.u1, g.v1}) {
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0f);
            }
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.advance));
        }
    }
    std::string why;
    EXPECT_FALSE(Font::check((dir_ / "missing.ttf").string(), why));
    EXPECT_EQ(why, "cannot open the font " + (dir_ / "missing.ttf").string());
}

// Latin text keeps one glyph per letter; Devanagari comes from its own face and is shaped:
// the vowel sign ि is written before the consonant it follows, and क्ष is one conjunct.
TEST_F(FontTest, TextIsShapedInTheFaceThatHasIt) {
    const std::string deva = findDevanagariFontFile();
    if (deva.empty()) GTEST_SKIP() << "no Devanagari font on this machine";
    Font font;
    std::string why;
    ASSERT_TRUE(font.load(face_, why)) << why;
    ASSERT_TRUE(font.addFallback(deva, why)) << why;
    const Font::Glyph* unknown = &font.glyph('?');

    struct Case {
        const char* text;
        std::vector<size_t> clusters; // byte offsets, in drawing order
    };
    const std::vector<Case> cases = {
        {"DADAR", {0, 1, 2, 3, 4}},
        {"कि", {0, 0}},         // क ि: drawn ि then क, one cluster
        {"क्ष", {0}},            // क ् ष: one glyph
        {"दादर", {0, 0, 6, 9}}, // दा द र: the vowel sign joins its letter's cluster
        {"A कि", {0, 1, 2, 2}}, // the space stays with the Latin face
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Font::Placed> shaped = font.shape(c.text);
        std::vector<size_t> clusters;
        for (const Font::Placed& p : shaped) {
            clusters.push_back(p.cluster);
            EXPECT_NE(p.glyph, unknown);
        }
        EXPECT_EQ(clusters, c.clusters);
        for (size_t i = 1; i < shaped.size(); ++i)
            EXPECT_GE(shaped[i].x + 0.5f, shaped[i - 1].x);
    }
    // The vowel sign of कि is drawn first, before the consonant's own glyph.
    std::vector<Font::Placed> ki = font.shape("कि");
    ASSERT_EQ(ki.size(), 2u);
    EXPECT_EQ(ki[1].glyph, &font.glyph(0x0915));
    EXPECT_NE(ki[0].glyph, &font.glyph(0x0915));
    // Without the Devanagari face its letters are drawn as '?', one a code point.
    Font latin;
    ASSERT_TRUE(latin.load(face_, why)) << why;
    std::vector<Font::Placed> q = latin.shape("कि");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].glyph, &latin.glyph('?'));
    EXPECT_FLOAT_EQ(latin.measure("कि", 44), 2 * latin.measure("?", 44));
}

} // namespace
} // namespace lp::window

#endif // LP_HAVE_WINDOW
