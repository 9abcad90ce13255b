/*
 * Finds font files on disk, reads marked-up text and UTF-8, and turns text into positioned glyphs
 * drawn from one shared greyscale atlas. load() opens the main face and fills the atlas with
 * common characters, and addFallback() appends faces that are asked for characters the earlier
 * ones lack. shape() splits text into runs by face, has HarfBuzz lay out each run, and fetches
 * every resulting glyph through a cache that draws it into the atlas on first use. Because of
 * that, even const calls can change the atlas, and atlasVersion() tells when they have. When
 * LP_TEXT_BY_CANVAS is defined, only the file search and the text parsing are compiled.
 */
#include "app/window/Font.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>

#include <map>

#ifndef LP_TEXT_BY_CANVAS // the browser draws glyphs with its own text engine (src/app/web)
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#endif

namespace lp::window {

// Returns `preferred` if it can be opened, otherwise the first place in the list that can, or an
// empty string when none does. Only opening is tested here; whether the file really is a font
// shows later, in openFace().
std::string findFontFile(const std::string& preferred) {
    auto readable = [](const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return in.good();
    };
    if (!preferred.empty() && readable(preferred)) return preferred;
    static const char* const places[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
        "/usr/local/share/fonts/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
        "/Library/Fonts/Arial.ttf",
        "C:/Windows/Fonts/arial.ttf",
    };
    for (const char* p : places)
        if (readable(p)) return p;
    return {};
}

// Reads a colour name or a hex form with 3, 4, 6 or 8 digits, ignoring case, quotes and white
// space. `out` is written only on success, so a caller keeps its old value when this returns
// false.
bool parseTagColor(const std::string& text, Color& out) {
    std::string t;
    for (char c : text)
        if (c != '"' && c != '\'' && !std::isspace(static_cast<unsigned char>(c)))
            t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!t.empty() && t[0] == '#') {
        std::string h = t.substr(1);
        // The digits are checked first because std::stoi throws on text that does not start with a
        // number.
        if (!std::all_of(h.begin(), h.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return false;
        // One digit is scaled by 15 and two by 255, so that F and FF both give 1. For example #F80
        // gives 1, 8/15 = 0.533, 0, and alpha 1 since no fourth digit is present.
        auto nib = [&](size_t i) { return std::stoi(h.substr(i, 1), nullptr, 16) / 15.0f; };
        auto byte = [&](size_t i) { return std::stoi(h.substr(i, 2), nullptr, 16) / 255.0f; };
        if (h.size() == 3 || h.size() == 4) {
            out = {nib(0), nib(1), nib(2), h.size() == 4 ? nib(3) : 1.0f};
            return true;
        }
        if (h.size() == 6 || h.size() == 8) {
            out = {byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : 1.0f};
            return true;
        }
        return false;
    }
    static const std::pair<const char*, Color> names[] = {
        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"orange", {1, 0.65f, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"aqua", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"brown", {0.65f, 0.16f, 0.16f, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
        {"navy", {0, 0, 0.5f, 1}},
        {"silver", {0.75f, 0.75f, 0.75f, 1}},
        {"maroon", {0.5f, 0, 0, 1}},
        {"olive", {0.5f, 0.5f, 0, 1}},
        {"teal", {0, 0.5f, 0.5f, 1}},
    };
    for (const auto& [n, c] : names)
        if (t == n) {
            out = c;
            return true;
        }
    return false;
}

// Splits text into runs of one style each, following the color, size, b and i tags. A tag that is
// unknown or has a bad value stays in the text as written. For example "a<b>c</b>" gives "a" in
// plain style and "c" in bold.
std::vector<TextRun> parseRichText(const std::string& text, Color base, float size) {
    struct Style {
        Color color;
        float size;
        bool bold, italic;
    };
    // Colour and size have separate stacks, so their tags may close in any order without
    // disturbing each other. Each entry holds the value to return to, and only the field that
    // belongs to its stack is read back.
    std::vector<Style> colorStack, sizeStack;
    // Bold and italic are nesting depths, not flags: after "<b><b>x</b>" the text is still bold,
    // with a depth of 1.
    int bold = 0, italic = 0;
    Color color = base;
    float sz = size;
    std::vector<TextRun> runs;
    std::string cur;
    // Ends the current run with the style in force. It has to be called before a tag changes the
    // style, or the text already collected would take on the new one. Empty runs are dropped.
    auto flush = [&] {
        if (cur.empty()) return;
        runs.push_back({cur, color, sz, bold > 0, italic > 0});
        cur.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                std::string low;
                for (char c : tag)
                    low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                bool handled = true;
                Color c;
                // The prefix is matched in the lowered copy and the value is cut from the
                // original; 6 is the length of "color=". When the colour cannot be read, the test
                // fails and the chain falls through to the last branch, which leaves the tag
                // visible.
                if (low.rfind("color=", 0) == 0 && parseTagColor(tag.substr(6), c)) {
                    flush();
                    colorStack.push_back({color, sz, false, false});
                    color = c;
                } else if (low == "/color") {
                    flush();
                    // A closing tag with nothing open changes no style, yet it still counts as
                    // handled and is not shown.
                    if (!colorStack.empty()) {
                        color = colorStack.back().color;
                        colorStack.pop_back();
                    }
                } else if (low.rfind("size=", 0) == 0) {
                    float v = 0;
                    // std::stof throws when the value does not begin with a number or is out of
                    // range; such a tag is shown as text, as is a size of zero or less.
                    try {
                        v = std::stof(tag.substr(5));
                    } catch (...) {
                        handled = false;
                    }
                    if (handled && v > 0) {
                        flush();
                        sizeStack.push_back({color, sz, false, false});
                        sz = v;
                    } else {
                        handled = false;
                    }
                } else if (low == "/size") {
                    flush();
                    if (!sizeStack.empty()) {
                        sz = sizeStack.back().size;
                        sizeStack.pop_back();
                    }
                } else if (low == "b") {
                    flush();
                    ++bold;
                } else if (low == "/b") {
                    flush();
                    bold = std::max(0, bold - 1);
                } else if (low == "i") {
                    flush();
                    ++italic;
                } else if (low == "/i") {
                    flush();
                    italic = std::max(0, italic - 1);
                } else {
                    handled = false;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only one character is taken, even after a rejected tag, so a real tag inside it is still
        // found: in "<<b>x" the first "<" becomes text and "<b>" then turns bold on.
        cur += text[i++];
    }
    flush();
    return runs;
}

// Decodes the UTF-8 character at `i` and moves `i` past it; `i` must be below s.size(). `i` moves
// by at least one byte, so loops over a string end. Malformed input gives U+FFFD and skips a
// single byte, so decoding picks up again at the next good character.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte tells how many bytes follow; -1 marks a byte that cannot begin a character,
    // such as a stray continuation byte. A sequence cut off by the end of the string is refused
    // before its bytes are read.
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 further
    // bytes. For C3 A9, C3 leaves 3, and (3 << 6) | 0x29 gives U+00E9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// Returns the first listed file that can be opened, or an empty string when there is none.
std::string findDevanagariFontFile() {
    static const char* const places[] = {
        "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
        "/usr/share/fonts/noto/NotoSansDevanagari-Regular.ttf",
        "/usr/share/fonts/google-noto/NotoSansDevanagari-Regular.ttf",
        "/usr/local/share/fonts/NotoSansDevanagari-Regular.ttf",
    };
    for (const char* p : places)
        if (std::ifstream(p, std::ios::binary).good()) return p;
    return {};
}

#ifndef LP_TEXT_BY_CANVAS
namespace {

// Glyphs are drawn at twice the bake size and shown at half: smooth edges when the atlas is
// sampled between its pixels.
constexpr int kOversample = 2;
// Empty atlas pixels kept between glyphs and at the edges, so that smooth sampling at a glyph's
// border does not pick up its neighbour.
constexpr int kPad = 2;

// A FreeType face opened from a file, with its HarfBuzz font.
// The face is held twice: by the HarfBuzz font (its own reference) and here. HarfBuzz may
// let go of its reference early (some damaged files), so this one keeps the face alive for as
// long as it is read.
struct Face {
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    // Each holder gives up its own reference: destroying the HarfBuzz font drops the one it took,
    // and FT_Done_Face drops ours.
    ~Face() {
        if (hb) hb_font_destroy(hb);
        if (ft) FT_Done_Face(ft);
    }
};

// Opens `file` as a scalable Unicode face drawn `pixels` high from its descent to its ascent;
// false with the reason.
bool openFace(FT_Library lib, const std::string& file, float pixels, Face& out, std::string& error) {
    if (!std::ifstream(file, std::ios::binary).good()) {
        error = "cannot open the font " + file;
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face) != 0 || !face) {
        error = "the font " + file + " is not a font file that can be read";
        return false;
    }
    // Ownership passes to `out` before the remaining checks, so that on every later failure the
    // destructor of Face frees the face.
    out.ft = face;
    if (!FT_IS_SCALABLE(face)) {
        error = "the font " + file + " has no scalable outlines";
        return false;
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        error = "the font " + file + " has no Unicode characters";
        return false;
    }
    // FreeType is given the em size, so the wanted height is converted through the font's own
    // units. With 1000 units per em, ascender 900 and descender -300, a height of 96 pixels needs
    // an em of 96 * 1000 / 1200 = 80. Fonts without usable metrics take `pixels` as the em.
    const long extent = static_cast<long>(face->ascender) - face->descender;
    const double em = extent > 0 && face->units_per_EM > 0
                          ? static_cast<double>(pixels) * face->units_per_EM / static_cast<double>(extent)
                          : pixels;
    // Written as a negated range so that a NaN is refused too. The size is passed in 64ths of a
    // point, and at 72 dpi a point is one pixel.
    if (!(em >= 1 && em <= 4096) ||
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em * 64), 72, 72) != 0) {
        error = "the font " + file + " cannot be drawn at " + std::to_string(static_cast<int>(pixels)) +
                " pixels";
        return false;
    }
    out.hb = hb_ft_font_create_referenced(face);
    if (!out.hb || out.hb == hb_font_get_empty()) {
        // The shared empty font means that creation failed; it is cleared so that the destructor
        // has nothing to release.
        out.hb = nullptr;
        error = "the font " + file + " cannot be shaped";
        return false;
    }
    // The same unhinted loading is used in Impl::glyph(), so the advances HarfBuzz reports agree
    // with the glyphs drawn.
    hb_ft_font_set_load_flags(out.hb, FT_LOAD_NO_HINTING);
    return true;
}

// Spaces and the zero-width joiners, which shape() leaves with the face of the text before them,
// so that they do not break a run in two.
bool neutral(uint32_t cp) {
    return cp == ' ' || cp == 0xA0 || cp == 0x200C || cp == 0x200D;
}

} // namespace

struct Font::Impl {
    FT_Library lib = nullptr;
    std::vector<std::unique_ptr<Face>> faces; // the main face first
    hb_buffer_t* buffer = nullptr;
    std::vector<uint8_t> atlas;
    int version = 0;
    // The next free spot in the atlas and the height of the tallest glyph in the current row. Rows
    // fill from left to right and top to bottom, and space is not given back.
    int penX = kPad, penY = kPad, rowH = 0;
    std::map<uint64_t, Glyph> glyphs; // by face index and glyph index
    Glyph empty{};

    ~Impl() {
        // The faces must go before the library, because FT_Done_FreeType also destroys faces that
        // are still open, and their own destructors would then touch freed memory.
        faces.clear();
        if (buffer) hb_buffer_destroy(buffer);
        if (lib) FT_Done_FreeType(lib);
    }

    // The face that has a code point, or -1.
    int faceOf(uint32_t cp) const {
        // Faces are tried in the order they were added, so the main face wins whenever it has the
        // character. Glyph index 0 is FreeType's answer for a missing character.
        for (size_t f = 0; f < faces.size(); ++f)
            if (FT_Get_Char_Index(faces[f]->ft, cp) != 0) return static_cast<int>(f);
        return -1;
    }

    // A glyph of a face, drawn into the atlas the first time it is asked for. A glyph that
    // cannot be drawn or does not fit keeps its advance and shows nothing.
    const Glyph& glyph(int face, unsigned index) {
        // Glyph indices are only unique within a face, so the face fills the upper 32 bits.
        // Results are stored even when nothing could be drawn, which avoids another try on each
        // use.
        uint64_t key = (static_cast<uint64_t>(face) << 32) | index;
        auto it = glyphs.find(key);
        if (it != glyphs.end()) return it->second;
        Glyph g{};
        FT_Face ft = faces[static_cast<size_t>(face)]->ft;
        if (FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            // FreeType counts in 64ths of a pixel at the oversampled size: an advance of 2560 is
            // 40 drawn pixels, or 20 at the bake size.
            g.advance = static_cast<float>(ft->glyph->advance.x) / 64.0f / kOversample;
            if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
                ft->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                place(ft->glyph, g);
        }
        // References to the elements of a std::map stay valid as it grows; shape() depends on
        // this, since it hands out pointers to these glyphs.
        return glyphs.emplace(key, g).first->second;
    }

    void place(FT_GlyphSlot slot, Glyph& g) {
        const FT_Bitmap& bm = slot->bitmap;
        const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        if (w <= 0 || h <= 0 || w > kAtlasSize - 2 * kPad || h > kAtlasSize - 2 * kPad) return;
        // A glyph too wide for what is left of the row starts a new one below the tallest glyph of
        // the row so far.
        if (penX + w + kPad > kAtlasSize) {
            penX = kPad;
            penY += rowH + kPad;
            rowH = 0;
        }
        if (penY + h + kPad > kAtlasSize) return; // the atlas is full
        for (int y = 0; y < h; ++y) {
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            if (bm.pitch < 0) src = bm.buffer + static_cast<ptrdiff_t>(h - 1 - y) * -bm.pitch;
            std::copy(src, src + w, atlas.begin() + static_cast<ptrdiff_t>(penY + y) * kAtlasSize + penX);
        }
        const float os = kOversample;
        g.u0 = penX / float(kAtlasSize);
        g.v0 = penY / float(kAtlasSize);
        g.u1 = (penX + w) / float(kAtlasSize);
        g.v1 = (penY + h) / float(kAtlasSize);
        // The box is relative to the pen on the baseline with y pointing down, hence the minus on
        // the top. With left 2, top 30, width 20 and height 32, it runs from (1, -15) to (11, 1)
        // at the bake size.
        g.x0 = slot->bitmap_left / os;
        g.y0 = -slot->bitmap_top / os;
        g.x1 = (slot->bitmap_left + w) / os;
        g.y1 = (h - slot->bitmap_top) / os;
        penX += w + kPad;
        rowH = std::max(rowH, h);
        // Counts changes to the pixels, so that a caller holding a copy of the atlas can tell it
        // is out of date.
        ++version;
    }

    // Finds the glyph of a single character without shaping. A character that no face has is shown
    // as the main face's question mark.
    const Glyph& ofCodePoint(uint32_t cp) {
        int f = faceOf(cp);
        if (f < 0) {
            f = 0;
            cp = '?';
        }
        return glyph(f, FT_Get_Char_Index(faces[static_cast<size_t>(f)]->ft, cp));
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

// Tells whether a file could be used, with the reason if not, and leaves the loaded font alone by
// working in a library of its own.
bool Font::check(const std::string& file, std::string& error) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        error = "cannot start the font library";
        return false;
    }
    bool ok = false;
    {
        Face face;
        ok = openFace(lib, file, 44.0f * kOversample, face, error);
    }
    FT_Done_FreeType(lib);
    return ok;
}

// Starts afresh: the old faces, atlas and glyphs go first, so pointers from earlier shape() calls
// become invalid, and a failed load leaves no font loaded. Fallbacks have to be added again
// afterwards.
bool Font::load(const std::string& file, std::string& error) {
    impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    if (FT_Init_FreeType(&m.lib) != 0) {
        error = "cannot start the font library";
        return false;
    }
    auto face = std::make_unique<Face>();
    if (!openFace(m.lib, file, bakeSize_ * kOversample, *face, error)) return false;
    const FT_Face ft = face->ft;
    // y_scale is a 16.16 factor from font units to 64ths of a pixel, so the divisions lead to
    // bake-size pixels per unit. An em of 80 drawn pixels with 1000 units gives 0.04, and an
    // ascender of 900 becomes 36.
    const float perUnit = static_cast<float>(ft->size->metrics.y_scale) / 65536.0f / 64.0f / kOversample;
    ascent_ = static_cast<float>(ft->ascender) * perUnit;
    descent_ = -static_cast<float>(ft->descender) * perUnit;
    lineGap_ = std::max(0.0f, static_cast<float>(ft->height) * perUnit - ascent_ - descent_);
    m.faces.push_back(std::move(face));
    m.buffer = hb_buffer_create();
    m.atlas.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);

    // The characters of the interface are drawn at once, so that the atlas rarely changes.
    struct Range {
        uint32_t first, count;
    };
    static const Range ranges[] = {{32, 95},    {160, 96},   {0x2013, 2}, {0x2018, 8}, {0x2022, 1},
                                   {0x2026, 1}, {0x20B9, 1}, {0x2190, 4}, {0x25B2, 1}, {0x25B6, 1},
                                   {0x25BC, 1}, {0x25C0, 1}, {0x2605, 2}, {0x2713, 2}, {0xFFFD, 1}};
    for (const Range& r : ranges)
        for (uint32_t cp = r.first; cp < r.first + r.count; ++cp)
            m.ofCodePoint(cp);
    return true;
}

// Adds a face to be tried after those already present, at the same pixel height as the main one.
// It needs a loaded font, whose library it shares; on failure the font stays as it was.
bool Font::addFallback(const std::string& file, std::string& error) {
    if (!loaded()) {
        error = "no font is loaded";
        return false;
    }
    auto face = std::make_unique<Face>();
    if (!openFace(impl_->lib, file, bakeSize_ * kOversample, *face, error)) return false;
    impl_->faces.push_back(std::move(face));
    return true;
}

bool Font::loaded() const {
    return !impl_->faces.empty();
}

const std::vector<uint8_t>& Font::atlas() const {
    return impl_->atlas;
}

int Font::atlasVersion() const {
    return impl_->version;
}

const Font::Glyph& Font::glyph(uint32_t cp) const {
    if (!loaded()) return impl_->empty;
    return impl_->ofCodePoint(cp);
}

// Lays text out on one line, in pixels at the bake size. The glyph pointers in the result belong
// to this font and last until it is loaded again or destroyed.
std::vector<Font::Placed> Font::shape(const std::string& text) const {
    std::vector<Placed> out;
    if (!loaded() || text.empty()) return out;
    Impl& m = *impl_;
    struct Char {
        uint32_t cp;
        size_t at;
        int face;
    };
    std::vector<Char> chars;
    int current = 0;
    for (size_t i = 0; i < text.size();) {
        size_t at = i;
        uint32_t cp = nextCodePoint(text, i);
        int f = -1;
        // A neutral character stays with the current face if that face has it. Otherwise a space
        // between two words of a fallback script would return to the main face and split the run.
        if (neutral(cp) && FT_Get_Char_Index(m.faces[static_cast<size_t>(current)]->ft, cp) != 0)
            f = current;
        else
            f = m.faceOf(cp);
        if (f < 0) {
            f = 0;
            cp = '?';
        }
        current = f;
        chars.push_back({cp, at, f});
    }
    float pen = 0;
    for (size_t s = 0; s < chars.size();) {
        size_t e = s;
        while (e < chars.size() && chars[e].face == chars[s].face)
            ++e;
        const int f = chars[s].face;
        // Clearing also forgets the script and direction of the previous run, so that they are
        // guessed anew for this one.
        hb_buffer_clear_contents(m.buffer);
        hb_buffer_set_content_type(m.buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
        // The byte offset in `text` goes in as the cluster and comes back with the glyphs, which
        // ties each glyph to its source even when several characters merge into one.
        for (size_t k = s; k < e; ++k)
            hb_buffer_add(m.buffer, chars[k].cp, static_cast<unsigned>(chars[k].at));
        hb_buffer_guess_segment_properties(m.buffer);
        hb_shape(m.faces[static_cast<size_t>(f)]->hb, m.buffer, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(m.buffer, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(m.buffer, &n);
        const float unit = 64.0f * kOversample;
        for (unsigned k = 0; k < n; ++k) {
            // After shaping, the codepoint field holds a glyph index of this face, no longer a
            // character.
            const Glyph& g = m.glyph(f, info[k].codepoint);
            float adv = static_cast<float>(pos[k].x_advance) / unit;
            out.push_back({&g, pen + static_cast<float>(pos[k].x_offset) / unit,
                           -static_cast<float>(pos[k].y_offset) / unit, adv, info[k].cluster});
            pen += adv;
        }
        s = e;
    }
    return out;
}

// Adds up the shaped advances, so kerning and ligatures count, then scales from the bake size: a
// width of 100 at a bake size of 48 is 50 at size 24.
float Font::measure(const std::string& text, float size) const {
    float w = 0;
    for (const Placed& p : shape(text))
        w += p.advance;
    return w * size / bakeSize_;
}

#endif // LP_TEXT_BY_CANVAS

} // namespace lp::window
