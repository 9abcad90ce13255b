// The menus' pictures: every sprite named "menu_..." (the home scene's backdrop, cards, coins,
// upgrade bars, locks, the round buttons and the train pictures), drawn from shapes like the
// rest of the interface. The train pictures are the drive's own engine model seen
// from the side and a little ahead, in each train type's livery.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/window/Meshes.h"
#include "app/window/TextCase.h"
#include "app/window/UiPaint.h"
#include "app/window/UiRenderer.h"

namespace lp::window {

namespace {

using namespace paint;

// The livery of each train type in the shop (type 1 wears the first route's colours).
Color liveryOf(int trainType) {
    // Types 2 to 4 have their own colour; 1 and any number outside the range fall to the default,
    // so a bad type still gives a painted train.
    switch (trainType) {
    case 2:
        return hex(0xe0a526);
    case 3:
        return hex(0x2e7d32);
    case 4:
        return hex(0x1f4fa8);
    default:
        return hex(0x9b2335);
    }
}

// A train picture: the triangles of the engine on a stretch of track, turned to
// the picture's view, shaded, and sorted far to near, in picture units (x right, y up).
struct Picture {
    // One finished triangle: corners already projected onto the picture plane and colour already
    // shaded, so drawing only has to scale and shift it.
    struct T {
        Vec2 a, b, c;
        Color col;
    };
    std::vector<T> tris;
    // Bounds of all corners in tris, used to fit and centre the picture; they stay zero when no
    // triangle was kept.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
};

Vec3 v3(const Vertex& v) {
    return {v.px, v.py, v.pz};
}

// Builds the picture of a type on first request and keeps it, because drawTrainPicture asks again
// at every draw. The work runs in steps: collect and shade the visible faces, sort them by depth,
// then project them and measure the bounds. The returned reference stays good when other types are
// added, since std::map does not move its entries. A livery or mesh changed after the first
// request does not show in a picture already kept.
const Picture& trainPicture(int trainType) {
    static std::map<int, Picture> cache;
    if (auto it = cache.find(trainType); it != cache.end()) return it->second;
    // This inserts an empty picture at once and the code below fills it in place, so an early
    // return added further down would leave the empty one cached for good.
    Picture& pic = cache[trainType];

    // The view: from the engine's right side, a little ahead and above.
    const Vec3 toEye = Vec3{0.9f, 0.33f, 0.62f}.normalized();
    // right and up complete the view axes with toEye. Swapping the operands here would turn the
    // whole picture upside down as well as round, since up is built from right. toEye must not run
    // parallel to the world's up, or right would have no length.
    const Vec3 right = cross(toEye, Vec3::up()).normalized();
    const Vec3 up = cross(right, toEye).normalized();
    const Vec3 light = Vec3{0.45f, 0.9f, 0.35f}.normalized();
    const Color livery = liveryOf(trainType);

    struct Tri {
        Vec3 p[3];
        Color col;
        // Position of the triangle's centre along toEye: a larger value is nearer to the viewer.
        float depth;
    };
    std::vector<Tri> all;
    // Gathers the faces of one mesh that look towards the viewer, shifted by offset, with paint
    // and light baked into one flat colour per face. Corners stay in 3D here; they are projected
    // only after sorting.
    auto add = [&](const MeshData& m, Vec3 offset) {
        // Testing i + 2 skips an incomplete last triangle and copes with an empty index list.
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vertex& a = m.vertices[m.indices[i]];
            const Vertex& b = m.vertices[m.indices[i + 1]];
            const Vertex& c = m.vertices[m.indices[i + 2]];
            Vec3 pa = v3(a) + offset, pb = v3(b) + offset, pc = v3(c) + offset;
            Vec3 n = cross(pb - pa, pc - pa);
            // A triangle without area has no direction, so it is dropped before its normal is
            // scaled to length one.
            if (n.length() < 1e-9f) continue;
            n = n.normalized();
            Vec3 vn{a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
            // The order of the corners is not relied on: the face normal is turned to agree with
            // the summed vertex normals. Both the facing test and the lighting below need it to
            // point outwards.
            if (dot(n, vn) < 0) n = n * -1.0f;
            if (dot(n, toEye) <= 0.0f) continue; // faces turned away
            Color base{(a.r + b.r + c.r) / 3, (a.g + b.g + c.g) / 3, (a.b + b.b + c.b) / 3, 1};
            // Read from the first corner only, so all three corners of a face need the same paint
            // value for the face to come out right.
            const float paint = a.paint;
            Color col = base;
            // The paint value picks the treatment: above 2.5 a fixed dark grey that ignores the
            // vertex colour, above 1.5 the vertex colour unlit, and otherwise the livery tint with
            // light.
            if (paint > 2.5f) {
                col = hex(0x202020);
            } else if (paint > 1.5f) {
                // self-lit: as it is
            } else {
                // lerp(1, livery, paint) is a tint factor. At paint 0 it is 1 and the base colour
                // stays; at paint 1 the base is multiplied by the livery, so a white base shows
                // the livery itself.
                col = {base.r * lerp(1, livery.r, paint), base.g * lerp(1, livery.g, paint),
                       base.b * lerp(1, livery.b, paint), 1};
                // Brightness runs from 0.5 for faces turned from the light to 1.12 for faces
                // square to it; shade() caps each channel at 1.
                col = shade(col, 0.5f + 0.62f * std::max(0.0f, dot(n, light)));
            }
            all.push_back({{pa, pb, pc}, col, dot((pa + pb + pc) * (1.0f / 3), toEye)});
        }
    };
    MeshData ground;
    ground.box({0, -0.05f, -1}, {2.4f, 0.12f, 12}, hex(0x6b5d4f), kPaintFixed);
    // Sleepers from -12.2 in steps of 1.6: the fifteenth lands at 10.2 and the next, 11.8, is past
    // the limit.
    for (float z = -12.2f; z <= 10.5f; z += 1.6f)
        ground.box({0, 0.1f, z}, {1.35f, 0.06f, 0.22f}, hex(0x4a3b2e), kPaintFixed);
    for (float x : {-0.75f, 0.75f})
        ground.box({x, 0.2f, -1}, {0.07f, 0.08f, 12}, hex(0xb9bcc2), kPaintFixed);
    // The track goes in before the engine; as the sort is stable, faces of equal depth keep that
    // order and the engine is drawn over the track.
    add(ground, {});
    // Without an engine mesh the picture still holds the stretch of track.
    if (const MeshData* engine = namedMesh("engine")) add(*engine, {});
    // Smallest depth first, so nearer faces are painted over farther ones.
    std::stable_sort(all.begin(), all.end(), [](const Tri& x, const Tri& y) { return x.depth < y.depth; });

    // The first corner seeds the bounds. Starting from the zero defaults would stretch them to
    // include the origin even when the train lies away from it.
    bool first = true;
    for (const Tri& t : all) {
        Vec2 s[3];
        for (int k = 0; k < 3; ++k) {
            // A parallel projection: the size of a part does not depend on its distance.
            s[k] = {dot(t.p[k], right), dot(t.p[k], up)};
            if (first) {
                pic.minX = pic.maxX = s[k].x;
                pic.minY = pic.maxY = s[k].y;
                first = false;
            }
            pic.minX = std::min(pic.minX, s[k].x);
            pic.maxX = std::max(pic.maxX, s[k].x);
            pic.minY = std::min(pic.minY, s[k].y);
            pic.maxY = std::max(pic.maxY, s[k].y);
        }
        pic.tris.push_back({s[0], s[1], s[2], t.col});
    }
    return pic;
}

// Takes the number after the last underscore. A name with no underscore or nothing behind it gives
// 1, and so does a number outside 1 to 4: "menu_train_9" and "menu_train_x" both give 1, as atoi
// returns 0 for text that is no number.
int trainTypeOf(const std::string& sprite) {
    // "menu_train_2" → 2
    const size_t p = sprite.find_last_of('_');
    if (p == std::string::npos || p + 1 >= sprite.size()) return 1;
    const int n = std::atoi(sprite.c_str() + p + 1);
    return n >= 1 && n <= 4 ? n : 1;
}

// A word looked for inside a button's sprite name, and the face colour it selects.
struct ButtonLook {
    const char* key;
    unsigned colour;
};
const ButtonLook kButtons[] = {
    {"upgrade", 0x2e9d4f}, {"buy", 0xf08a1c},  {"video", 0x7b3fe4}, {"next", 0x23a455},
    {"grey", 0x50607c},    {"red", 0xc23a2b},  {"toggle", 0x2d6cdf},
};

} // namespace

// Pushes two triangles straight into verts_ with the colour set per corner, so it blends from the
// bottom edge to the top. Here y grows upwards and r.y is the bottom. The corners are square, so a
// caller that wants it inside a rounded shape insets it.
void UiRenderer::gradient(Rect r, Color bottom, Color top) {
    auto v = [&](float x, float y, Color c) { verts_.push_back({x, y, 0, -1, -1, c.r, c.g, c.b, c.a}); };
    v(r.x, r.y, bottom);
    v(r.x + r.w, r.y, bottom);
    v(r.x + r.w, r.y + r.h, top);
    v(r.x, r.y, bottom);
    v(r.x + r.w, r.y + r.h, top);
    v(r.x, r.y + r.h, top);
}

// Discs stacked from large to small: dark edge, gold rim, darker groove, bright face. Each covers
// the middle of the one before, so the order must stay.
void UiRenderer::coin(Vec2 c, float rad, float a) {
    circle(c, rad, withAlpha(hex(0xa86d05), a));
    circle(c, rad * 0.9f, withAlpha(hex(0xf5b716), a));
    circle(c, rad * 0.66f, withAlpha(hex(0xd99a0b), a));
    circle(c, rad * 0.56f, withAlpha(hex(0xffd54a), a));
    // A star stamped in the middle and a shine.
    menuStar(c, rad * 0.42f, withAlpha(hex(0xe8a50c), a));
    // withAlpha multiplies, so the shine stays at 0.7 of the coin's own alpha while the coin
    // fades.
    circle({c.x - rad * 0.38f, c.y + rad * 0.4f}, rad * 0.14f, withAlpha({1, 1, 1, 0.7f}, a));
}

// A five-pointed star as a fan of ten triangles round c. Corners alternate between rad and 0.45 of
// it, and starting at a quarter turn puts the first point straight up.
void UiRenderer::menuStar(Vec2 c, float rad, Color col) {
    Vec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        float ang = kPi * 0.5f + kPi * i / 5.0f;
        float rr = i % 2 == 0 ? rad : rad * 0.45f;
        pts[i] = {c.x + std::cos(ang) * rr, c.y + std::sin(ang) * rr};
    }
    for (int i = 0; i < 10; ++i)
        tri(c, pts[i], pts[(i + 1) % 10], col);
}

// Fits the kept picture of the train type into r without distorting it, over a shadow made of
// three faint layers.
void UiRenderer::drawTrainPicture(int trainType, Rect r, float a) {
    const Picture& pic = trainPicture(trainType);
    // An empty picture has zero width and height, which the scale below would divide by.
    if (pic.tris.empty()) return;
    const float w = pic.maxX - pic.minX, h = pic.maxY - pic.minY;
    // The tighter of the two fits wins. A picture 10 by 4 in a 200 by 100 rectangle gives 18.8
    // across and 22.5 upwards, so k is 18.8 and it fills 188 by 75.2.
    const float k = std::min(r.w * 0.94f / w, r.h * 0.9f / h);
    const Vec2 mid = r.center();
    const float cx = (pic.minX + pic.maxX) * 0.5f, cy = (pic.minY + pic.maxY) * 0.5f;
    // Moves the middle of the picture's bounds onto the middle of r, then scales about that point.
    auto at = [&](Vec2 p) { return Vec2{mid.x + (p.x - cx) * k, mid.y + (p.y - cy) * k}; };
    // A soft shadow under the train.
    for (int i = 3; i >= 1; --i)
        roundRect({mid.x - w * k * 0.46f, mid.y - h * k * 0.5f - 2.0f * i, w * k * 0.92f, 10.0f + 4 * i}, 10,
                  {0, 0, 0, 0.08f * a});
    // The stored order is far to near and has to be kept here.
    for (const Picture::T& t : pic.tris)
        tri(at(t.a), at(t.b), at(t.c), withAlpha(t.col, a));
}

// Draws one sprite by name and returns true when the name was handled; false comes back only for
// names that do not start with "menu_". Each branch paints its layers back to front and returns,
// so where names share a prefix the order of the tests decides.
bool UiRenderer::drawMenuSprite(const GameObject& o, const Image& img, const Rect& r, float alphaMul,
                                bool pressed) {
    const std::string& s = img.sprite;
    if (!starts(s, "menu_")) return false;
    // The other painters are asked first, and one that returns true ends the work. They must stay
    // ahead of the tests below, because the last step there paints any leftover name as a plain
    // tint.
    if (drawRouteSprite(o, img, r, alphaMul, pressed)) return true;
    if (drawQuestSprite(o, img, r, alphaMul, pressed)) return true;
    if (drawRewardSprite(o, img, r, alphaMul)) return true;
    // Most pictures take only the alpha of the image's colour. The tint at the very end uses
    // alphaMul alone, because img.color already carries its own alpha.
    const float a = alphaMul * img.color.a;
    const Button* button = o.getComponent<Button>();
    // A picture without a button counts as usable, so it is not greyed.
    const bool usable = !button || (button->interactable && button->enabled());

    if (s == "menu_home_bg") {
        // Dusk over the line: a sky, far hills and the rails running out of the picture.
        gradient({r.x, r.y + r.h * 0.35f, r.w, r.h * 0.65f}, withAlpha(hex(0x2a6f8f), a), withAlpha(hex(0x0c1a33), a));
        // The ground meets the sky at 0.35 of the height, and both are lightest at that horizon.
        gradient({r.x, r.y, r.w, r.h * 0.35f}, withAlpha(hex(0x0b1526), a), withAlpha(hex(0x183a4f), a));
        // The glow is laid before the hills, so they cover its lower part.
        circle({r.x + r.w * 0.5f, r.y + r.h * 0.36f}, r.h * 0.16f, withAlpha(hex(0xffb347, 0.22f), a), 48);
        // Nine peaks from edge to edge, 0.125 of the width apart. Each base reaches 0.12 to both
        // sides, so neighbours overlap, and the outermost hills run past the rectangle.
        for (int i = 0; i < 9; ++i) {
            float x = r.x + r.w * (i / 8.0f);
            // (i * 7) % 4 gives 0, 3, 2, 1 and repeats, so the heights go 5, 20, 15, 10 percent of
            // the picture: uneven, yet the same in every frame.
            float hh = r.h * (0.05f + 0.05f * static_cast<float>((i * 7) % 4));
            tri({x - r.w * 0.12f, r.y + r.h * 0.35f}, {x + r.w * 0.12f, r.y + r.h * 0.35f},
                {x, r.y + r.h * 0.35f + hh}, withAlpha(hex(0x123047, 0.9f), a));
        }
        // The point on the horizon where both rails meet.
        const Vec2 vp{r.x + r.w * 0.5f, r.y + r.h * 0.35f};
        for (float side : {-1.0f, 1.0f})
            tri({vp.x + side * 2, vp.y}, {vp.x + side * r.w * 0.22f, r.y}, {vp.x + side * r.w * 0.2f, r.y},
                withAlpha(hex(0x8d99a8, 0.5f), a));
        for (int i = 1; i < 8; ++i) {
            // Squaring i bunches the sleepers near the horizon and spreads them towards the
            // viewer: i = 1 lies 1/64 of the way down, i = 4 a quarter, i = 7 49/64. Length and
            // thickness grow with the same t, so they stay in step with the rails.
            float t = static_cast<float>(i * i) / 64.0f;
            float y = vp.y - (vp.y - r.y) * t, half = r.w * 0.22f * t;
            rect({vp.x - half * 1.15f, y - 1.5f - 3 * t, half * 2.3f, 3 + 6 * t}, withAlpha(hex(0x3b2c22, 0.6f), a));
        }
        return true;
    }
    if (s == "menu_dim") {
        rect(r, {0, 0, 0, 0.62f * a});
        return true;
    }
    if (s == "menu_card" || s == "menu_dialog_card") {
        const bool dialog = s == "menu_dialog_card";
        // Shadow, then a rim 3 units larger on each side, then the body; only the rim differs
        // between a dialog and a card.
        roundRect({r.x + 4, r.y - 8, r.w, r.h}, 22, {0, 0, 0, 0.35f * a});
        roundRect({r.x - 3, r.y - 3, r.w + 6, r.h + 6}, 24,
                  withAlpha(dialog ? hex(0xe9b949) : hex(0x3d6293), 0.95f * a));
        roundRect(r, 22, withAlpha(hex(0x132540, 0.96f), a));
        // The title band is 70 high and ends 6 below the top edge. These are fixed sizes, so a
        // card has to be taller than 76 for the band to stay inside it.
        roundRect({r.x + 6, r.y + r.h - 76, r.w - 12, 70}, 18, withAlpha(hex(0x1d3a63, 0.9f), a));
        return true;
    }
    if (s == "menu_row") {
        roundRect(r, 14, withAlpha(hex(0x0d1b30, 0.75f), a));
        return true;
    }
    if (s == "menu_pill" || s == "menu_tip" || s == "menu_owned") {
        const float rad = r.h * 0.5f;
        Color rim = s == "menu_owned" ? hex(0x3fbf5a) : s == "menu_tip" ? hex(0xc23a2b) : hex(0xe9b949);
        roundRect({r.x - 2, r.y - 2, r.w + 4, r.h + 4}, rad + 2, withAlpha(rim, a));
        roundRect(r, rad, withAlpha(hex(0x0b1628, 0.95f), a));
        if (s == "menu_tip") {
            Vec2 c{r.x + rad, r.y + rad};
            circle(c, rad * 0.55f, withAlpha(hex(0x111111), a));
            circle(c, rad * 0.42f, withAlpha(hex(0xf0321e), a));
        } else if (s == "menu_owned") {
            Vec2 c{r.x + rad + 6, r.y + rad};
            circle(c, rad * 0.6f, withAlpha(hex(0x3fbf5a), a));
            const float k = rad * 0.3f;
            auto seg = [&](Vec2 p, Vec2 q) {
                Vec2 d{q.y - p.y, p.x - q.x};
                float l = std::sqrt(d.x * d.x + d.y * d.y);
                d = {d.x / l * 2.5f, d.y / l * 2.5f};
                tri({p.x + d.x, p.y + d.y}, {q.x + d.x, q.y + d.y}, {q.x - d.x, q.y - d.y}, withAlpha({1, 1, 1, 1}, a));
                tri({p.x + d.x, p.y + d.y}, {q.x - d.x, q.y - d.y}, {p.x - d.x, p.y - d.y}, withAlpha({1, 1, 1, 1}, a));
            };
            seg({c.x - k, c.y}, {c.x - k * 0.2f, c.y - k * 0.8f});
            seg({c.x - k * 0.2f, c.y - k * 0.8f}, {c.x + k * 1.1f, c.y + k * 0.9f});
        }
        return true;
    }
    if (s == "menu_coin") {
        coin(r.center(), std::min(r.w, r.h) * 0.5f, a);
        return true;
    }
    if (s == "menu_stars") {
        // Each star has a fifth of the width, so the radius is at most a tenth of it. In 100 by 30
        // the limits are 15 and 10, and 10 wins.
        const float rad = std::min(r.h * 0.5f, r.w / 10.0f);
        for (int i = 0; i < 5; ++i)
            menuStar({r.x + r.w * (i + 0.5f) / 5.0f, r.center().y}, rad, withAlpha(hex(0xffc93c), a));
        return true;
    }
    if (s == "menu_upgrade_bar") {
        // Six steps, one lit per upgrade taken.
        const int lit = static_cast<int>(std::lround(clamp01(img.fillAmount) * 6));
        // Six cells share what five gaps leave: a bar 205 wide has cells of 30.
        const float gap = 5, w = (r.w - gap * 5) / 6;
        for (int i = 0; i < 6; ++i) {
            Rect cell{r.x + i * (w + gap), r.y, w, r.h};
            roundRect(cell, 5, withAlpha(hex(0x0a1424), a));
            if (i < lit) {
                // The square-cornered gradient is inset by 2, so the dark rounded cell remains as
                // a frame.
                gradient({cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4}, withAlpha(hex(0x1f9d47), a),
                         withAlpha(hex(0x8bf08f), a));
            } else {
                roundRect({cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4}, 4, withAlpha(hex(0x22324b), a));
            }
        }
        return true;
    }
    if (s == "menu_info_bar") {
        roundRect(r, r.h * 0.5f, withAlpha(hex(0x0a1424), a));
        // Clamped so the fill cannot run past the bar; at 0 only the empty groove is drawn.
        const float f = clamp01(img.fillAmount);
        if (f > 0)
            roundRect({r.x + 2, r.y + 2, (r.w - 4) * f, r.h - 4}, r.h * 0.5f - 2, withAlpha(hex(0x38b6ff), a));
        return true;
    }
    if (s == "menu_lock") {
        roundRect(r, 18, {0.02f, 0.04f, 0.08f, 0.62f * a});
        const Vec2 c = r.center();
        // All parts of the lock are measured in u, so it keeps its proportions on any tile.
        const float u = std::min(r.w, r.h) * 0.16f;
        // Shackle, then the body with its keyhole.
        for (int i = 0; i < 18; ++i) {
            // The arch is a half ring in 18 steps of 10 degrees, two triangles each, between radii
            // of 0.6 and 0.9 u.
            float a0 = kPi * i / 18.0f, a1 = kPi * (i + 1) / 18.0f;
            Vec2 o0{c.x + std::cos(a0) * u * 0.9f, c.y + u * 0.3f + std::sin(a0) * u * 0.9f};
            Vec2 o1{c.x + std::cos(a1) * u * 0.9f, c.y + u * 0.3f + std::sin(a1) * u * 0.9f};
            Vec2 i0{c.x + std::cos(a0) * u * 0.6f, c.y + u * 0.3f + std::sin(a0) * u * 0.6f};
            Vec2 i1{c.x + std::cos(a1) * u * 0.6f, c.y + u * 0.3f + std::sin(a1) * u * 0.6f};
            tri(o0, o1, i1, withAlpha(hex(0xc9ced6), a));
            tri(o0, i1, i0, withAlpha(hex(0xc9ced6), a));
        }
        // The legs have the ring's thickness and run from 0.05 to 0.35 u above the centre. That
        // overlaps the arch, which ends at 0.3, and the body, whose top is at 0.15, so no gap
        // shows.
        rect({c.x - u * 0.9f, c.y + u * 0.05f, u * 0.3f, u * 0.3f}, withAlpha(hex(0xc9ced6), a));
        rect({c.x + u * 0.6f, c.y + u * 0.05f, u * 0.3f, u * 0.3f}, withAlpha(hex(0xc9ced6), a));
        roundRect({c.x - u * 1.25f, c.y - u * 1.1f, u * 2.5f, u * 1.25f}, u * 0.25f, withAlpha(hex(0xf5b716), a));
        circle({c.x, c.y - u * 0.35f}, u * 0.2f, withAlpha(hex(0x5a3d05), a));
        rect({c.x - u * 0.07f, c.y - u * 0.8f, u * 0.14f, u * 0.45f}, withAlpha(hex(0x5a3d05), a));
        return true;
    }
    // Must come before the "menu_train_" test below, which would match "menu_train_tile" too and
    // draw train type 1 in its place.
    if (starts(s, "menu_train_tile") || s == "menu_highlight") {
        if (s == "menu_highlight") {
            roundRect(r, 14, withAlpha(hex(0xe9b949), a));
            roundRect({r.x + 3, r.y + 3, r.w - 6, r.h - 6}, 12, withAlpha(hex(0x1d3a63), a));
        } else {
            roundRect(r, 14, withAlpha(hex(0x0d1b30, 0.85f), a));
        }
        return true;
    }
    if (starts(s, "menu_train_")) {
        drawTrainPicture(trainTypeOf(s), r, a);
        return true;
    }
    if (s == "menu_video") {
        const Vec2 c = r.center();
        const float u = std::min(r.w, r.h) * 0.5f;
        roundRect({c.x - u, c.y - u * 0.62f, u * 1.35f, u * 1.24f}, u * 0.2f, withAlpha({1, 1, 1, 1}, a));
        tri({c.x + u * 0.35f, c.y}, {c.x + u, c.y + u * 0.55f}, {c.x + u, c.y - u * 0.55f}, withAlpha({1, 1, 1, 1}, a));
        tri({c.x - u * 0.55f, c.y + u * 0.32f}, {c.x - u * 0.55f, c.y - u * 0.32f}, {c.x, c.y},
            withAlpha(hex(0x7b3fe4), a));
        return true;
    }
    if (s == "menu_chevron") {
        tri({r.x, r.y + r.h}, {r.x, r.y}, {r.x + r.w, r.y + r.h * 0.5f}, withAlpha({1, 1, 1, 0.95f}, a));
        return true;
    }
    if (s == "menu_arrow_left" || s == "menu_arrow_right") {
        Color c = usable ? hex(0x2d6cdf) : greyed(hex(0x2d6cdf));
        if (pressed) c = shade(c, 0.75f);
        roundRect({r.x, r.y - 3, r.w, r.h}, 14, {0, 0, 0, 0.3f * a});
        roundRect(r, 14, withAlpha(c, a));
        const Vec2 m = r.center();
        const float u = std::min(r.w, r.h) * 0.28f;
        // One set of points serves both arrows: dir mirrors them about the middle.
        const float dir = s == "menu_arrow_right" ? 1.0f : -1.0f;
        tri({m.x - dir * u * 0.6f, m.y + u}, {m.x - dir * u * 0.6f, m.y - u}, {m.x + dir * u * 0.8f, m.y},
            withAlpha({1, 1, 1, usable ? 1.0f : 0.5f}, a));
        return true;
    }
    if (s == "menu_round_info" || s == "menu_round_gear") {
        const Vec2 c = r.center();
        const float rad = std::min(r.w, r.h) * 0.5f;
        Color face = pressed ? hex(0x1d4fa8) : hex(0x2d6cdf);
        circle({c.x, c.y - 3}, rad, {0, 0, 0, 0.3f * a});
        circle(c, rad, withAlpha(hex(0xe9b949), a));
        circle(c, rad * 0.88f, withAlpha(face, a));
        const Color ink = withAlpha({1, 1, 1, 1}, a);
        if (s == "menu_round_info") {
            circle({c.x, c.y + rad * 0.36f}, rad * 0.11f, ink);
            rect({c.x - rad * 0.09f, c.y - rad * 0.45f, rad * 0.18f, rad * 0.62f}, ink);
        } else {
            for (int i = 0; i < 8; ++i) {
                float ang = kPi * i / 4.0f;
                // d points outwards along a tooth and n runs across it. The eight teeth start at
                // 0.3 of the radius, under the disc of 0.42 drawn next, so they join it without a
                // gap.
                Vec2 d{std::cos(ang), std::sin(ang)}, n{-d.y, d.x};
                float r0 = rad * 0.3f, r1 = rad * 0.62f, hw = rad * 0.1f;
                Vec2 p0{c.x + d.x * r0 - n.x * hw, c.y + d.y * r0 - n.y * hw};
                Vec2 p1{c.x + d.x * r1 - n.x * hw, c.y + d.y * r1 - n.y * hw};
                Vec2 p2{c.x + d.x * r1 + n.x * hw, c.y + d.y * r1 + n.y * hw};
                Vec2 p3{c.x + d.x * r0 + n.x * hw, c.y + d.y * r0 + n.y * hw};
                tri(p0, p1, p2, ink);
                tri(p0, p2, p3, ink);
            }
            circle(c, rad * 0.42f, ink);
            // The hole takes the colour of the face, pressed or not, so it looks cut through.
            circle(c, rad * 0.18f, withAlpha(face, a));
        }
        return true;
    }
    // The setting is read from the end of the name: "_on" shows it on and any other ending shows
    // it off, so the sprite name has to change with the setting.
    if (starts(s, "menu_switch_")) {
        // A settings row: the button, and on its right a switch showing the setting now.
        const bool on = s.size() > 3 && s.compare(s.size() - 3, 3, "_on") == 0;
        Color c = pressed ? shade(hex(0x2d6cdf), 0.75f) : hex(0x2d6cdf);
        const float rad = std::min(r.w, r.h) * 0.32f;
        roundRect({r.x, r.y - 5, r.w, r.h}, rad, withAlpha(shade(c, 0.55f), a));
        roundRect(r, rad, withAlpha(c, a));
        const float h = r.h * 0.56f, w = h * 2.1f;
        // Sized from the row's height: a row 100 high gets a switch 56 high and 117.6 wide, 30 in
        // from the right edge.
        const Rect pill{r.x + r.w - w - r.h * 0.3f, r.y + (r.h - h) * 0.5f, w, h};
        roundRect(pill, h * 0.5f, withAlpha(on ? hex(0x3fbf5a) : hex(0x36404f), a));
        const float knob = h * 0.42f;
        circle({on ? pill.x + pill.w - h * 0.5f : pill.x + h * 0.5f, pill.y + h * 0.5f}, knob, withAlpha({1, 1, 1, 1}, a));
        // The word goes in the part of the pill that the knob leaves free.
        text(on ? "ON" : "OFF", {on ? pill.x + 4 : pill.x + h, pill.y, pill.w - h - 4, pill.h}, h * 0.45f, "center",
             {1, 1, 1, a}, 1);
        return true;
    }
    if (starts(s, "menu_button")) {
        Color c = hex(0x50607c);
        // The loop does not stop at a match, so the later entry in the table wins when a name
        // holds two of the words: "buy" and "red" together give red. With no match the grey stays.
        for (const ButtonLook& b : kButtons)
            if (s.find(b.key) != std::string::npos) c = hex(b.colour);
        Rect rr = r;
        if (pressed) {
            c = shade(c, 0.75f);
            // Pressed, the face narrows by 2 on each side, its bottom sinks by 2 and its top by 4.
            rr = {r.x + 2, r.y - 2, r.w - 4, r.h - 2};
        }
        if (!usable) c = greyed(c);
        const float rad = std::min(rr.w, rr.h) * 0.32f;
        roundRect({rr.x, rr.y - 5, rr.w, rr.h}, rad, withAlpha(shade(c, 0.55f), a)); // the button's edge
        roundRect(rr, rad, withAlpha(c, a));
        roundRect({rr.x + 4, rr.y + rr.h * 0.52f, rr.w - 8, rr.h * 0.44f}, rad * 0.8f, {1, 1, 1, 0.16f * a});
        bool hasLabel = false;
        // Only direct children count, and only active ones; a label deeper down is not noticed.
        for (GameObject* ch : o.transform().children())
            if (ch->activeInHierarchy() && ch->getComponent<Label>()) hasLabel = true;
        // The built-in word is left out when the button has a label of its own, so two texts never
        // lie on each other. An upgrade button that cannot be used reads "MAX".
        if (!hasLabel && s == "menu_button_upgrade") {
            const float size = std::min(rr.h * 0.4f, 24.0f);
            text(usable ? "UPGRADE" : "MAX", rr, size, "center", {1, 1, 1, a}, 1);
        }
        return true;
    }
    // An unknown menu picture: a plain tint, so a misspelt name is seen and not hidden.
    rect(r, withAlpha(img.color, alphaMul));
    return true;
}

} // namespace lp::window
