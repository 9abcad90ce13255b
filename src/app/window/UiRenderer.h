#pragma once
// Draws the interface widgets of the scene on the 1280×720 reference canvas, scaled to the
// window and letter-boxed, and the texts placed in the world. Pictures are drawn from their
// names with colours and simple shapes (there are no picture files): a panel, a button with
// its caption, a signal lamp, a meter, a lever.
#include <optional>
#include <string>
#include <vector>

#include "app/window/Font.h"
#include "app/window/Gl.h"
#include "app/window/Mat4.h"
#include "app/window/SceneRenderer.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace lp::window {

// Where the reference canvas lies in a drawable of w × h pixels (origin bottom-left).
struct Letterbox {
    float x = 0, y = 0, w = kReferenceWidth, h = kReferenceHeight;
    float scale = 1;
    bool operator==(const Letterbox&) const = default;
    static Letterbox fit(int drawableW, int drawableH);
    // Drawable pixel (origin top-left, y down) to reference pixels (y up).
    Vec2 toReference(float px, float py, int drawableH) const;
};

// How a picture is drawn, chosen from its asset name and the widget it is on.
enum class ImageStyle { Plain, Panel, Button, Lamp, Meter, Hand, Lever, Blade, Star };
ImageStyle styleFor(const std::string& sprite, bool onButton, bool onSlider);
// The caption drawn on a button that has no label of its own ("HORN", "◀ LEFT", ...).
std::string captionFor(const std::string& sprite, const std::string& objectName);

class UiRenderer {
  public:
    ~UiRenderer();
    bool init(const std::string& fontFile, std::string& error);
    // Draws every active widget of the engine's scenes. `helpPanel`, when set and active,
    // gets the lines of `help` written in its lower part (the keyboard on the pause panel).
    void drawWidgets(const Engine& engine, const Letterbox& box, const GameObject* helpPanel,
                     const std::vector<std::string>& help);
    // The same in two halves: prepareWidgets works out every shape (the game's thread's share,
    // which can run while the frame before is still being filled in) and drawPrepared hands
    // them over to be drawn. drawPrepared draws nothing unless prepared for the same box.
    void prepareWidgets(const Engine& engine, const Letterbox& box, const GameObject* helpPanel,
                        const std::vector<std::string>& help);
    bool prepared(const Letterbox& box) const;
    void drawPrepared();
    void drawWorldTexts(const Mat4& viewProj, const std::vector<WorldText>& texts);
    // One line on a red strip low in the middle of the picture (clear of the driving HUD), over
    // everything else.
    void drawNotice(const Letterbox& box, const std::string& line);
    // Draws one line of text at a reference position (for overlays); returns its width.
    float drawLine(const std::string& text, Vec2 at, float size, Color color);
    void flush();
    void setMatrix(const Mat4& m);
    int drawCalls() const { return drawCalls_; }
    void resetStats() { drawCalls_ = 0; }
    const Font& font() const { return font_; }

  private:
    struct V {
        float x, y, z, u, v, r, g, b, a;
    };
    void rect(Rect r, Color c);
    void roundRect(Rect r, float radius, Color c);
    // The band between two rounded outlines, `inner` lying within `outer` (a border round a
    // panel that is then filled without drawing its pixels twice). With `lowerOnly` only the
    // band along the lower edge and its two corners (what shows of a drop shadow).
    void roundBand(Rect outer, float outerRadius, Rect inner, float innerRadius, Color c, bool lowerOnly = false);
    void circle(Vec2 c, float radius, Color col, int seg = 28);
    void pie(Vec2 c, float radius, float amount, Color col);
    void tri(Vec2 a, Vec2 b, Vec2 c, Color col);
    // A five-pointed star filling `r` (a lit one gold with a sheen, an empty one a dark socket).
    void star(Rect r, bool lit, float alphaMul);
    void glyphQuad(float x0, float y0, float x1, float y1, const Font::Glyph& g, Color c, float shear);
    void text(const std::string& richText, Rect r, float size, const std::string& align, Color base,
              float alphaMul);
    void drawImage(const GameObject& o, const Image& img, const Rect& r, float alphaMul, bool pressed);
    void drawSlider(const Slider& s, const Rect& r, Color tint, float alphaMul);
    // A three-position turn lever ("gear_left", "gear_straight", "gear_right" pictures).
    void drawTurnLever(const std::string& texture, const Rect& r, float alphaMul);
    // The menus' pictures, sprites named "menu_..." (UiMenuArt.cpp); false for other sprites.
    bool drawMenuSprite(const GameObject& o, const Image& img, const Rect& r, float alphaMul, bool pressed);
    // The fortune wheel's pictures (UiWheelArt.cpp): sprites named "wheel_..."; false for others.
    bool drawWheelSprite(const GameObject& o, const Image& img, const Rect& r, float alphaMul, bool pressed);
    void drawTrainPicture(int trainType, Rect r, float alpha);
    void gradient(Rect r, Color bottom, Color top);
    void coin(Vec2 c, float radius, float alpha);
    void menuStar(Vec2 c, float radius, Color col);
    // The route map's and the inventory's pictures (UiRouteArt.cpp): card stars, selection
    // frames, toggles, ticks, the checklist icons; false for other sprites.
    bool drawRouteSprite(const GameObject& o, const Image& img, const Rect& r, float alphaMul, bool pressed);
    // The quest screen's pictures (UiQuestArt.cpp): sprites "menu_quest_...", the rank badges
    // "menu_rank_N" and the coin burst "menu_coin_burst"; false for other sprites.
    bool drawQuestSprite(const GameObject& o, const Image& img, const Rect& r, float alphaMul, bool pressed);
    // The daily rewards' pictures, sprites named "menu_reward_..." (UiRewardArt.cpp): day cards,
    // coin piles, today's frame, ticks, the coin burst; false for other sprites.
    bool drawRewardSprite(const GameObject& o, const Image& img, const Rect& r, float alphaMul);
    // A thick line from a to b.
    void line(Vec2 a, Vec2 b, float width, Color col);

    // Runs of the batch in drawing order (see splitRuns).
    struct Run {
        size_t first, count;
        bool glyphs;
    };
    void splitRuns();
    std::vector<V> ordered_;
    std::vector<Run> runs_;
    gl::GLuint shapeProgram_ = 0;
    gl::GLint uShapeMatrix_ = -1;

    Font font_;
    gl::GLuint program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
    int atlasVersion_ = -1; // of the font atlas in the texture
    gl::GLint uMatrix_ = -1, uAtlas_ = -1;
    std::vector<V> verts_;
    Mat4 matrix_;
    int drawCalls_ = 0;
    // The cut-off rectangle (drawable pixels) the shapes are drawn within; none: the whole window.
    struct ClipBox {
        gl::GLint x, y;
        gl::GLsizei w, h;
    };
    std::optional<ClipBox> scissor_;
    // What prepareWidgets worked out: the batches as flush would have drawn them, in order.
    struct Batch {
        Mat4 matrix;
        std::optional<ClipBox> scissor;
        std::vector<V> vertices;
        std::vector<Run> runs;
    };
    bool recording_ = false, hasPrepared_ = false;
    std::vector<Batch> batches_;
    Letterbox preparedBox_;
    void drawBatch(const Mat4& matrix, const std::optional<ClipBox>& scissor, const std::vector<V>& vertices,
                   const std::vector<Run>& runs);
};

} // namespace lp::window
