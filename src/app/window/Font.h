#pragma once
// Text for the interface: a TrueType font baked into a glyph atlas, and the rich-text tags
// labels carry ("<color=#ff0000>Over</color> Speeding", <b>, <i>, <size=30>).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace lp::window {

// The font file to use: `preferred` when it names a readable file, else the first readable
// one of a list of usual places of DejaVu Sans and other common sans fonts. Empty when none.
std::string findFontFile(const std::string& preferred);

// A colour written in a tag: "#rgb", "#rrggbb", "#rrggbbaa" or a colour name (red, green,
// blue, yellow, white, black, orange, grey...). False when it is neither.
bool parseTagColor(const std::string& text, Color& out);

struct TextRun {
    std::string text; // UTF-8, without tags
    Color color;
    float size = 24; // in reference pixels
    bool bold = false;
    bool italic = false;
};

// Splits label text into runs of one style. Unknown tags and a lone '<' stay as text; an
// unclosed tag lasts to the end; a closing tag without its opening one is dropped.
std::vector<TextRun> parseRichText(const std::string& text, Color base, float size);

// Next code point of UTF-8 text at `i` (advanced past it); invalid bytes give U+FFFD.
uint32_t nextCodePoint(const std::string& s, size_t& i);

class Font {
  public:
    struct Glyph {
        float u0, v0, u1, v1; // atlas coordinates
        float x0, y0, x1, y1; // quad relative to the pen at the baseline, y down, at bakeSize
        float advance;        // at bakeSize
    };

    bool load(const std::string& file, std::string& error);
    bool loaded() const { return !atlas_.empty(); }
    // The glyph of a code point, or of '?' when the font lacks it.
    const Glyph& glyph(uint32_t cp) const;
    float bakeSize() const { return bakeSize_; }
    float ascent() const { return ascent_; }   // at bakeSize, above the baseline
    float descent() const { return descent_; } // at bakeSize, below the baseline (positive)
    float lineGap() const { return lineGap_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    int atlasWidth() const { return atlasW_; }
    int atlasHeight() const { return atlasH_; }
    // Width of plain UTF-8 text at a size.
    float measure(const std::string& text, float size) const;

  private:
    std::vector<uint8_t> atlas_;
    int atlasW_ = 1024, atlasH_ = 1024;
    float bakeSize_ = 44;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::vector<std::pair<uint32_t, Glyph>> glyphs_; // sorted by code point
    Glyph fallback_{};
};

} // namespace lp::window
