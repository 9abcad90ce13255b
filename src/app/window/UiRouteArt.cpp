// The route map's and the pre-drive inventory's pictures, drawn from shapes like the rest of the
// menus: the three-star rows of the level cards, the gold frame of the selected card, the
// all-routes toggle, the band strip that takes the train type's colour, the ticks of the
// checklist and its icons (engine, fuel, repair, wash), the bank button and the walkthrough's
// pointer.
#include <algorithm>
#include <cmath>

#include "app/window/UiPaint.h"
#include "app/window/UiRenderer.h"

namespace lp::window {

namespace {
using namespace paint;
} // namespace

void UiRenderer::line(Vec2 a, Vec2 b, float width, Color col) {
    Vec2 d{b.y - a.y, a.x - b.x};
    const float l = std::sqrt(d.x * d.x + d.y * d.y);
    if (l <= 0) return;
    d = {d.x / l * width * 0.5f, d.y / l * width * 0.5f};
    tri({a.x + d.x, a.y + d.y}, {b.x + d.x, b.y + d.y}, {b.x - d.x, b.y - d.y}, col);
    tri({a.x + d.x, a.y + d.y}, {b.x - d.x, b.y - d.y}, {a.x - d.x, a.y - d.y}, col);
}

bool UiRenderer::drawRouteSprite(const GameObject& o, const Image& img, const Rect& r, float alphaMul,
                                 bool pressed) {
    const std::string& s = img.sprite;
    const float a = alphaMul * img.color.a;
    const Button* button = o.getComponent<Button>();
    const bool usable = !button || (button->interactable && button->enabled());

    if (starts(s, "menu_stars_")) {
        // Three stars, the first n lit; the middle one a little larger and higher.
        const int lit = std::clamp(s.back() - '0', 0, 3);
        const float u = std::min(r.h, r.w / 3.4f);
        for (int i = 0; i < 3; ++i) {
            const float size = i == 1 ? u : u * 0.82f;
            const float cx = r.center().x + (static_cast<float>(i) - 1) * u * 1.08f;
            const float cy = r.center().y + (i == 1 ? u * 0.08f : -u * 0.04f);
            star(Rect{cx - size * 0.5f, cy - size * 0.5f, size, size}, i < lit, a);
        }
        return true;
    }
    if (s == "menu_select_frame") {
        // A gold frame with a soft glow around the selected card.
        roundRect({r.x - 6, r.y - 6, r.w + 12, r.h + 12}, 30, withAlpha(hex(0xffd54a, 0.22f), a));
        roundRect(r, 26, withAlpha(hex(0xffd54a), a));
        // Inside the rim the card is drawn again, its header band included.
        const float inset = 5;
        const Rect c{r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset};
        roundRect(c, 22, withAlpha(hex(0x132540), a));
        const float band = std::min(70.0f, c.h * 0.3f);
        roundRect({c.x + 8, c.y + c.h - band - 8, c.w - 16, band}, 18, withAlpha(hex(0x1d3a63, 0.9f), a));
        return true;
    }
    if (s == "menu_toggle_off" || s == "menu_toggle_on") {
        const bool on = s == "menu_toggle_on";
        Rect rr = pressed ? Rect{r.x + 2, r.y - 2, r.w - 4, r.h - 2} : r;
        roundRect({rr.x, rr.y - 4, rr.w, rr.h}, rr.h * 0.5f, withAlpha(hex(0x0a1424), a));
        roundRect(rr, rr.h * 0.5f, withAlpha(on ? hex(0x23a455) : hex(0x50607c), a));
        // The switch at the right end: knob to the right when on.
        const float sw = rr.h * 1.5f, sh = rr.h * 0.56f;
        const Rect track{rr.x + rr.w - sw - rr.h * 0.3f, rr.center().y - sh * 0.5f, sw, sh};
        roundRect(track, sh * 0.5f, withAlpha(on ? hex(0x8bf08f) : hex(0x2a3346), a));
        const float k = sh * 0.62f;
        circle({on ? track.x + track.w - sh * 0.5f : track.x + sh * 0.5f, track.center().y}, k,
               withAlpha({1, 1, 1, 1}, a));
        return true;
    }
    if (s == "menu_band") {
        // The train type's colour as a strip behind the header, darkened towards its top.
        const Color c{img.color.r, img.color.g, img.color.b, 1};
        gradient(r, withAlpha(shade(c, 0.55f), 0.9f * a), withAlpha(shade(c, 0.25f), 0.9f * a));
        rect({r.x, r.y, r.w, 4}, withAlpha(c, a));
        return true;
    }
    if (s == "menu_tick") {
        const Vec2 c = r.center();
        const float rad = std::min(r.w, r.h) * 0.5f;
        circle({c.x, c.y - 2}, rad, {0, 0, 0, 0.3f * a});
        circle(c, rad, withAlpha(hex(0x23a455), a));
        circle(c, rad * 0.84f, withAlpha(hex(0x3fbf5a), a));
        const Color ink = withAlpha({1, 1, 1, 1}, a);
        const float k = rad * 0.5f, w = rad * 0.2f;
        line({c.x - k, c.y + k * 0.05f}, {c.x - k * 0.2f, c.y - k * 0.7f}, w, ink);
        line({c.x - k * 0.3f, c.y - k * 0.7f}, {c.x + k, c.y + k * 0.75f}, w, ink);
        return true;
    }
    if (s == "menu_bank") {
        const Vec2 c = r.center();
        const float rad = std::min(r.w, r.h) * 0.5f;
        const Color face = !usable ? hex(0x50607c) : pressed ? hex(0x1d4fa8) : hex(0x2d6cdf);
        circle({c.x, c.y - 3}, rad, {0, 0, 0, 0.3f * a});
        circle(c, rad, withAlpha(hex(0xe9b949), a));
        circle(c, rad * 0.88f, withAlpha(face, a));
        // A bank: a roof, four columns and a step.
        const Color ink = withAlpha({1, 1, 1, usable ? 1.0f : 0.55f}, a);
        const float u = rad * 0.55f;
        tri({c.x - u * 1.1f, c.y + u * 0.35f}, {c.x + u * 1.1f, c.y + u * 0.35f}, {c.x, c.y + u * 0.95f},
            ink);
        for (int i = 0; i < 4; ++i)
            rect({c.x - u * 0.85f + static_cast<float>(i) * u * 0.5f, c.y - u * 0.55f, u * 0.22f, u * 0.8f},
                 ink);
        rect({c.x - u, c.y - u * 0.8f, u * 2, u * 0.22f}, ink);
        return true;
    }
    if (s == "menu_pointer") {
        // The walkthrough's pointer: a gold disc with a ring, where the page points.
        const Vec2 c = r.center();
        const float rad = std::min(r.w, r.h) * 0.5f;
        circle(c, rad, withAlpha(hex(0xffd54a, 0.3f), a), 36);
        circle(c, rad * 0.72f, withAlpha(hex(0xffd54a, 0.55f), a), 36);
        circle(c, rad * 0.42f, withAlpha(hex(0xffd54a), a), 28);
        return true;
    }
    if (s == "menu_dim_soft") {
        rect(r, {0, 0, 0, 0.45f * a});
        return true;
    }
    if (starts(s, "menu_icon_")) {
        const Vec2 c = r.center();
        const float u = std::min(r.w, r.h) * 0.5f;
        roundRect(r, u * 0.35f, withAlpha(hex(0x1d3a63), a));
        const Color ink = withAlpha(hex(0xffd54a), a);
        const Color dark = withAlpha(hex(0x132540), a);
        if (s == "menu_icon_engine") {
            // A locomotive's side: cab, body, chimney and two wheels.
            roundRect({c.x - u * 0.7f, c.y - u * 0.2f, u * 1.4f, u * 0.55f}, u * 0.1f, ink);
            rect({c.x + u * 0.15f, c.y + u * 0.3f, u * 0.5f, u * 0.3f}, ink);
            rect({c.x - u * 0.5f, c.y + u * 0.3f, u * 0.16f, u * 0.22f}, ink);
            rect({c.x + u * 0.25f, c.y + u * 0.36f, u * 0.3f, u * 0.16f}, dark);
            for (float x : {-0.4f, 0.4f}) {
                circle({c.x + u * x, c.y - u * 0.32f}, u * 0.2f, ink);
                circle({c.x + u * x, c.y - u * 0.32f}, u * 0.08f, dark);
            }
        } else if (s == "menu_icon_fuel") {
            // A fuel can with its spout.
            roundRect({c.x - u * 0.5f, c.y - u * 0.65f, u * 0.9f, u * 1.1f}, u * 0.12f, ink);
            rect({c.x - u * 0.32f, c.y + u * 0.45f, u * 0.35f, u * 0.15f}, ink);
            line({c.x + u * 0.3f, c.y + u * 0.35f}, {c.x + u * 0.65f, c.y + u * 0.62f}, u * 0.16f, ink);
            line({c.x - u * 0.3f, c.y - u * 0.4f}, {c.x + u * 0.2f, c.y + u * 0.2f}, u * 0.1f, dark);
            line({c.x - u * 0.3f, c.y + u * 0.2f}, {c.x + u * 0.2f, c.y - u * 0.4f}, u * 0.1f, dark);
        } else if (s == "menu_icon_repair") {
            // A spanner across the tile.
            line({c.x - u * 0.45f, c.y - u * 0.45f}, {c.x + u * 0.3f, c.y + u * 0.3f}, u * 0.22f, ink);
            circle({c.x + u * 0.38f, c.y + u * 0.38f}, u * 0.3f, ink);
            circle({c.x + u * 0.5f, c.y + u * 0.5f}, u * 0.14f, withAlpha(hex(0x1d3a63), a));
            circle({c.x - u * 0.45f, c.y - u * 0.45f}, u * 0.13f, ink);
        } else {
            // Washing: three drops.
            for (int i = 0; i < 3; ++i) {
                const float x = c.x + (static_cast<float>(i) - 1) * u * 0.55f;
                const float y = c.y + (i == 1 ? u * 0.15f : -u * 0.2f);
                const float d = u * 0.24f;
                circle({x, y}, d, withAlpha(hex(0x7fd3ff), a));
                tri({x - d * 0.95f, y + d * 0.3f}, {x + d * 0.95f, y + d * 0.3f}, {x, y + d * 2.1f},
                    withAlpha(hex(0x7fd3ff), a));
            }
        }
        return true;
    }
    return false;
}

} // namespace lp::window
