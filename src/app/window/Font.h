#pragma once
// Text for the interface: a TrueType font baked into a glyph atlas, and the rich-text tags
// labels carry ("<color=#ff0000>Over</color> Speeding", <b>, <i>, <size=30>).
#include <cstdint>
#include <memory>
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

// The face of Devanagari text (Noto Sans Devanagari) from the usual places; empty when none.
std::string findDevanagariFontFile();

// A font file read with FreeType and shaped with HarfBuzz; glyphs are drawn into an atlas as
// text asks for them. Code points the main face lacks come from the fallback faces (the
// Devanagari of station names), and those no face has are drawn as '?'.
class Font {
  public:
    struct Glyph {
        float u0, v0, u1, v1; // atlas coordinates
        float x0, y0, x1, y1; // quad relative to the pen at the baseline, y down, at bakeSize
        float advance;        // at bakeSize
    };
    // One glyph of shaped text: its pen position on the line (at bakeSize, y down) and the
    // byte offset in the text of the characters it shows.
    struct Placed {
        const Glyph* glyph;
        float x, y;
        float advance;
        size_t cluster;
    };

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // False, with the file named in `error`, when FreeType cannot read it as a scalable font
    // with Unicode characters.
    bool load(const std::string& file, std::string& error);
    bool addFallback(const std::string& file, std::string& error);
    // Whether `file` would load, without drawing any glyph.
    static bool check(const std::string& file, std::string& error);
    bool loaded() const;
    // The unshaped glyph of a code point, or of '?' when no face has it.
    const Glyph& glyph(uint32_t cp) const;
    // UTF-8 text as one line, shaped run by run of the face that has its characters.
    std::vector<Placed> shape(const std::string& text) const;
    float bakeSize() const { return bakeSize_; }
    float ascent() const { return ascent_; }   // at bakeSize, above the baseline
    float descent() const { return descent_; } // at bakeSize, below the baseline (positive)
    float lineGap() const { return lineGap_; }
    const std::vector<uint8_t>& atlas() const;
    int atlasWidth() const { return kAtlasSize; }
    int atlasHeight() const { return kAtlasSize; }
    // Grows each time glyphs are added to the atlas.
    int atlasVersion() const;
    // Width of plain UTF-8 text at a size.
    float measure(const std::string& text, float size) const;

  private:
    struct Impl;
    static constexpr int kAtlasSize = 2048;
    float bakeSize_ = 44;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::unique_ptr<Impl> impl_;
};

} // namespace lp::window
