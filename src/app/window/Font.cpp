#include "app/window/Font.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace lp::window {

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

bool parseTagColor(const std::string& text, Color& out) {
    std::string t;
    for (char c : text)
        if (c != '"' && c != '\'' && !std::isspace(static_cast<unsigned char>(c)))
            t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!t.empty() && t[0] == '#') {
        std::string h = t.substr(1);
        if (!std::all_of(h.begin(), h.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return false;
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

std::vector<TextRun> parseRichText(const std::string& text, Color base, float size) {
    struct Style {
        Color color;
        float size;
        bool bold, italic;
    };
    std::vector<Style> colorStack, sizeStack;
    int bold = 0, italic = 0;
    Color color = base;
    float sz = size;
    std::vector<TextRun> runs;
    std::string cur;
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
                if (low.rfind("color=", 0) == 0 && parseTagColor(tag.substr(6), c)) {
                    flush();
                    colorStack.push_back({color, sz, false, false});
                    color = c;
                } else if (low == "/color") {
                    flush();
                    if (!colorStack.empty()) {
                        color = colorStack.back().color;
                        colorStack.pop_back();
                    }
                } else if (low.rfind("size=", 0) == 0) {
                    float v = 0;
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
        cur += text[i++];
    }
    flush();
    return runs;
}

uint32_t nextCodePoint(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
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

bool Font::load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the font " + file;
        return false;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = "the font " + file + " is not a TrueType font";
        return false;
    }
    float scale = stbtt_ScaleForPixelHeight(&info, bakeSize_);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = asc * scale;
    descent_ = -desc * scale;
    lineGap_ = gap * scale;

    struct Range {
        uint32_t first, count;
    };
    static const Range ranges[] = {{32, 95},    {160, 96},   {0x2013, 2}, {0x2018, 8}, {0x2022, 1},
                                   {0x2026, 1}, {0x20B9, 1}, {0x2190, 4}, {0x25B2, 1}, {0x25B6, 1},
                                   {0x25BC, 1}, {0x25C0, 1}, {0x2605, 2}, {0x2713, 2}, {0xFFFD, 1}};
    std::vector<uint8_t> pixels(static_cast<size_t>(atlasW_) * atlasH_);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels.data(), atlasW_, atlasH_, 0, 1, nullptr)) {
        error = "cannot start the glyph atlas";
        return false;
    }
    stbtt_PackSetOversampling(&pc, 2, 2);
    std::vector<std::vector<stbtt_packedchar>> packed;
    std::vector<stbtt_pack_range> pr;
    for (const Range& r : ranges) {
        packed.emplace_back(r.count);
        stbtt_pack_range x{};
        x.font_size = bakeSize_;
        x.first_unicode_codepoint_in_range = static_cast<int>(r.first);
        x.num_chars = static_cast<int>(r.count);
        x.chardata_for_range = packed.back().data();
        pr.push_back(x);
    }
    stbtt_PackFontRanges(&pc, data.data(), 0, pr.data(), static_cast<int>(pr.size()));
    stbtt_PackEnd(&pc);

    glyphs_.clear();
    for (size_t k = 0; k < pr.size(); ++k)
        for (uint32_t j = 0; j < ranges[k].count; ++j) {
            const stbtt_packedchar& c = packed[k][j];
            uint32_t cp = ranges[k].first + j;
            if (c.x1 <= c.x0 && c.xadvance == 0) continue;
            // Code points the font lacks are packed as its empty "missing" glyph: leave them out.
            if (cp > 32 && stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) continue;
            Glyph g{c.x0 / float(atlasW_),
                    c.y0 / float(atlasH_),
                    c.x1 / float(atlasW_),
                    c.y1 / float(atlasH_),
                    c.xoff,
                    c.yoff,
                    c.xoff2,
                    c.yoff2,
                    c.xadvance};
            glyphs_.push_back({cp, g});
        }
    std::sort(glyphs_.begin(), glyphs_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    atlas_ = std::move(pixels);
    auto q = std::lower_bound(glyphs_.begin(), glyphs_.end(), uint32_t('?'),
                              [](const auto& e, uint32_t v) { return e.first < v; });
    if (q != glyphs_.end()) fallback_ = q->second;
    return true;
}

const Font::Glyph& Font::glyph(uint32_t cp) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), cp,
                               [](const auto& e, uint32_t v) { return e.first < v; });
    if (it != glyphs_.end() && it->first == cp) return it->second;
    return fallback_;
}

float Font::measure(const std::string& text, float size) const {
    float w = 0;
    size_t i = 0;
    while (i < text.size())
        w += glyph(nextCodePoint(text, i)).advance;
    return w * size / bakeSize_;
}

} // namespace lp::window
