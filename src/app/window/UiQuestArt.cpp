// The quest screen's pictures, drawn from shapes like the rest of the menus: the backdrop and
// the list's frame, the train-type headers, the quest rows with their progress bars, the claim
// button and its claimed tick, the tabs, the notice badges, the scroll arrows, the free-spin
// wheel, the eleven rank badges (bronze, silver, gold, then jewelled) and the coin burst of a
// claimed reward.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/window/UiPaint.h"
#include "app/window/UiRenderer.h"
#include "platform/Media.h"

namespace lp::window {

namespace {

using namespace paint;

// The metal of a rank badge: bronze for the first ranks, then silver, gold and the jewelled top.
struct Metal {
    // rim colours the rosette, face the disc on it, and light the soft highlight.
    Color rim, face, light;
};
Metal metalOf(int rank) {
    // Ranks up to 2, zero and below included, are bronze; 3 to 5 silver, 6 to 8 gold, 9 and up
    // jewelled. The star count on the badge steps at the same ranks, so change both together.
    if (rank <= 2) return {hex(0x6b3a17), hex(0xc27a3a), hex(0xf0b37a)};
    if (rank <= 5) return {hex(0x59606b), hex(0xb8c2cf), hex(0xeef3f8)};
    if (rank <= 8) return {hex(0x8a5a00), hex(0xf2b81c), hex(0xffe68a)};
    return {hex(0x3b1f6e), hex(0x8e5bf0), hex(0xd9c4ff)};
}

} // namespace

// Called by drawMenuSprite before its own names are tried. False hands the name back; once past
// the first test, every path returns true, so a misspelt quest or rank name ends here as a plain
// tint.
bool UiRenderer::drawQuestSprite(const GameObject& o, const Image& img, const Rect& r, float alphaMul,
                                 bool pressed) {
    const std::string& s = img.sprite;
    const bool quest = starts(s, "menu_quest_");
    const bool rankBadge = starts(s, "menu_rank_");
    if (!quest && !rankBadge && s != "menu_coin_burst") return false;
    const float a = alphaMul * img.color.a;
    const Button* button = o.getComponent<Button>();
    // Without a button the picture is treated as usable, so the arrows and the claim face keep
    // their full colour.
    const bool usable = !button || (button->interactable && button->enabled());
    const Color white{1, 1, 1, a};

    if (s == "menu_quest_bg") {
        // Night blue deepening to the top, with a soft glow behind the list; wide enough for a
        // phone's longer screen.
        const Rect wide{r.x - 400, r.y, r.w + 800, r.h};
        // The backdrop reaches 400 units past r on both sides, while the glow stays centred on r
        // itself.
        gradient(wide, withAlpha(hex(0x0a1628), a), withAlpha(hex(0x17345a), a));
        circle({r.x + r.w * 0.5f, r.y + r.h * 0.45f}, r.h * 0.5f, withAlpha(hex(0x2a6f8f, 0.12f), a), 48);
        rect({wide.x, r.y + r.h - 92, wide.w, 92}, withAlpha(hex(0x0b1628, 0.85f), a));
        rect({wide.x, r.y + r.h - 94, wide.w, 2}, withAlpha(hex(0xe9b949, 0.6f), a));
        return true;
    }
    if (s == "menu_quest_frame") {
        // Shadow, rim and body are laid back to front, as for the menu cards; the rail has to
        // follow the body or it would be covered.
        roundRect({r.x + 4, r.y - 8, r.w, r.h}, 22, {0, 0, 0, 0.35f * a});
        roundRect({r.x - 3, r.y - 3, r.w + 6, r.h + 6}, 24, withAlpha(hex(0x3d6293), 0.95f * a));
        roundRect(r, 22, withAlpha(hex(0x132540, 0.97f), a));
        // The scroll rail on the right.
        roundRect({r.x + r.w - 44, r.y + 68, 8, r.h - 136}, 4, withAlpha(hex(0x0a1424), a));
        return true;
    }
    if (s == "menu_quest_clip") {
        roundRect(r, 14, withAlpha(hex(0x0b1628, 0.6f), a));
        return true;
    }
    if (starts(s, "menu_quest_header_")) {
        // Only the last character is read, so the train type has to be a single digit. 2 gives the
        // amber band and 3 the green one; anything else gets the red.
        const int n = s.back() - '0';
        const Color band = n == 2 ? hex(0x8a5f0e) : n == 3 ? hex(0x1d5a2a) : hex(0x6e1a2a);
        gradient(r, withAlpha(shade(band, 0.7f), a), withAlpha(band, a));
        rect({r.x, r.y, r.w, 2}, withAlpha(hex(0xe9b949, 0.8f), a));
        return true;
    }
    if (s == "menu_quest_row") {
        roundRect(r, 14, withAlpha(hex(0x1b2f4f, 0.95f), a));
        // A white sheen of 4 percent over the upper half of the row.
        roundRect({r.x + 2, r.y + r.h * 0.5f, r.w - 4, r.h * 0.5f - 2}, 12, withAlpha({1, 1, 1, 0.04f}, a));
        return true;
    }
    if (s == "menu_quest_bar" || s == "menu_quest_bar_gold") {
        const float f = clamp01(img.fillAmount);
        // A full bar turns from blue to green; the gold bar keeps its colour at any amount.
        const bool full = f >= 1.0f;
        roundRect(r, r.h * 0.5f, withAlpha(hex(0x0a1424), a));
        if (f > 0) {
            // The fill is never narrower than it is high, so its round ends keep their shape. In a
            // bar of 200 by 20, an amount of 0.01 would be 1.96 wide and is drawn 16 wide; from
            // about 0.08 the true width takes over.
            const Rect in{r.x + 2, r.y + 2, std::max(r.h - 4, (r.w - 4) * f), r.h - 4};
            const bool gold = s == "menu_quest_bar_gold";
            const Color lo = gold ? hex(0xc98a06) : full ? hex(0x1f9d47) : hex(0x1e6fd0);
            const Color hi = gold ? hex(0xffe17a) : full ? hex(0x8bf08f) : hex(0x5cc4ff);
            roundRect(in, in.h * 0.5f, withAlpha(lo, a));
            roundRect({in.x + 2, in.y + in.h * 0.5f, in.w - 4, in.h * 0.4f}, in.h * 0.2f,
                      withAlpha(hi, 0.7f * a));
        }
        return true;
    }
    if (s == "menu_quest_claim") {
        // Green while it can be claimed, dark grey while the quest is in progress.
        Color c = usable ? hex(0x23a455) : hex(0x3a4658);
        Rect rr = r;
        // The comma puts both assignments under the one if: when pressed, the face darkens and
        // shrinks together.
        if (pressed) c = shade(c, 0.75f), rr = {r.x + 2, r.y - 2, r.w - 4, r.h - 2};
        const float rad = std::min(rr.w, rr.h) * 0.32f;
        roundRect({rr.x, rr.y - 4, rr.w, rr.h}, rad, withAlpha(shade(c, 0.55f), a));
        roundRect(rr, rad, withAlpha(c, a));
        roundRect({rr.x + 4, rr.y + rr.h * 0.52f, rr.w - 8, rr.h * 0.42f}, rad * 0.8f, {1, 1, 1, 0.14f * a});
        text("CLAIM", rr, 20, "center", usable ? white : Color{0.75f, 0.78f, 0.84f, a}, 1);
        return true;
    }
    if (s == "menu_quest_claimed") {
        // A green disc with a tick, "DONE" beside it: bright, though its button is done with.
        const float lit = img.color.a;
        // lit is the image's own alpha without alphaMul, so dimming passed in by the caller does
        // not reach the disc, the tick or the word.
        const Color ink{1, 1, 1, lit};
        // A fraction of the row's height but at most 20, so a tall rectangle does not blow up the
        // disc.
        const float rad = std::min(r.h * 0.38f, 20.0f);
        const Vec2 c{r.x + rad + 8, r.center().y};
        circle(c, rad + 2, withAlpha(hex(0x0f5226), lit));
        circle(c, rad, withAlpha(hex(0x3fbf5a), lit));
        line({c.x - rad * 0.45f, c.y}, {c.x - rad * 0.1f, c.y - rad * 0.4f}, rad * 0.22f, ink);
        line({c.x - rad * 0.1f, c.y - rad * 0.4f}, {c.x + rad * 0.5f, c.y + rad * 0.42f}, rad * 0.22f, ink);
        // The word is centred in what remains to the right of the disc, starting 4 units past its
        // edge.
        text("DONE", {c.x + rad + 4, r.y, r.x + r.w - (c.x + rad + 4), r.h}, 18, "center",
             withAlpha(hex(0x8bf08f), lit), 1);
        return true;
    }
    if (s == "menu_quest_tab") {
        Color c = pressed ? hex(0x1d4fa8) : hex(0x22406b);
        roundRect({r.x, r.y - 4, r.w, r.h}, 16, withAlpha(shade(c, 0.5f), a));
        roundRect(r, 16, withAlpha(c, a));
        return true;
    }
    if (s == "menu_quest_tab_mark") {
        roundRect(r, r.h * 0.5f, withAlpha(hex(0xffd54a), a));
        return true;
    }
    if (s == "menu_quest_badge" || s == "menu_quest_spin_badge") {
        const Vec2 c = r.center();
        const float rad = std::min(r.w, r.h) * 0.5f;
        circle(c, rad, withAlpha(hex(0xffffff), a));
        // The coloured disc is smaller than the white one beneath it, which leaves a white ring;
        // the two badges differ only in this colour.
        circle(c, rad * 0.84f, withAlpha(s == "menu_quest_badge" ? hex(0xe53935) : hex(0x7b3fe4), a));
        return true;
    }
    if (s == "menu_quest_spin") {
        // A small fortune wheel: coloured sectors, a hub and the pointer on top.
        const Vec2 c = r.center();
        const float rad = std::min(r.w, r.h) * 0.5f;
        const Color sectors[] = {hex(0xe53935), hex(0xffc93c), hex(0x2d6cdf), hex(0x23a455)};
        circle(c, rad, withAlpha(hex(0xe9b949), a));
        // Eight sectors of 45 degrees. The four colours go round twice, so opposite sectors match
        // and neighbours differ.
        for (int i = 0; i < 8; ++i) {
            const float a0 = 2 * kPi * i / 8, a1 = 2 * kPi * (i + 1) / 8;
            const float rr = rad * 0.86f;
            // Each sector is cut into four slivers of 11.25 degrees; a single triangle would give
            // the wheel straight sides.
            for (int k = 0; k < 4; ++k) {
                const float b0 = a0 + (a1 - a0) * k / 4, b1 = a0 + (a1 - a0) * (k + 1) / 4;
                tri(c, {c.x + std::cos(b0) * rr, c.y + std::sin(b0) * rr},
                    {c.x + std::cos(b1) * rr, c.y + std::sin(b1) * rr}, withAlpha(sectors[i % 4], a));
            }
        }
        circle(c, rad * 0.2f, white);
        // The pointer hangs from just above the rim, its tip at 0.7 of the radius, and is drawn
        // last so that it lies over the sectors.
        tri({c.x - rad * 0.18f, c.y + rad * 1.02f}, {c.x + rad * 0.18f, c.y + rad * 1.02f},
            {c.x, c.y + rad * 0.7f}, white);
        return true;
    }
    if (s == "menu_quest_close") {
        const Vec2 c = r.center();
        const float rad = std::min(r.w, r.h) * 0.5f;
        const Color face = pressed ? hex(0x8f2a20) : hex(0xc23a2b);
        circle({c.x, c.y - 3}, rad, {0, 0, 0, 0.3f * a});
        circle(c, rad, withAlpha(hex(0xffffff), a));
        circle(c, rad * 0.86f, withAlpha(face, a));
        const float k = rad * 0.36f;
        line({c.x - k, c.y - k}, {c.x + k, c.y + k}, rad * 0.18f, white);
        line({c.x - k, c.y + k}, {c.x + k, c.y - k}, rad * 0.18f, white);
        return true;
    }
    if (s == "menu_quest_icon") {
        // A clipboard with ticked lines.
        const float u = std::min(r.w, r.h);
        const Rect board{r.center().x - u * 0.36f, r.y + u * 0.04f, u * 0.72f, u * 0.88f};
        roundRect(board, u * 0.08f, withAlpha(hex(0xf2f5fa), a));
        // The clip straddles the board's upper edge, from 0.08 u below it to 0.06 u above.
        roundRect({board.x + board.w * 0.3f, board.y + board.h - u * 0.08f, board.w * 0.4f, u * 0.14f},
                  u * 0.04f, withAlpha(hex(0xe9b949), a));
        for (int i = 0; i < 3; ++i) {
            // The three lines sit at 0.7, 0.46 and 0.22 of the board's height, from the top down.
            const float y = board.y + board.h * (0.7f - 0.24f * i);
            line({board.x + board.w * 0.14f, y}, {board.x + board.w * 0.24f, y - u * 0.05f}, u * 0.05f,
                 withAlpha(hex(0x23a455), a));
            line({board.x + board.w * 0.24f, y - u * 0.05f}, {board.x + board.w * 0.36f, y + u * 0.06f},
                 u * 0.05f, withAlpha(hex(0x23a455), a));
            rect({board.x + board.w * 0.45f, y - u * 0.02f, board.w * 0.42f, u * 0.05f},
                 withAlpha(hex(0x50607c), a));
        }
        return true;
    }
    if (starts(s, "menu_quest_scroll_") || starts(s, "menu_quest_page_")) {
        // Any name that does not end in "_up" points down.
        const bool up = s.size() > 3 && s.compare(s.size() - 3, 3, "_up") == 0;
        const bool page = starts(s, "menu_quest_page_");
        Color c = pressed ? hex(0x1d4fa8) : hex(0x2d6cdf);
        if (!usable) c = greyed(c);
        const Vec2 m = r.center();
        const float rad = std::min(r.w, r.h) * 0.5f;
        circle({m.x, m.y - 3}, rad, {0, 0, 0, 0.3f * a});
        circle(m, rad, withAlpha(c, a));
        const float u = rad * 0.42f, dir = up ? 1.0f : -1.0f;
        const int arrows = page ? 2 : 1;
        for (int k = 0; k < arrows; ++k) {
            // A page arrow has two chevrons, moved 0.32 u forwards and backwards from the place of
            // the single one. With u = 10 and pointing up, the tips lie 10.2 and 3.8 above the
            // middle in place of 7.
            const float off = page ? (k == 0 ? 0.32f : -0.32f) * u * dir : 0;
            const float tip = m.y + dir * u * 0.7f + off, base = m.y - dir * u * 0.5f + off;
            line({m.x - u, base}, {m.x, tip}, rad * 0.16f, white);
            line({m.x, tip}, {m.x + u, base}, rad * 0.16f, white);
        }
        return true;
    }
    if (rankBadge) {
        // A shield-like medal with the rank's number; the higher ranks gain stars.
        const int n = std::atoi(s.c_str() + 10);
        // The rank was read from the tenth character on, the length of "menu_rank_". A tail that
        // is no number reads as 0 and gives a bronze badge marked 0, without stars.
        const Metal m = metalOf(n);
        const Vec2 c = r.center();
        const float rad = std::min(r.w, r.h) * 0.5f;
        // Ribbon tails.
        tri({c.x - rad * 0.55f, c.y - rad * 0.2f}, {c.x - rad * 0.15f, c.y - rad * 0.3f},
            {c.x - rad * 0.6f, c.y - rad}, withAlpha(hex(0x1e6fd0), a));
        tri({c.x + rad * 0.55f, c.y - rad * 0.2f}, {c.x + rad * 0.15f, c.y - rad * 0.3f},
            {c.x + rad * 0.6f, c.y - rad}, withAlpha(hex(0x1e6fd0), a));
        // The medal: a twelve-point rosette, its rim and face.
        Vec2 pts[24];
        for (int i = 0; i < 24; ++i) {
            // 24 corners 15 degrees apart, the first straight up. Outer and inner radius
            // alternate, which makes the twelve points.
            const float ang = kPi * 0.5f + kPi * i / 12.0f;
            const float rr = rad * (i % 2 == 0 ? 0.92f : 0.8f);
            pts[i] = {c.x + std::cos(ang) * rr, c.y + rad * 0.08f + std::sin(ang) * rr};
        }
        // The same centre the corners were built around, 0.08 of the radius above the middle of r.
        // If one is moved, the other has to follow, or the fan becomes lopsided.
        const Vec2 mc{c.x, c.y + rad * 0.08f};
        for (int i = 0; i < 24; ++i)
            tri(mc, pts[i], pts[(i + 1) % 24], withAlpha(m.rim, a));
        circle(mc, rad * 0.7f, withAlpha(m.face, a), 36);
        // The highlight sits up and to the left and stays within the face. The darker plate drawn
        // next covers most of it, so only a crescent of light remains beside the number.
        circle({mc.x - rad * 0.12f, mc.y + rad * 0.16f}, rad * 0.42f, withAlpha(m.light, 0.35f * a), 28);
        circle(mc, rad * 0.52f, withAlpha(shade(m.face, 0.8f), a), 36);
        const std::string number = std::to_string(n);
        text(number, {mc.x - rad * 0.6f, mc.y - rad * 0.4f, rad * 1.2f, rad * 0.8f}, rad * 0.62f, "center",
             white, 1);
        const int stars = n >= 9 ? 3 : n >= 6 ? 2 : n >= 3 ? 1 : 0;
        for (int k = 0; k < stars; ++k) {
            // Centres the row of stars over the medal: two stand 0.17 of the radius to either
            // side, three at -0.34, 0 and 0.34.
            const float x = mc.x + (static_cast<float>(k) - (stars - 1) * 0.5f) * rad * 0.34f;
            menuStar({x, mc.y + rad * 0.98f}, rad * 0.16f, withAlpha(hex(0xffe68a), a));
        }
        return true;
    }
    if (s == "menu_coin_burst") {
        // Coins thrown out from the middle and fading, while the burst's clip plays.
        const Animation* anim = o.getComponent<Animation>();
        // Nothing is drawn while the clip is not playing, yet the name counts as handled;
        // returning false would send it on to the plain tint in drawMenuSprite.
        if (!anim || !anim->isPlaying()) return true;
        // The burst takes one second of the clip's time; after that t stays at 1, where the coins
        // have faded out completely.
        const float t = clamp01(anim->time() / 1.0f);
        const Vec2 c = r.center();
        const float reach = std::min(r.w, r.h) * 0.5f;
        for (int i = 0; i < 14; ++i) {
            // Even spacing with a nudge of 0, 0.37 or 0.74 of a step, so the coins do not form a
            // regular ring. It depends on i alone, so each coin keeps its direction from frame to
            // frame.
            const float ang = 2 * kPi * (static_cast<float>(i) + 0.37f * static_cast<float>(i % 3)) / 14.0f;
            // (i * 5) % 7 scatters the reach between 0.65 and 1 without random numbers.
            const float speed = 0.65f + 0.35f * static_cast<float>((i * 5) % 7) / 6.0f;
            // Fast at first, then slowing: at t = 0.5 a coin has covered 0.75 of its way.
            const float d = reach * speed * (1 - (1 - t) * (1 - t));
            // The fall grows with the square of time, from 0.0875 of the reach at half time to
            // 0.35 at the end.
            const float drop = reach * 0.35f * t * t;
            const Vec2 p{c.x + std::cos(ang) * d, c.y + std::sin(ang) * d - drop};
            // Coins shrink to 0.7 of their size and fade late: at t = 0.5 they still have 0.75 of
            // their alpha.
            coin(p, 12.0f * (1 - 0.3f * t), a * (1 - t * t));
        }
        return true;
    }
    // An unknown quest picture: a plain tint, so a misspelt name is seen.
    rect(r, withAlpha(img.color, alphaMul));
    return true;
}

} // namespace lp::window
