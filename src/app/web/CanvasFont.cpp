// The interface font of the browser build: glyphs are drawn by the browser's own text engine
// (canvas fillText) into the same atlas the desktop fills with FreeType, so the renderer is the
// one both share. The browser shapes what it draws, so a run of Devanagari (conjuncts, vowel
// signs) is drawn as one piece and placed as one glyph; other text is drawn character by
// character with combining marks kept on their base. The page needs no font files.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/window/Font.h"

namespace lp::window {

namespace {

constexpr int kOversample = 2; // drawn at twice the bake size, as the desktop does
constexpr int kPad = 2;
constexpr int kMaxPiece = 512; // widest piece drawn, in atlas pixels

// clang-format off
EM_JS(int, lp_text_init, (float px), {
    var canvas = document.createElement('canvas');
    canvas.width = 8; canvas.height = 8;
    var ctx = canvas.getContext('2d', {willReadFrequently: true});
    if (!ctx) return 0;
    var font = px + 'px "DejaVu Sans", "Noto Sans", Roboto, "Segoe UI", "Helvetica Neue", Arial, ' +
               '"Noto Sans Devanagari", "Mangal", "Kohinoor Devanagari", sans-serif';
    ctx.font = font;
    Module.lpText = {canvas: canvas, ctx: ctx, font: font};
    return 1;
});

// Font-wide ascent and descent, in pixels at the drawing size.
EM_JS(float, lp_text_metric, (int which), {
    var t = Module.lpText;
    t.ctx.font = t.font;
    var m = t.ctx.measureText('Hg');
    var asc = m.fontBoundingBoxAscent, desc = m.fontBoundingBoxDescent;
    if (!(asc > 0)) asc = m.actualBoundingBoxAscent * 1.2;
    if (!(desc > 0)) desc = m.actualBoundingBoxDescent * 1.5;
    return which == 0 ? asc : desc;
});

// Draws `text` and copies its coverage into out (w × h bytes, rows top first). box gets the
// advance, the bitmap's size and where the pen sits in it: [advance, w, h, originX, originY].
EM_JS(int, lp_text_draw, (const char* text, unsigned char* out, int maxSide, float* box), {
    var t = Module.lpText;
    var s = UTF8ToString(text);
    var ctx = t.ctx;
    ctx.font = t.font;
    var m = ctx.measureText(s);
    var left = Math.ceil(Math.max(0, m.actualBoundingBoxLeft || 0));
    var right = Math.ceil(Math.max(0, m.actualBoundingBoxRight || m.width));
    var up = Math.ceil(Math.max(0, m.actualBoundingBoxAscent || 0));
    var down = Math.ceil(Math.max(0, m.actualBoundingBoxDescent || 0));
    var w = left + right + 2, h = up + down + 2;
    HEAPF32[(box >> 2)] = m.width;
    if (left + right <= 0 || up + down <= 0 || w > maxSide || h > maxSide) {
        HEAPF32[(box >> 2) + 1] = 0; HEAPF32[(box >> 2) + 2] = 0;
        return 0;
    }
    if (t.canvas.width < w || t.canvas.height < h) {
        t.canvas.width = Math.max(t.canvas.width, w);
        t.canvas.height = Math.max(t.canvas.height, h);
        ctx = t.ctx;
        ctx.font = t.font;
    }
    ctx.clearRect(0, 0, w, h);
    ctx.fillStyle = '#fff';
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(s, left + 1, up + 1);
    var px = ctx.getImageData(0, 0, w, h).data;
    for (var i = 0, n = w * h; i < n; ++i) HEAPU8[out + i] = px[i * 4 + 3];
    HEAPF32[(box >> 2) + 1] = w;
    HEAPF32[(box >> 2) + 2] = h;
    HEAPF32[(box >> 2) + 3] = left + 1;
    HEAPF32[(box >> 2) + 4] = up + 1;
    return 1;
});
// clang-format on

bool devanagari(uint32_t cp) {
    return (cp >= 0x0900 && cp <= 0x097F) || (cp >= 0xA8E0 && cp <= 0xA8FF) || cp == 0x200C || cp == 0x200D;
}

// Marks drawn on the character before them.
bool combining(uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
           (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0xFE00 && cp <= 0xFE0F);
}

} // namespace

struct Font::Impl {
    bool ready = false;
    std::vector<uint8_t> atlas;
    int version = 0;
    int penX = kPad, penY = kPad, rowH = 0;
    std::map<std::string, Glyph> glyphs; // by the text of the piece
    std::vector<uint8_t> scratch;
    Glyph empty{};

    const Glyph& piece(const std::string& text) {
        auto it = glyphs.find(text);
        if (it != glyphs.end()) return it->second;
        Glyph g{};
        float box[5] = {};
        scratch.resize(static_cast<size_t>(kMaxPiece) * kMaxPiece);
        const bool drawn = lp_text_draw(text.c_str(), scratch.data(), kMaxPiece, box) != 0;
        g.advance = box[0] / kOversample;
        if (drawn) place(static_cast<int>(box[1]), static_cast<int>(box[2]), box[3], box[4], g);
        return glyphs.emplace(text, g).first->second;
    }

    void place(int w, int h, float originX, float originY, Glyph& g) {
        if (w <= 0 || h <= 0 || w > kAtlasSize - 2 * kPad || h > kAtlasSize - 2 * kPad) return;
        if (penX + w + kPad > kAtlasSize) {
            penX = kPad;
            penY += rowH + kPad;
            rowH = 0;
        }
        if (penY + h + kPad > kAtlasSize) return; // the atlas is full
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = scratch.data() + static_cast<ptrdiff_t>(y) * w;
            std::copy(src, src + w, atlas.begin() + static_cast<ptrdiff_t>(penY + y) * kAtlasSize + penX);
        }
        const float os = kOversample;
        g.u0 = penX / float(kAtlasSize);
        g.v0 = penY / float(kAtlasSize);
        g.u1 = (penX + w) / float(kAtlasSize);
        g.v1 = (penY + h) / float(kAtlasSize);
        g.x0 = -originX / os;
        g.y0 = -originY / os;
        g.x1 = (w - originX) / os;
        g.y1 = (h - originY) / os;
        penX += w + kPad;
        rowH = std::max(rowH, h);
        ++version;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::check(const std::string&, std::string&) {
    return true;
}

// The browser's fonts serve; the file named is not read.
bool Font::load(const std::string&, std::string& error) {
    impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    if (!lp_text_init(bakeSize_ * kOversample)) {
        error = "the browser cannot draw text (no 2D canvas)";
        return false;
    }
    ascent_ = lp_text_metric(0) / kOversample;
    descent_ = lp_text_metric(1) / kOversample;
    lineGap_ = 0;
    m.atlas.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    m.ready = true;
    // The printable ASCII characters are drawn at once, so that the atlas rarely changes.
    for (char c = 32; c < 127; ++c)
        m.piece(std::string(1, c));
    return true;
}

bool Font::addFallback(const std::string&, std::string&) {
    return loaded();
}

bool Font::loaded() const {
    return impl_->ready;
}

const std::vector<uint8_t>& Font::atlas() const {
    return impl_->atlas;
}

int Font::atlasVersion() const {
    return impl_->version;
}

const Font::Glyph& Font::glyph(uint32_t cp) const {
    if (!loaded()) return impl_->empty;
    std::string s;
    // UTF-8 of one code point.
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return impl_->piece(s);
}

std::vector<Font::Placed> Font::shape(const std::string& text) const {
    std::vector<Placed> out;
    if (!loaded() || text.empty()) return out;
    float pen = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const uint32_t first = nextCodePoint(text, i);
        // The piece: a run of Devanagari, or one character with its combining marks.
        for (size_t j = i; j < text.size();) {
            size_t k = j;
            const uint32_t cp = nextCodePoint(text, k);
            if (!(devanagari(first) ? devanagari(cp) || combining(cp) : combining(cp))) break;
            i = j = k;
        }
        const Glyph& g = impl_->piece(text.substr(at, i - at));
        out.push_back({&g, pen, 0, g.advance, at});
        pen += g.advance;
    }
    return out;
}

float Font::measure(const std::string& text, float size) const {
    float w = 0;
    for (const Placed& p : shape(text))
        w += p.advance;
    return w * size / bakeSize_;
}

} // namespace lp::window
