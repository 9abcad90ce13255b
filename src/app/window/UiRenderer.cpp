/*
 * Turns the interface into coloured and textured triangles and draws them in as few GL calls as
 * the drawing order allows. Shape and glyph helpers append to one vertex list; flush sorts it into
 * runs and either draws them or, while recording, stores them as a batch with the matrix and
 * scissor of that moment. prepareWidgets walks the widgets, picks each look from sprite and object
 * names and records; drawPrepared replays the recording once. init has to succeed before anything
 * is drawn, and a new matrix or clip takes effect only after the pending vertices are flushed.
 */
#include "app/window/UiRenderer.h"
#include "app/window/TextCase.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "platform/Log.h"

namespace lp::window {

using namespace gl;

namespace {

// Both programs link this vertex shader. Its attribute names are the ones init hands to
// buildProgram, so a rename here has to be made there too.
const char* kUiVs = R"(
in vec3 aPos;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// Shapes without a picture: no look-up in the glyph atlas (the software renderers pay for
// every texture read, whether the pixel needs it or not).
const char* kUiShapeFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// The atlas holds one channel, the coverage of the letter, which scales only the alpha: a colour
// with alpha 0.8 at a pixel of coverage 0.5 comes out at 0.4. A negative u marks a vertex without
// a picture, and such a pixel keeps its full alpha.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float a = vUv.x < 0.0 ? 1.0 : texture(uAtlas, vUv).r;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

constexpr float kPi = 3.14159265358979f;

bool has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}
// The length is tested first because the subtraction is unsigned and would wrap round for a string
// shorter than the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
Color mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
Color shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
// Multiplies the alpha rather than setting it, so fades stack: 0.8 faded by 0.5 gives 0.4.
Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, c.a * a};
}
// Greyed for a control that cannot be used.
Color disabled(Color c) {
    // Perceived brightness, to which each channel is moved 60 % of the way. Pure red has 0.3, so
    // (1, 0, 0, 1) becomes (0.58, 0.18, 0.18, 0.5).
    float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
    return {lerp(c.r, l, 0.6f), lerp(c.g, l, 0.6f), lerp(c.b, l, 0.6f), c.a * 0.5f};
}

// The key must already be lower case; drawImage passes sprite and object name joined, so either
// can decide the colour. The first match wins, which makes the order matter: "continue_now" holds
// "no" as well, and is green only because "continue" is tested before it. A key that matches
// nothing gets the blue-grey at the end.
Color buttonColor(const std::string& key) {
    // A sound or music switch that is off is greyed.
    if (has(key, "sound_off") || has(key, "music_off")) return {0.32f, 0.34f, 0.38f, 0.94f};
    if (has(key, "brake") || has(key, "break")) return {0.78f, 0.16f, 0.14f, 0.94f};
    if (has(key, "horn")) return {0.93f, 0.58f, 0.1f, 0.94f};
    if (has(key, "rbtn") || has(key, "lbtn") || has(key, "left") || has(key, "right") || has(key, "turn"))
        return {0.16f, 0.42f, 0.78f, 0.94f};
    if (has(key, "camera") || has(key, "cam")) return {0.1f, 0.55f, 0.55f, 0.94f};
    if (has(key, "continue") || has(key, "next") || has(key, "resume") || has(key, "play") || has(key, "yes"))
        return {0.16f, 0.6f, 0.28f, 0.96f};
    if (has(key, "retry") || has(key, "wiper")) return {0.9f, 0.45f, 0.12f, 0.94f};
    if (has(key, "light")) return {0.85f, 0.78f, 0.2f, 0.94f};
    if (has(key, "exit") || has(key, "quit") || has(key, "no")) return {0.6f, 0.18f, 0.18f, 0.94f};
    return {0.22f, 0.3f, 0.44f, 0.94f};
}

// Decides whether text gets a shadow. Alpha plays no part: white counts 1.0 and is light, pure red
// counts 0.3 and is not.
bool lightText(Color c) {
    return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f > 0.45f;
}

} // namespace

// Fits the reference canvas into the window with one scale for both axes, centred, leaving equal
// bars on two sides. For a canvas of 1280 × 720 in a window of 1600 × 720 the ratios are 1.25 and
// 1; the smaller gives scale 1, w 1280 and x 160.
Letterbox Letterbox::fit(int dw, int dh) {
    Letterbox b;
    float sx = dw / kReferenceWidth, sy = dh / kReferenceHeight;
    // The floor keeps the scale above zero for a window of no size, since toReference and
    // prepareWidgets divide by it.
    b.scale = std::max(1e-6f, std::min(sx, sy));
    b.w = kReferenceWidth * b.scale;
    b.h = kReferenceHeight * b.scale;
    b.x = (dw - b.w) * 0.5f;
    b.y = (dh - b.h) * 0.5f;
    return b;
}

// Maps a window point, y counted down from the top, to canvas units with y up. With a scale of 1,
// x 160 and y 0 in a window 720 high, the point (160, 720) becomes (0, 0). Nothing is clamped: a
// point in the side bars gives coordinates outside the canvas.
Vec2 Letterbox::toReference(float px, float py, int drawableH) const {
    float fromBottom = static_cast<float>(drawableH) - py;
    return {(px - x) / scale, (fromBottom - y) / scale};
}

// The order of the tests is the rule. Being on a slider beats every name, and the names tested
// before onButton keep their own look even on a button, while "star" gives way to it. "signal_bg"
// is refused as a lamp and, off a button, ends as a panel through "_bg".
ImageStyle styleFor(const std::string& sprite, bool onButton, bool onSlider) {
    std::string s = lowerCase(sprite);
    if (onSlider) return ImageStyle::Lever;
    if (has(s, "signal") && !has(s, "_bg")) return ImageStyle::Lamp;
    if (has(s, "bar") || has(s, "fill") || has(s, "meter")) return ImageStyle::Meter;
    if (has(s, "hand")) return ImageStyle::Hand;
    if (has(s, "blade")) return ImageStyle::Blade;
    if (has(s, "star") && !onButton) return ImageStyle::Star;
    if (onButton) return ImageStyle::Button;
    if (has(s, "panel") || has(s, "popup") || has(s, "dialog") || has(s, "_bg") || has(s, "background") ||
        has(s, "frame") || s == "bg")
        return ImageStyle::Panel;
    return ImageStyle::Plain;
}

// The name of the object is used only when the sprite name is empty. A known word gives a fixed
// caption; otherwise the name itself is tidied up into one.
std::string captionFor(const std::string& sprite, const std::string& objectName) {
    std::string key = lowerCase(sprite.empty() ? objectName : sprite);
    // Searched from the top, first match wins, so a longer key has to stand above a shorter one
    // inside it: "sound_off" before "sound". "no" is last because it turns up within many words.
    // The empty caption for "pause" is intended, as drawImage paints two bars there instead.
    static const std::pair<const char*, const char*> table[] = {
        {"sound_off", "SOUND OFF"},
        {"sound_on", "SOUND ON"},
        {"music_off", "MUSIC OFF"},
        {"music_on", "MUSIC ON"},
        {"pause", ""},
        {"resume", "RESUME"},
        {"horn", "HORN"},
        {"rbtn", "RIGHT \u25B6"},
        {"lbtn", "\u25C0 LEFT"},
        {"right", "RIGHT \u25B6"},
        {"left", "\u25C0 LEFT"},
        {"camera", "CAMERA"},
        {"brake", "BRAKE"},
        {"break", "BRAKE"},
        {"continue", "CONTINUE"},
        {"retry", "RETRY"},
        {"home", "HOME"},
        {"next", "NEXT \u25B6"},
        {"light", "LIGHT"},
        {"wiper", "WIPER"},
        {"play", "PLAY"},
        {"exit", "EXIT"},
        {"quit", "QUIT"},
        {"upgrade", "UPGRADE"},
        {"sound", "SOUND"},
        {"music", "MUSIC"},
        {"yes", "YES"},
        {"no", "NO"},
    };
    for (const auto& [k, v] : table)
        if (has(key, k)) return v;
    std::string out;
    std::string name = sprite.empty() ? objectName : sprite;
    // Removes the first occurrence of each spelling, then turns underscores into spaces and raises
    // the case: "MapBtn_Big" becomes "Map_Big" and then "MAP BIG". The search is case sensitive,
    // which is why three spellings of the same tag are listed.
    for (const char* strip : {"Btn", "BTN", "btn", "BT_", "Button"}) {
        size_t p = name.find(strip);
        if (p != std::string::npos) name.erase(p, std::string(strip).size());
    }
    for (char c : name)
        out += c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

UiRenderer::~UiRenderer() {
    // Without a program init never reached its GL objects, so no GL call is made. Otherwise the
    // context that made them has to be current here.
    if (!program_) return;
    DeleteProgram(program_);
    DeleteProgram(shapeProgram_);
    DeleteVertexArrays(1, &vao_);
    DeleteBuffers(1, &vbo_);
    DeleteTextures(1, &atlas_);
}

bool UiRenderer::init(const std::string& fontFile, std::string& error) {
    if (fontFile.empty()) {
        error = "no font file found (set the font with --font FILE)";
        return false;
    }
    // The main font is required and its failure ends init; a failing Devanagari fallback below is
    // only logged.
    if (!font_.load(fontFile, error)) return false;
    // Station names carry Devanagari, which the interface font seldom has.
    if (std::string deva = findDevanagariFontFile(); !deva.empty()) {
        std::string why;
        if (!font_.addFallback(deva, why)) log::info("WINDOW: " + why + "; Devanagari is drawn as '?'");
    }
    const char* attrs[] = {"aPos", "aUv", "aColor"};
    program_ = buildProgram(kUiVs, kUiFs, attrs, 3, error);
    if (!program_) return false;
    shapeProgram_ = buildProgram(kUiVs, kUiShapeFs, attrs, 3, error);
    if (!shapeProgram_) return false;
    uShapeMatrix_ = GetUniformLocation(shapeProgram_, "uMatrix");
    uMatrix_ = GetUniformLocation(program_, "uMatrix");
    uAtlas_ = GetUniformLocation(program_, "uAtlas");
    GenVertexArrays(1, &vao_);
    GenBuffers(1, &vbo_);
    BindVertexArray(vao_);
    // The buffer has to be bound before the attribute pointers are set, because each pointer takes
    // the buffer bound at that moment into the vertex array.
    BindBuffer(ARRAY_BUFFER, vbo_);
    EnableVertexAttribArray(0);
    EnableVertexAttribArray(1);
    EnableVertexAttribArray(2);
    // A vertex is nine packed floats: three of position, two of atlas coordinates, four of colour.
    // With 4-byte floats they start at bytes 0, 12 and 20 and repeat every sizeof(V). A change to
    // the layout of V has to be carried over here and to every place that fills one.
    VertexAttribPointer(0, 3, FLOAT, 0, sizeof(V), reinterpret_cast<void*>(0));
    VertexAttribPointer(1, 2, FLOAT, 0, sizeof(V), reinterpret_cast<void*>(3 * sizeof(float)));
    VertexAttribPointer(2, 4, FLOAT, 0, sizeof(V), reinterpret_cast<void*>(5 * sizeof(float)));
    BindVertexArray(0);
    GenTextures(1, &atlas_);
    BindTexture(TEXTURE_2D, atlas_);
    // The atlas has one byte per texel and rows without padding. The default alignment of 4 would
    // read a width that is no multiple of 4 askew.
    PixelStorei(UNPACK_ALIGNMENT, 1);
    TexImage2D(TEXTURE_2D, 0, static_cast<GLint>(R8), font_.atlasWidth(), font_.atlasHeight(), 0, RED,
               UNSIGNED_BYTE, font_.atlas().data());
    // Remembers which state of the atlas the texture holds; drawBatch compares it to learn whether
    // to upload again.
    atlasVersion_ = font_.atlasVersion();
    // No smaller mip levels are uploaded, and the default minifying filter needs them: without
    // this line the texture would be incomplete.
    TexParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, static_cast<GLint>(LINEAR));
    TexParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, static_cast<GLint>(LINEAR));
    TexParameteri(TEXTURE_2D, TEXTURE_WRAP_S, static_cast<GLint>(CLAMP_TO_EDGE));
    TexParameteri(TEXTURE_2D, TEXTURE_WRAP_T, static_cast<GLint>(CLAMP_TO_EDGE));
    return true;
}

void UiRenderer::setMatrix(const Mat4& m) {
    // Vertices already collected were meant for the old matrix and have to leave under it.
    flush();
    matrix_ = m;
}

// The batch in drawing order, split into runs of shapes and runs of glyphs so that shapes are
// drawn without reading the atlas. A shape that comes after some text is drawn before it, in
// the run of shapes that leads the text, unless it overlaps that text: then the runs so far are
// closed and it starts the next ones. Nothing drawn over something else changes its order.
void UiRenderer::splitRuns() {
    // Example: a panel, a letter on it, a button elsewhere, then a star over the letter. Panel and
    // button (12 vertices if plain rectangles) go straight to ordered_ while the letter waits. The
    // star overlaps it, so the runs become 12 shape vertices, 6 glyph vertices, then the star.
    runs_.clear();
    ordered_.clear();
    ordered_.reserve(verts_.size());
    struct Box {
        float x0, y0, x1, y1;
        // Touching edges count as overlap, so a doubtful case keeps the original order at the
        // price of one more run.
        bool overlaps(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    };
    std::vector<Box> text; // the text waiting behind the run of shapes, a box per stretch
    std::vector<V> glyphs;
    bool lastWasGlyph = false;
    // Appends the waiting glyphs behind the shapes as one run and forgets their boxes. It does
    // nothing to the list when no text waits.
    auto close = [&]() {
        if (!glyphs.empty()) {
            runs_.push_back({ordered_.size(), glyphs.size(), true});
            ordered_.insert(ordered_.end(), glyphs.begin(), glyphs.end());
        }
        glyphs.clear();
        text.clear();
    };
    size_t shapeStart = 0;
    // Has to run before close(): it takes everything from shapeStart to the end of ordered_ as
    // shapes, and would count the glyphs in if they were appended first.
    auto closeShapes = [&]() {
        if (ordered_.size() > shapeStart) runs_.push_back({shapeStart, ordered_.size() - shapeStart, false});
    };
    for (size_t i = 0; i + 2 < verts_.size(); i += 3) {
        const V* t = &verts_[i];
        Box b{std::min({t[0].x, t[1].x, t[2].x}), std::min({t[0].y, t[1].y, t[2].y}),
              std::max({t[0].x, t[1].x, t[2].x}), std::max({t[0].y, t[1].y, t[2].y})};
        // tri gives its vertices a u of -1 and glyphs carry atlas coordinates, so the sign tells
        // the two apart.
        const bool glyph = t[0].u >= 0 || t[1].u >= 0 || t[2].u >= 0;
        if (glyph) {
            glyphs.insert(glyphs.end(), t, t + 3);
            // Triangles of text that follow one another share a growing box, which keeps the
            // overlap test short. A shape in between starts a new box, so two labels far apart do
            // not block all the room between them.
            if (lastWasGlyph && !text.empty()) {
                Box& last = text.back();
                last = {std::min(last.x0, b.x0), std::min(last.y0, b.y0), std::max(last.x1, b.x1),
                        std::max(last.y1, b.y1)};
            } else {
                text.push_back(b);
            }
            lastWasGlyph = true;
            continue;
        }
        lastWasGlyph = false;
        bool covers = false;
        for (const Box& x : text)
            if (x.overlaps(b)) {
                covers = true;
                break;
            }
        if (covers) {
            closeShapes();
            close();
            // The next run of shapes begins behind the glyphs just written.
            shapeStart = ordered_.size();
        }
        ordered_.insert(ordered_.end(), t, t + 3);
    }
    closeShapes();
    close();
}

void UiRenderer::flush() {
    if (verts_.empty()) return;
    splitRuns();
    verts_.clear();
    if (recording_) {
        // The batch keeps the matrix and clip as they are now, since both may change before it is
        // drawn. The vertices are moved rather than copied, and ordered_ is then reset to a known
        // empty state.
        batches_.push_back({matrix_, scissor_, std::move(ordered_), runs_});
        ordered_ = {};
        return;
    }
    drawBatch(matrix_, scissor_, ordered_, runs_);
}

void UiRenderer::drawBatch(const Mat4& matrix, const std::optional<ClipBox>& scissor,
                           const std::vector<V>& vertices, const std::vector<Run>& runs) {
    if (scissor) {
        Enable(SCISSOR_TEST);
        Scissor(scissor->x, scissor->y, scissor->w, scissor->h);
    } else {
        Disable(SCISSOR_TEST);
    }
    // A run may use either program and each keeps its own uniforms, so both get the matrix. A
    // uniform is set on the program in use, hence the switching.
    UseProgram(shapeProgram_);
    UniformMatrix4fv(uShapeMatrix_, 1, 0, matrix.m);
    UseProgram(program_);
    UniformMatrix4fv(uMatrix_, 1, 0, matrix.m);
    Uniform1i(uAtlas_, 0);
    ActiveTexture(TEXTURE0);
    BindTexture(TEXTURE_2D, atlas_);
    // The check comes at drawing time, when the text of this batch has already been shaped and its
    // glyphs are in the atlas.
    if (atlasVersion_ != font_.atlasVersion()) {
        // Text asked for glyphs that were not drawn yet.
        PixelStorei(UNPACK_ALIGNMENT, 1);
        TexImage2D(TEXTURE_2D, 0, static_cast<GLint>(R8), font_.atlasWidth(), font_.atlasHeight(), 0, RED,
                   UNSIGNED_BYTE, font_.atlas().data());
        atlasVersion_ = font_.atlasVersion();
    }
    BindVertexArray(vao_);
    BindBuffer(ARRAY_BUFFER, vbo_);
    // Replaces the whole content for each batch, which lets the driver hand out fresh storage
    // instead of waiting for the previous draw to finish with the old.
    BufferData(ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(),
               STREAM_DRAW);
    // The text program is the one left in use above; the loop switches only where the kind of run
    // changes.
    bool textProgram = true;
    for (const Run& r : runs) {
        if (r.glyphs != textProgram) UseProgram(r.glyphs ? program_ : shapeProgram_);
        textProgram = r.glyphs;
        DrawArrays(TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        ++drawCalls_;
    }
}

// Every plain shape ends up here. The -1 for both atlas coordinates is the mark by which splitRuns
// and the text shader know a vertex without a picture.
void UiRenderer::tri(Vec2 a, Vec2 b, Vec2 c, Color k) {
    for (Vec2 p : {a, b, c})
        verts_.push_back({p.x, p.y, 0, -1, -1, k.r, k.g, k.b, k.a});
}

void UiRenderer::rect(Rect r, Color c) {
    Vec2 a{r.x, r.y}, b{r.x + r.w, r.y}, d{r.x + r.w, r.y + r.h}, e{r.x, r.y + r.h};
    tri(a, b, d, c);
    tri(a, d, e, c);
}

namespace {
// How many pieces a corner of this radius (canvas units, pixels at 1280 × 720) is drawn in: a
// chord strays about half a unit from the arc at most (each piece costs a triangle or two,
// and the interface draws many corners).
int cornerSegments(float rad) {
    // A radius of 14 gives ceil(3.5) = 4 pieces, 5 gives 2, and 40 would give 10 but is held at 8.
    return std::clamp(static_cast<int>(std::ceil(rad / 4)), 2, 8);
}

// A rounded rectangle's outline as roundRect draws it: each corner's arc from its start angle,
// lower left, lower right, upper right, upper left (y up), `segments` + 1 points each.
std::vector<Vec2> roundOutline(Rect r, float rad, int segments) {
    // No more than half the shorter side, or opposite corners would cross; a negative radius
    // becomes 0 and all points of a corner fall together.
    rad = std::max(0.0f, std::min({rad, r.w * 0.5f, r.h * 0.5f}));
    const Vec2 centres[4] = {{r.x + rad, r.y + rad},
                             {r.x + r.w - rad, r.y + rad},
                             {r.x + r.w - rad, r.y + r.h - rad},
                             {r.x + rad, r.y + r.h - rad}};
    const float start[4] = {kPi, 1.5f * kPi, 0, 0.5f * kPi};
    std::vector<Vec2> out;
    out.reserve(4 * (segments + 1));
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= segments; ++i) {
            // Each corner sweeps a quarter turn anticlockwise. Its last point and the first of the
            // next corner are the ends of a straight side, so joining the points in order closes
            // the outline.
            const float a = start[k] + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            out.push_back({centres[k].x + std::cos(a) * rad, centres[k].y + std::sin(a) * rad});
        }
    return out;
}
} // namespace

void UiRenderer::roundBand(Rect outer, float outerRadius, Rect inner, float innerRadius, Color c, bool lowerOnly) {
    // Both outlines in as many points, the outer one's.
    const int segments = cornerSegments(outerRadius);
    // Using the same count for both outlines makes point i of one face point i of the other, which
    // the quads below rely on.
    const std::vector<Vec2> o = roundOutline(outer, outerRadius, segments),
                            in = roundOutline(inner, innerRadius, segments);
    const size_t n = o.size();
    // The first two corners in the outline are the lower ones. With 4 segments they hold 10
    // points, giving 9 quads from the left side round the bottom to the right; the full ring has
    // 20, and its last quad wraps back to point 0.
    const size_t last = lowerOnly ? 2 * static_cast<size_t>(segments + 1) - 1 : n;
    for (size_t i = 0; i < last; ++i) {
        const size_t j = (i + 1) % n;
        tri(o[i], o[j], in[j], c);
        tri(o[i], in[j], in[i], c);
    }
}

void UiRenderer::roundRect(Rect r, float rad, Color c) {
    rad = std::min({rad, r.w * 0.5f, r.h * 0.5f});
    // A radius below one, negative ones included, would not show as a curve, so a plain rectangle
    // is enough.
    if (rad < 1.0f) return rect(r, c);
    // The middle as three rectangles and each corner a fan from its centre: no long slivers
    // reaching across the shape (each 4 × 4 block a triangle touches costs the software
    // renderers, however little of it the triangle covers).
    const int segments = cornerSegments(rad);
    const std::vector<Vec2> o = roundOutline(r, rad, segments);
    // The middle has the full height and the two side strips fill the gap between the corners,
    // without overlap, so a translucent colour is laid down once. For 100 × 40 with radius 10
    // these are 80 × 40 and twice 10 × 20.
    rect({r.x + rad, r.y, r.w - 2 * rad, r.h}, c);
    rect({r.x, r.y + rad, rad, r.h - 2 * rad}, c);
    rect({r.x + r.w - rad, r.y + rad, rad, r.h - 2 * rad}, c);
    const Vec2 centres[4] = {{r.x + rad, r.y + rad},
                             {r.x + r.w - rad, r.y + rad},
                             {r.x + r.w - rad, r.y + r.h - rad},
                             {r.x + rad, r.y + r.h - rad}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < segments; ++i) {
            // Each corner owns segments + 1 points in the outline, so corner k starts at k *
            // (segments + 1).
            const size_t a = static_cast<size_t>(k * (segments + 1) + i);
            tri(centres[k], o[a], o[a + 1], c);
        }
}

void UiRenderer::circle(Vec2 c, float radius, Color col, int seg) {
    // Across the disc in slabs, zigzagging between the two sides of the rim from the top down,
    // rather than a fan whose every wedge touches the blocks at the middle.
    seg = std::max(3, seg);
    auto rim = [&](int i) {
        const float a = kPi * 0.5f + 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
        return Vec2{c.x + std::cos(a) * radius, c.y + std::sin(a) * radius};
    };
    // Point 0 is the top; left counts up from it and right counts down. Throughout the loop b is
    // the rim point at left and d the one at right. With 8 points the loop runs five times and
    // ends when the two are neighbours, six triangles in all.
    int left = 1, right = seg - 1;
    Vec2 a = rim(0), b = rim(left), d = rim(right);
    tri(a, b, d, col);
    bool fromLeft = true;
    while (right - left > 1) {
        if (fromLeft) {
            Vec2 n = rim(++left);
            tri(b, n, d, col);
            b = n;
        } else {
            Vec2 n = rim(--right);
            tri(b, n, d, col);
            d = n;
        }
        fromLeft = !fromLeft;
    }
}

// A pie from twelve o'clock, clockwise, `amount` of the full turn.
void UiRenderer::pie(Vec2 c, float radius, float amount, Color col) {
    amount = clamp01(amount);
    // Pieces in proportion to the angle: a quarter gives 12 running from 90° down to 0°. At least
    // one is kept, so the division below has a divisor; for an amount of 0 that triangle has no
    // area.
    int seg = std::max(1, static_cast<int>(48 * amount));
    for (int i = 0; i < seg; ++i) {
        float a0 = kPi * 0.5f - 2 * kPi * amount * i / seg,
              a1 = kPi * 0.5f - 2 * kPi * amount * (i + 1) / seg;
        tri(c, {c.x + std::cos(a0) * radius, c.y + std::sin(a0) * radius},
            {c.x + std::cos(a1) * radius, c.y + std::sin(a1) * radius}, col);
    }
}

void UiRenderer::glyphQuad(float x0, float y0, float x1, float y1, const Font::Glyph& g, Color c,
                           float shear) {
    // y0 is the top, y1 the bottom (y up).
    float s0 = shear * (y0 - y1);
    V a{x0, y1, 0, g.u0, g.v1, c.r, c.g, c.b, c.a};
    V b{x1, y1, 0, g.u1, g.v1, c.r, c.g, c.b, c.a};
    V d{x1 + s0, y0, 0, g.u1, g.v0, c.r, c.g, c.b, c.a};
    V e{x0 + s0, y0, 0, g.u0, g.v0, c.r, c.g, c.b, c.a};
    verts_.insert(verts_.end(), {a, b, d, a, d, e});
}

// Draws one line from the left end of its baseline, with no wrapping, tags or shadow, and returns
// the sum of the advances in the units of `size`.
float UiRenderer::drawLine(const std::string& t, Vec2 at, float size, Color color) {
    float k = size / font_.bakeSize();
    float width = 0;
    for (const Font::Placed& p : font_.shape(t)) {
        const Font::Glyph& g = *p.glyph;
        // Positions from the font grow downwards while the canvas has y up, hence the subtraction.
        // The font works at its bake size, and k brings it to the wanted one.
        float x = at.x + p.x * k, y = at.y - p.y * k;
        glyphQuad(x + g.x0 * k, y - g.y0 * k, x + g.x1 * k, y - g.y1 * k, g, color, 0);
        width += p.advance * k;
    }
    return width;
}

// Rich text laid out in a rectangle: wrapped at word breaks, each line aligned, the block
// centred vertically. Light text gets a soft shadow so it reads over the scenery.
void UiRenderer::text(const std::string& richText, Rect r, float size, const std::string& align, Color base,
                      float alphaMul) {
    if (richText.empty()) return;
    auto runs = parseRichText(richText, base, size);
    // A laid-out glyph. Its x counts from the start of its word until place() adds the width of
    // the line, and from the start of the line afterwards.
    struct G {
        const Font::Glyph* g;
        float x, y, size, advance;
        Color color;
        bool bold, italic, space;
    };
    struct Line {
        std::vector<G> glyphs;
        float width = 0, height = 0;
    };
    std::vector<Line> lines(1);
    float bake = font_.bakeSize();
    // Words are laid out one by one; a word that does not fit goes to the next line.
    std::vector<G> word;
    float wordW = 0;
    auto place = [&] {
        Line& L = lines.back();
        // A width of 0 or less means no wrapping. Half a unit of tolerance absorbs rounding: in a
        // width of 100, a line of 60 takes a word of 40 but not one of 45. A word too wide for any
        // line is put on an empty one and runs over, rather than wrapping without end.
        if (r.w > 0 && !L.glyphs.empty() && L.width + wordW > r.w + 0.5f) {
            // Trim the trailing space of the full line.
            while (!L.glyphs.empty() && L.glyphs.back().space) {
                L.width -= L.glyphs.back().advance;
                L.glyphs.pop_back();
            }
            lines.emplace_back();
        }
        // Taken anew because emplace_back can move the lines in memory, which would leave L
        // pointing at the old place.
        Line& M = lines.back();
        for (G g : word) {
            // Uses the width before this word is added, the same for each of its glyphs, so the
            // line may grow only after the loop.
            g.x += M.width;
            M.glyphs.push_back(g);
            M.height = std::max(M.height, g.size);
        }
        M.width += wordW;
        word.clear();
        wordW = 0;
    };
    for (const TextRun& run : runs) {
        // Each line of a run is shaped as a whole; a line breaks after a space.
        for (size_t from = 0; from <= run.text.size();) {
            size_t nl = run.text.find('\n', from);
            const std::string part = run.text.substr(from, nl == std::string::npos ? nl : nl - from);
            const float k = run.size / bake;
            float pen = 0; // of the shaped line, at bake size
            for (const Font::Placed& p : font_.shape(part)) {
                const bool space = part[p.cluster] == ' ';
                // What p.x differs from the pen is the font's own shift of this glyph. It is kept
                // apart from the advance, so the glyph lands rightly in its word even though the
                // word began in the middle of the shaped line.
                word.push_back({p.glyph, wordW + (p.x - pen) * k, p.y * k, run.size, p.advance * k, run.color,
                                run.bold, run.italic, space});
                pen += p.advance;
                wordW += p.advance * k;
                // A word includes the space that ends it. The end of a run does not close it, so a
                // word whose colour changes halfway still wraps as one piece.
                if (space) place();
            }
            if (nl == std::string::npos) break;
            place();
            // A blank line has no glyphs to give it a height, so it takes the size of the run that
            // holds the break.
            lines.back().height = std::max(lines.back().height, run.size);
            lines.emplace_back();
            from = nl + 1;
        }
    }
    place();
    float total = 0;
    for (Line& L : lines) {
        if (L.height == 0) L.height = size;
        // Lines stand 1.18 times their letter size apart. Two lines of size 20 take 47.2 together,
        // so in a rectangle from 0 to 100 the block starts at 73.6 and the line centres lie at
        // 61.8 and 38.2.
        total += L.height * 1.18f;
    }
    float y = r.y + r.h * 0.5f + total * 0.5f;
    for (const Line& L : lines) {
        float lh = L.height * 1.18f;
        // Ascent and descent are in bake size, so they are scaled to the tallest letter of the
        // line; every glyph on the line shares this baseline whatever its own size.
        float baseline = y - lh * 0.5f - (font_.ascent() - font_.descent()) * 0.5f * L.height / bake;
        float x = r.x;
        if (align == "center" || align == "middle")
            x = r.x + (r.w - L.width) * 0.5f;
        else if (align == "right")
            x = r.x + r.w - L.width;
        // All shadows of a line go first, then all its letters; glyph by glyph, the shadow of one
        // letter would darken the one before it.
        for (int pass = 0; pass < 2; ++pass)
            for (const G& g : L.glyphs) {
                float k = g.size / bake;
                Color c = withAlpha(g.color, alphaMul);
                float dx = 0, dy = 0;
                if (pass == 0) {
                    if (!lightText(g.color)) continue;
                    c = {0, 0, 0, 0.55f * c.a};
                    // Right and down by the same amount, at least one unit: 1.32 for size 22, and
                    // 1 rather than 0.6 for size 10.
                    dx = std::max(1.0f, g.size * 0.06f), dy = -dx;
                }
                float shear = g.italic ? 0.2f : 0;
                float gx = x + g.x + dx, gy = baseline + dy - g.y;
                glyphQuad(gx + g.g->x0 * k, gy - g.g->y0 * k, gx + g.g->x1 * k, gy - g.g->y1 * k, *g.g, c,
                          shear);
                if (g.bold) {
                    // Bold is the same glyph drawn a second time a little to the right: 1.2 units
                    // for size 30, and 0.8 at the least. The advance stays that of the regular
                    // letter.
                    float b = std::max(0.8f, g.size * 0.04f);
                    glyphQuad(gx + b + g.g->x0 * k, gy - g.g->y0 * k, gx + b + g.g->x1 * k, gy - g.g->y1 * k,
                              *g.g, c, shear);
                }
            }
        y -= lh;
    }
}

void UiRenderer::drawSlider(const Slider& s, const Rect& r, Color tint, float alphaMul) {
    bool vertical = r.h > r.w;
    float v = s.normalizedValue();
    Color track{0.08f, 0.1f, 0.14f, 0.8f * alphaMul};
    // Runs from green at the bottom of the range to red at the top: (0.2, 0.75, 0.2) for 0 and
    // (0.95, 0.3, 0.2) for 1. The tint colours it, but its alpha is left out on the next line.
    Color fill = withAlpha(Color{lerp(0.2f, 0.95f, v), lerp(0.75f, 0.3f, v), 0.2f, 0.95f}, alphaMul);
    fill = mul(fill, {tint.r, tint.g, tint.b, 1});
    Color knob{0.92f, 0.92f, 0.95f, alphaMul};
    if (!s.interactable) fill = disabled(fill), knob = disabled(knob);
    roundRect(r, std::min(r.w, r.h) * 0.3f, track);
    float pad = 6;
    if (vertical) {
        Rect in{r.x + r.w * 0.3f, r.y + pad, r.w * 0.4f, r.h - 2 * pad};
        roundRect({in.x, in.y, in.w, in.h * v}, in.w * 0.5f, fill);
        // Eleven marks, the long ones at 0, the half and the full value.
        for (int i = 0; i <= 10; ++i)
            rect({r.x + 4, in.y + in.h * i / 10.0f - 1, i % 5 == 0 ? 12.0f : 7.0f, 2},
                 {1, 1, 1, 0.5f * alphaMul});
        // The knob is centred on the end of the fill. With a height of 212 and a pad of 6 the
        // travel is 200, so half way puts it 106 above the lower edge. At both ends it sticks out
        // slightly past the rectangle.
        float ky = in.y + in.h * v;
        roundRect({r.x - 8, ky - 13, r.w + 16, 26}, 6, {0.1f, 0.1f, 0.1f, 0.6f * alphaMul});
        roundRect({r.x - 6, ky - 11, r.w + 12, 22}, 5, knob);
        rect({r.x - 2, ky - 1.5f, r.w + 4, 3}, {0.8f, 0.15f, 0.1f, alphaMul});
    } else {
        Rect in{r.x + pad, r.y + r.h * 0.3f, r.w - 2 * pad, r.h * 0.4f};
        roundRect({in.x, in.y, in.w * v, in.h}, in.h * 0.5f, fill);
        float kx = in.x + in.w * v;
        roundRect({kx - 11, r.y - 6, 22, r.h + 12}, 5, knob);
    }
}

void UiRenderer::drawTurnLever(const std::string& texture, const Rect& r, float alphaMul) {
    // A gate with three notches, L, straight and R, and the handle standing in one of them.
    const int pos = has(texture, "left") ? -1 : has(texture, "right") ? 1 : 0;
    const Color gold{1, 0.85f, 0.42f, alphaMul};
    const Rect gate{r.x + 6, r.y + r.h * 0.56f, r.w - 12, r.h * 0.2f};
    roundRect(gate, gate.h * 0.5f, {0.05f, 0.06f, 0.1f, 0.85f * alphaMul});
    const float marks = 20;
    for (int k = -1; k <= 1; ++k) {
        // The notches keep 8 units inside the ends of the gate: in a width of 112 the gate is 100
        // wide and they lie at 14, 56 and 98. The knob below repeats this formula and has to
        // change with it.
        const float x = r.x + r.w * 0.5f + static_cast<float>(k) * (gate.w * 0.5f - 8);
        const bool here = k == pos;
        circle({x, gate.y + gate.h * 0.5f}, here ? 6.5f : 4.0f,
               here ? Color{0.3f, 0.85f, 1, alphaMul} : Color{0.55f, 0.6f, 0.7f, alphaMul});
        const char* mark = k < 0 ? "L" : k > 0 ? "R" : "|";
        // The colours already carry alphaMul, so text() gets 1; passing it again would fade the
        // marks twice.
        text(mark, {x - marks * 0.5f, gate.y + gate.h + 1, marks, 16}, 13, "center",
             here ? gold : Color{0.8f, 0.82f, 0.88f, alphaMul}, 1);
    }
    // The handle: from its pivot below the gate up to the chosen notch.
    const Vec2 pivot{r.x + r.w * 0.5f, r.y + 6};
    const Vec2 knob{r.x + r.w * 0.5f + static_cast<float>(pos) * (gate.w * 0.5f - 8), gate.y + gate.h * 0.5f};
    const Vec2 d{knob.x - pivot.x, knob.y - pivot.y};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // At right angles to the handle and 3 long, half its thickness. A handle of no length has no
    // direction, so a fixed one avoids dividing by zero.
    const Vec2 n = len > 0 ? Vec2{-d.y / len * 3.0f, d.x / len * 3.0f} : Vec2{3, 0};
    const Color steel{0.82f, 0.84f, 0.88f, alphaMul};
    tri({pivot.x + n.x, pivot.y + n.y}, {knob.x + n.x, knob.y + n.y}, {knob.x - n.x, knob.y - n.y}, steel);
    tri({pivot.x + n.x, pivot.y + n.y}, {knob.x - n.x, knob.y - n.y}, {pivot.x - n.x, pivot.y - n.y}, steel);
    circle(pivot, 7, {0.25f, 0.27f, 0.32f, alphaMul});
    circle(knob, 10, {0.85f, 0.16f, 0.12f, alphaMul});
    circle({knob.x - 3, knob.y + 3}, 3.5f, {1, 1, 1, 0.4f * alphaMul});
}

void UiRenderer::drawImage(const GameObject& o, const Image& img, const Rect& r, float alphaMul,
                           bool pressed) {
    // A special drawer that returns true has done the whole picture; only what both of them
    // decline gets the general styles below.
    if (drawMenuSprite(o, img, r, alphaMul, pressed)) return;
    const Button* button = o.getComponent<Button>();
    const TouchPad* pad = o.getComponent<TouchPad>();
    const Slider* slider = o.getComponent<Slider>();
    if (drawWheelSprite(o, img, r, alphaMul, pressed)) return;
    ImageStyle style = styleFor(img.sprite, button || pad, slider != nullptr);
    // The style comes from the sprite name alone, but colours and variants look at the object's
    // name as well, so an object can be a green lamp by its own name.
    std::string key = lowerCase(img.sprite + " " + o.name());
    Color tint = img.color;
    switch (style) {
    case ImageStyle::Lever:
        // styleFor gives Lever only when told the picture is on a slider, so the pointer is set
        // here.
        drawSlider(*slider, r, tint, alphaMul);
        return;
    case ImageStyle::Panel: {
        Color c = withAlpha(mul({0.07f, 0.1f, 0.17f, 0.88f}, tint), alphaMul);
        // A ring 3 units wide and not a larger panel underneath: the body is translucent, and gold
        // behind it would shine through. The ring follows the alpha of the tint but not its
        // colour.
        roundBand({r.x - 3, r.y - 3, r.w + 6, r.h + 6}, 16, r, 14,
                  withAlpha({0.85f, 0.7f, 0.25f, 0.9f}, alphaMul * tint.a));
        roundRect(r, 14, c);
        return;
    }
    case ImageStyle::Lamp: {
        // Red is what remains when neither name has another colour.
        Color lamp = has(key, "green")    ? Color{0.1f, 0.9f, 0.25f, 1}
                     : has(key, "yellow") ? Color{1, 0.85f, 0.1f, 1}
                                          : Color{0.95f, 0.12f, 0.1f, 1};
        lamp = withAlpha(mul(lamp, tint), alphaMul);
        Vec2 c = r.center();
        float rad = std::min(r.w, r.h) * 0.5f;
        circle(c, rad, withAlpha({0.05f, 0.05f, 0.05f, 0.85f}, alphaMul));
        circle(c, rad * 0.78f, lamp);
        circle({c.x - rad * 0.22f, c.y + rad * 0.25f}, rad * 0.2f, withAlpha({1, 1, 1, 0.45f}, alphaMul));
        return;
    }
    case ImageStyle::Hand: {
        Vec2 c = r.center();
        float rad = std::min(r.w, r.h) * 0.5f;
        circle(c, rad, withAlpha({1, 1, 1, 0.35f}, alphaMul));
        circle(c, rad * 0.55f, withAlpha(mul({1, 0.9f, 0.7f, 0.95f}, tint), alphaMul));
        tri({c.x, c.y - rad * 0.2f}, {c.x - rad * 0.35f, c.y - rad * 1.1f},
            {c.x + rad * 0.35f, c.y - rad * 1.1f}, withAlpha({1, 0.9f, 0.7f, 0.95f}, alphaMul));
        return;
    }
    case ImageStyle::Meter: {
        Color back{0.05f, 0.05f, 0.08f, 0.75f * alphaMul};
        Color fill = withAlpha(mul({0.2f, 0.85f, 0.35f, 1}, tint), alphaMul);
        // A picture that is not of the filled kind counts as full and so is green. Below 0.34 the
        // fill is red, below 0.67 amber: 0.5 is amber.
        float amount = img.filled ? clamp01(img.fillAmount) : 1.0f;
        if (amount < 0.34f)
            fill = withAlpha(mul({0.95f, 0.25f, 0.15f, 1}, tint), alphaMul);
        else if (amount < 0.67f)
            fill = withAlpha(mul({0.95f, 0.75f, 0.15f, 1}, tint), alphaMul);
        // Round by name, or when the sides differ by less than a tenth of the longer: 100 × 95 is
        // drawn as a pie, 100 × 80 as a bar.
        bool radial = has(key, "radial") || has(key, "circle") || has(key, "round") || has(key, "timer") ||
                      has(key, "clock") || std::fabs(r.w - r.h) < 0.1f * std::max(r.w, r.h);
        if (radial) {
            Vec2 c = r.center();
            float rad = std::min(r.w, r.h) * 0.5f;
            circle(c, rad, back);
            pie(c, rad * 0.9f, amount, fill);
        } else {
            roundRect(r, std::min(r.h, r.w) * 0.5f, back);
            if (amount > 0)
                roundRect({r.x + 2, r.y + 2, (r.w - 4) * amount, r.h - 4}, std::min(r.h, r.w) * 0.5f - 2,
                          fill);
        }
        return;
    }
    case ImageStyle::Button: {
        Color c = mul(buttonColor(key), tint);
        // A touch pad without a Button has nothing to switch it off, so it counts as usable.
        bool interactable = button ? button->interactable : true;
        Rect rr = r;
        if (pressed) {
            c = shade(c, 0.7f);
            rr = {r.x + 2, r.y + 2, r.w - 4, r.h - 4};
        }
        if (!interactable) c = disabled(c);
        c = withAlpha(c, alphaMul);
        float rad = std::min(rr.w, rr.h) * 0.28f;
        // The shadow is the same outline moved down by 3, and only the strip below the button is
        // painted, as the button is translucent and would show a full one through.
        roundBand({rr.x, rr.y - 3, rr.w, rr.h}, rad, rr, rad, withAlpha({0, 0, 0, 0.35f}, c.a), true); // drop shadow
        roundRect(rr, rad, c);
        roundRect({rr.x + 3, rr.y + rr.h * 0.5f, rr.w - 6, rr.h * 0.5f - 3}, rad * 0.8f,
                  withAlpha({1, 1, 1, 0.12f}, c.a)); // sheen
        bool hasLabel = false;
        // An active child with a Label supplies the text itself when its turn comes, so a caption
        // made here would lie under it. Only direct children are looked at.
        for (GameObject* ch : o.transform().children())
            if (ch->activeInHierarchy() && ch->getComponent<Label>()) hasLabel = true;
        if (hasLabel) return;
        Color ink = interactable ? Color{1, 1, 1, alphaMul} : Color{0.85f, 0.85f, 0.85f, 0.6f * alphaMul};
        if (has(key, "pause")) {
            Vec2 m = rr.center();
            // The bars are w wide with a gap of 1.2 w about the centre. On a button 60 high they
            // are 27 tall and 7.56 wide.
            float h = rr.h * 0.45f, w = h * 0.28f;
            rect({m.x - w * 1.6f, m.y - h * 0.5f, w, h}, ink);
            rect({m.x + w * 0.6f, m.y - h * 0.5f, w, h}, ink);
            return;
        }
        std::string cap = captionFor(img.sprite, o.name());
        float size = std::min(rr.h * 0.38f, 22.0f);
        float w = font_.measure(cap, size);
        // Scaled down to leave 4 units on either side, which also keeps text() from wrapping the
        // caption: 120 wide on a button of 108 goes from size 18 to 15.
        if (w > rr.w - 8 && w > 0) size *= (rr.w - 8) / w;
        text(cap, rr, size, "center", ink, 1);
        return;
    }
    case ImageStyle::Blade: {
        // A wiper blade: dark rubber on a steel arm.
        Color arm = withAlpha(mul({0.2f, 0.2f, 0.22f, 0.95f}, tint), alphaMul);
        roundRect(r, std::min(r.w, r.h) * 0.5f, arm);
        rect({r.x + r.w * 0.35f, r.y + 4, r.w * 0.3f, r.h - 8},
             withAlpha({0.6f, 0.6f, 0.65f, 0.9f}, alphaMul));
        return;
    }
    case ImageStyle::Star:
        star(r, !has(key, "empty"), alphaMul * tint.a);
        return;
    case ImageStyle::Plain:
        if (img.filled) {
            Color c = withAlpha(tint, alphaMul);
            // The same near-square test as for the meter. pie() limits the amount to 0..1 itself;
            // the rectangle needs it done here.
            if (std::fabs(r.w - r.h) < 0.1f * std::max(r.w, r.h))
                pie(r.center(), std::min(r.w, r.h) * 0.5f, img.fillAmount, c);
            else
                rect({r.x, r.y, r.w * clamp01(img.fillAmount), r.h}, c);
        } else {
            rect(r, withAlpha(tint, alphaMul));
        }
        return;
    }
}

void UiRenderer::star(Rect r, bool lit, float alphaMul) {
    const Vec2 c = r.center();
    const float outer = std::min(r.w, r.h) * 0.5f;
    // Ten points 36° apart starting at the top, tips at the even indices and notches at the odd
    // ones; `scale` shrinks the whole star, `inner` sets how deep the notches go.
    auto points = [&](float scale, float inner) {
        std::array<Vec2, 10> p{};
        for (int i = 0; i < 10; ++i) {
            const float a = kPi * 0.5f + static_cast<float>(i) * kPi / 5;
            const float rad = outer * scale * (i % 2 == 0 ? 1.0f : inner);
            p[static_cast<size_t>(i)] = {c.x + rad * std::cos(a), c.y + rad * std::sin(a)};
        }
        return p;
    };
    auto fill = [&](const std::array<Vec2, 10>& p, Vec2 centre, Color col) {
        for (size_t i = 0; i < p.size(); ++i)
            tri(centre, p[i], p[(i + 1) % p.size()], col);
    };
    // A dark rim, then the body; a lit star gets a lighter upper half as its sheen.
    fill(points(1.0f, 0.46f), c, withAlpha({0.12f, 0.08f, 0.02f, 0.9f}, alphaMul));
    const Color body = lit ? Color{1.0f, 0.78f, 0.16f, 1} : Color{0.2f, 0.23f, 0.3f, 0.95f};
    fill(points(0.86f, 0.46f), c, withAlpha(body, alphaMul));
    if (lit) {
        auto p = points(0.86f, 0.46f);
        const Color sheen = withAlpha({1, 0.95f, 0.7f, 0.55f}, alphaMul);
        // These four edges run from the upper right tip at 18° over the top to the upper left tip
        // at 162°, so the sheen covers the upper part only.
        for (size_t i : {size_t(8), size_t(9), size_t(0), size_t(1)})
            tri({c.x, c.y + outer * 0.08f}, p[i], p[(i + 1) % p.size()], sheen);
    }
}

void UiRenderer::drawWidgets(const Engine& engine, const Letterbox& box, const GameObject* helpPanel,
                             const std::vector<std::string>& help) {
    prepareWidgets(engine, box, helpPanel, help);
    drawPrepared();
}

bool UiRenderer::prepared(const Letterbox& box) const {
    // The recording holds for one letterbox only, because its matrix and scissor boxes were worked
    // out from it.
    return hasPrepared_ && preparedBox_ == box;
}

void UiRenderer::drawPrepared() {
    if (!hasPrepared_) return;
    // A recording is drawn once; a second call without a new prepareWidgets does nothing.
    hasPrepared_ = false;
    const Letterbox& box = preparedBox_;
    // The whole window, with the reference canvas where the letterbox puts it.
    Viewport(0, 0, static_cast<GLsizei>(std::lround(box.w + 2 * box.x)),
             static_cast<GLsizei>(std::lround(box.h + 2 * box.y)));
    Disable(DEPTH_TEST);
    Disable(CULL_FACE);
    Enable(BLEND);
    BlendFunc(SRC_ALPHA, ONE_MINUS_SRC_ALPHA);
    for (const Batch& b : batches_)
        drawBatch(b.matrix, b.scissor, b.vertices, b.runs);
    // The last batch may have left a clip on, which would cut whatever is drawn next.
    Disable(SCISSOR_TEST);
    batches_.clear();
}

void UiRenderer::prepareWidgets(const Engine& engine, const Letterbox& box, const GameObject* helpPanel,
                                const std::vector<std::string>& help) {
    flush(); // anything drawn before goes first
    batches_.clear();
    // From here flush() stores batches instead of drawing, until the flag is cleared at the end.
    recording_ = true;
    preparedBox_ = box;
    // A widget laid out past the canvas edge (a dialog's dimmed backdrop) reaches the sides of a
    // wider screen.
    const float sideX = box.x / box.scale, sideY = box.y / box.scale;
    // With bars of 160 pixels at scale 1 and a canvas 1280 wide, the horizontal range becomes -160
    // to 1440, which matches the full-window viewport that drawPrepared sets.
    setMatrix(Mat4::ortho(-sideX, kReferenceWidth + sideX, -sideY, kReferenceHeight + sideY));
    // A picture named "..._clip" is a frame that its children are seen through (a scrolling
    // list): what lies outside it is cut off.
    std::optional<Rect> clip;
    // Starts at the parent, so a frame does not clip its own picture. Nested frames are
    // intersected: 0 to 100 and 60 to 200 leave 60 to 100. Frames that do not meet give a size of
    // 0, which hides everything, unlike the empty optional that means no clip.
    auto clipFor = [](const GameObject& o) {
        std::optional<Rect> c;
        for (const Transform* p = o.transform().parent(); p; p = p->parent()) {
            const Image* img = p->gameObject().getComponent<Image>();
            const RectTransform* rt = p->gameObject().getComponent<RectTransform>();
            if (!img || !rt || !img->enabled() || !endsWith(img->sprite, "_clip")) continue;
            const Rect f = rt->canvasRect();
            if (!c) {
                c = f;
                continue;
            }
            const float x0 = std::max(c->x, f.x), y0 = std::max(c->y, f.y);
            const float x1 = std::min(c->x + c->w, f.x + f.w), y1 = std::min(c->y + c->h, f.y + f.h);
            c = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        return c;
    };
    auto setClip = [&](const std::optional<Rect>& c) {
        // Neighbours under the same clip skip the flush and so share a batch.
        if (c == clip) return;
        flush();
        clip = c;
        if (!c) {
            scissor_.reset();
            return;
        }
        // Canvas units to window pixels. Both count y from the bottom, so nothing has to be
        // flipped.
        scissor_ = ClipBox{static_cast<GLint>(std::lround(box.x + c->x * box.scale)),
                           static_cast<GLint>(std::lround(box.y + c->y * box.scale)),
                           static_cast<GLsizei>(std::lround(c->w * box.scale)),
                           static_cast<GLsizei>(std::lround(c->h * box.scale))};
    };
    forEachWidget(engine, [&](GameObject& o, const Rect& r) {
        setClip(clipFor(o));
        // A control that cannot be used greys its whole subtree; one held down looks pressed.
        float alphaMul = 1;
        bool pressed = false;
        for (const GameObject* p = &o; p;
             p = p->transform().parent() ? &p->transform().parent()->gameObject() : nullptr) {
            if (const Button* b = p->getComponent<Button>()) {
                // Set rather than multiplied, so a disabled button inside another disabled one is
                // not faded twice. Pressing, in contrast, is looked up on the widget alone and
                // does not spread to its children.
                if (!b->interactable || !b->enabled()) alphaMul = 0.55f;
                if (p == &o) pressed = b->pressed();
            }
            if (const TouchPad* t = p->getComponent<TouchPad>(); t && p == &o) pressed = t->isTouching();
        }
        // What a turned widget (or one on a turned parent) emits is turned about its pivots.
        const size_t firstVertex = verts_.size();
        const CanvasTurn turn = canvasTurn(o);
        if (const Image* img = o.getComponent<Image>(); img && img->enabled())
            drawImage(o, *img, r, alphaMul, pressed);
        else if (const Slider* s = o.getComponent<Slider>(); s && s->enabled())
            drawSlider(*s, r, Color::white(), alphaMul);
        if (const RawImage* raw = o.getComponent<RawImage>(); raw && raw->enabled()) {
            if (has(lowerCase(raw->texture), "gear"))
                drawTurnLever(lowerCase(raw->texture), r, alphaMul);
            else
                rect(r, withAlpha(raw->color, alphaMul));
        }
        if (const Label* l = o.getComponent<Label>(); l && l->enabled()) {
            // A label scaled through its own transform (a pop-in) or on a button that pulses
            // scales its letters too; other scales (a map drawn small) keep the letters' size.
            float k = std::fabs(o.transform().localScale().y);
            // The product of the scales from the label up to the nearest Button above it, used
            // only if there is one: a label of scale 1 on a button at 1.1 gets letters 1.1 times
            // as large. Without a button the label's own scale stands.
            float chain = k;
            for (const Transform* p = o.transform().parent(); p && !o.getComponent<Button>(); p = p->parent()) {
                chain *= std::fabs(p->localScale().y);
                if (p->gameObject().getComponent<Button>()) {
                    k = chain;
                    break;
                }
            }
            if (k > 0.01f) text(l->text, r, l->fontSize * k, l->alignment, l->color, alphaMul);
        }
        // Turning the finished vertices instead of changing the matrix lets turned and straight
        // widgets stay in one batch.
        if (!turn.identity())
            for (size_t i = firstVertex; i < verts_.size(); ++i) {
                const Vec2 p = turn.apply({verts_[i].x, verts_[i].y});
                verts_[i].x = p.x;
                verts_[i].y = p.y;
            }
        if (helpPanel && &o == helpPanel && !help.empty()) {
            // The keys ("keys\twhat") in three columns across the lower part of the panel, then
            // the lines without a tab (the controller) across its whole width. Each column is as
            // wide as its longest entry; when they do not fit side by side the text is made
            // smaller, so nothing runs past the panel's edge.
            std::vector<const std::string*> table, footer;
            for (const std::string& line : help)
                (line.find('\t') != std::string::npos ? table : footer).push_back(&line);
            constexpr size_t kColumns = 3;
            const float lineH = 15, avail = r.w - 48, keyGap = 10, colGap = 18;
            float size = 12.5f;
            // Rounded up, and filled column by column: seven entries give 3 rows, with 0 to 2, 3
            // to 5 and 6 in the columns. With no entries rows is 0, but then the loops that divide
            // by it do not run.
            const size_t rows = (table.size() + kColumns - 1) / kColumns;
            std::array<float, kColumns> keyW{}, rowW{};
            for (size_t i = 0; i < table.size(); ++i) {
                const std::string& line = *table[i];
                const size_t tab = line.find('\t'), c = i / rows;
                keyW[c] = std::max(keyW[c], font_.measure(line.substr(0, tab), size));
                rowW[c] = std::max(rowW[c], font_.measure(line.substr(tab + 1), size));
            }
            float used = colGap * (kColumns - 1);
            for (size_t c = 0; c < kColumns; ++c)
                used += keyW[c] + keyGap + rowW[c];
            float widest = 0;
            for (const std::string* line : footer)
                widest = std::max(widest, font_.measure(*line, size));
            // Never above 1, so text only shrinks. If 900 units are needed and 720 are there, the
            // factor is 0.8 and the size 10. The widths measured above are scaled by it instead of
            // being measured again.
            const float fit = std::min({1.0f, avail / std::max(used, 1.0f), avail / std::max(widest, 1.0f)});
            size *= fit;
            // The room left over goes between the columns.
            const float spread = colGap * fit + (avail - used * fit) / (kColumns - 1);
            std::array<float, kColumns> colX{};
            colX[0] = r.x + 24;
            for (size_t c = 1; c < kColumns; ++c)
                colX[c] = colX[c - 1] + (keyW[c - 1] + keyGap + rowW[c - 1]) * fit + spread;
            // Counted up from the lower edge by the number of lines. Three rows and two footer
            // lines give 89 above it: the rows stand at 74, 59 and 44, the footer at 25 and 10.
            float top = r.y + lineH * static_cast<float>(rows + footer.size()) + 14;
            for (size_t i = 0; i < table.size(); ++i) {
                const size_t c = i / rows;
                float y = top - lineH * static_cast<float>(i % rows) - lineH;
                const std::string& line = *table[i];
                size_t tab = line.find('\t');
                drawLine(line.substr(0, tab), {colX[c], y}, size, {1, 0.85f, 0.35f, 0.95f});
                drawLine(line.substr(tab + 1), {colX[c] + (keyW[c] + keyGap) * fit, y}, size,
                         {0.92f, 0.92f, 0.85f, 0.95f});
            }
            for (size_t i = 0; i < footer.size(); ++i) {
                float y = top - lineH * static_cast<float>(rows + i) - lineH - 4;
                drawLine(*footer[i], {r.x + 24, y}, size, {0.8f, 0.88f, 0.95f, 0.95f});
            }
        }
    });
    // Clears the scissor for later drawing too. When no clip was set it returns early, so the
    // flush after it is still needed.
    setClip(std::nullopt);
    flush();
    // Only after the flush, or the last batch would be drawn at once instead of recorded.
    recording_ = false;
    hasPrepared_ = true;
}

void UiRenderer::drawNotice(const Letterbox& box, const std::string& line) {
    // The viewport is the letterbox alone, so the matrix spans just the canvas, unlike the wider
    // one for the widgets.
    Viewport(static_cast<GLint>(std::lround(box.x)), static_cast<GLint>(std::lround(box.y)),
             static_cast<GLsizei>(std::lround(box.w)), static_cast<GLsizei>(std::lround(box.h)));
    Disable(DEPTH_TEST);
    Enable(BLEND);
    BlendFunc(SRC_ALPHA, ONE_MINUS_SRC_ALPHA);
    setMatrix(Mat4::ortho(0, kReferenceWidth, 0, kReferenceHeight));
    const Rect strip{kReferenceWidth * 0.5f - 220, 64, 440, 36};
    roundRect(strip, 8, {0.62f, 0.07f, 0.05f, 0.94f});
    text(line, strip, 22, "center", Color::white(), 1);
    flush();
}

void UiRenderer::drawWorldTexts(const Mat4& viewProj, const std::vector<WorldText>& texts) {
    if (texts.empty()) return;
    Enable(DEPTH_TEST);
    // Letters are hidden by what stands in front of them but write no depth themselves, since the
    // clear part of each glyph's rectangle would otherwise hide what is drawn behind it later.
    DepthMask(0);
    Disable(CULL_FACE);
    Enable(BLEND);
    BlendFunc(SRC_ALPHA, ONE_MINUS_SRC_ALPHA);
    float bake = font_.bakeSize();
    for (const WorldText& t : texts) {
        std::string plain;
        // Only the words are kept from the rich text: the line is drawn in the one colour of the
        // WorldText, whatever its tags say.
        for (const TextRun& r : parseRichText(t.text, t.color, bake))
            plain += r.text;
        if (plain.empty()) continue;
        float w = font_.measure(plain, bake);
        // The text is laid out at bake size and shrunk by the matrix. With a bake size of 50, a
        // height of 0.5 gives k 0.01, and a width of 400 becomes 4; if maxWidth is 2, k drops to
        // 0.005 and the letters get lower as well.
        float k = t.height / bake;
        if (t.maxWidth > 0 && w * k > t.maxWidth) k = t.maxWidth / w;
        Mat4 m = viewProj * t.model * Mat4::trs({0, 0, 0}, Quat::identity(), Vec3{k, k, k});
        setMatrix(m);
        float baseline = -(font_.ascent() - font_.descent()) * 0.5f;
        // Front side (read from −z), then the back side mirrored so it reads from +z too.
        drawLine(plain, {-w * 0.5f, baseline}, bake, t.color);
        flush();
        // The half turn about the upright axis comes first, then the shift. Dividing by k cancels
        // the scale in m, so the back lies 0.2 model units behind the front whatever the text
        // size.
        Mat4 back = m * Mat4::trs({0, 0, 0.2f / k}, Quat::axisAngle(Vec3::up(), 180), Vec3::one());
        setMatrix(back);
        drawLine(plain, {-w * 0.5f, baseline}, bake, t.color);
        // Each side has its own matrix and so its own draw, and the last one has to go out before
        // the depth state is put back below.
        flush();
    }
    DepthMask(1);
    Disable(DEPTH_TEST);
}

} // namespace lp::window
