// The daily rewards' pictures, drawn from shapes like the rest of the menus: the day cards of
// the seven-day board with their coin piles, today's glowing frame, the tick over a day taken,
// the coin burst of a claim, the gift on the board's opener and its notice badge.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/window/UiPaint.h"
#include "app/window/UiRenderer.h"
#include "platform/Media.h"

namespace lp::window {

namespace {

using namespace paint;

// The number at the end of a sprite name ("menu_reward_coins_4" → 4), else `fallback`.
int trailingNumber(const std::string& s, int fallback) {
    const size_t at = s.find_last_of('_');
    if (at == std::string::npos || at + 1 >= s.size()) return fallback;
    int n = 0;
    for (size_t i = at + 1; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return fallback;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

} // namespace

bool UiRenderer::drawRewardSprite(const GameObject& o, const Image& img, const Rect& r, float alphaMul) {
    const std::string& s = img.sprite;
    if (!starts(s, "menu_reward_")) return false;
    // The image's own alpha says how the day stands (a taken day opaque, the others faded), so
    // the card keeps a floor of visibility: a faded card is dimmer, never gone.
    const float a = alphaMul * img.color.a;

    if (s == "menu_reward_day") {
        const float rad = 16;
        const float k = 0.55f + 0.45f * img.color.a; // faded days sit back
        roundRect({r.x + 3, r.y - 6, r.w, r.h}, rad, {0, 0, 0, 0.35f * alphaMul});
        roundRect({r.x - 2, r.y - 2, r.w + 4, r.h + 4}, rad + 2, withAlpha(hex(0x3d6293), alphaMul * k));
        gradient({r.x, r.y, r.w, r.h}, withAlpha(hex(0x0f213b), alphaMul),
                 withAlpha(hex(0x24497a), alphaMul * k));
        // The band across the top that carries "DAY n".
        roundRect({r.x + 4, r.y + r.h - 40, r.w - 8, 36}, 12, withAlpha(hex(0x2d6cdf), alphaMul * k));
        roundRect({r.x + 8, r.y + 8, r.w - 16, 58}, 12, withAlpha(hex(0x0a1424, 0.8f), alphaMul));
        return true;
    }
    if (s == "menu_reward_today") {
        // Today's card: a gold frame with a soft glow around it, and a "TODAY" ribbon.
        auto frame = [&](Rect f, float t, Color c) {
            rect({f.x, f.y, f.w, t}, c);
            rect({f.x, f.y + f.h - t, f.w, t}, c);
            rect({f.x, f.y + t, t, f.h - 2 * t}, c);
            rect({f.x + f.w - t, f.y + t, t, f.h - 2 * t}, c);
        };
        for (int i = 1; i <= 4; ++i) {
            const float g = 3.0f * static_cast<float>(i);
            frame({r.x - g, r.y - g, r.w + 2 * g, r.h + 2 * g}, 3,
                  withAlpha(hex(0xffd54a), a * 0.32f / static_cast<float>(i)));
        }
        frame(r, 4, withAlpha(hex(0xffd54a), a));
        const Rect tag{r.center().x - 40, r.y - 13, 80, 26};
        roundRect({tag.x, tag.y - 2, tag.w, tag.h}, 13, {0, 0, 0, 0.35f * a});
        roundRect(tag, 13, withAlpha(hex(0xe9482b), a));
        text("TODAY", tag, 15, "center", {1, 1, 1, a}, 1);
        return true;
    }
    if (starts(s, "menu_reward_coins")) {
        // A pile that grows with the day: 1 to 7 coins stacked in rows.
        const int n = std::clamp(trailingNumber(s, 1), 1, 7);
        const float rad = std::min(r.w / 4.2f, r.h / 3.4f);
        const Vec2 c = r.center();
        static const float kLayout[7][2] = {{0, -0.2f},    {-0.9f, -0.55f}, {0.9f, -0.55f}, {0, 0.35f},
                                            {-1.6f, 0.1f}, {1.6f, 0.1f},    {0, 1.05f}};
        // Drawn back to front: the higher coins behind.
        int order[7] = {6, 4, 5, 3, 1, 2, 0};
        for (int idx : order) {
            if (idx >= n) continue;
            const Vec2 p{c.x + kLayout[idx][0] * rad, c.y + kLayout[idx][1] * rad - (n > 3 ? rad * 0.2f : 0)};
            coin(p, rad, a);
        }
        return true;
    }
    if (s == "menu_reward_tick") {
        // A day taken: the card darkened, a green seal with a white tick.
        roundRect(r, 16, {0.02f, 0.05f, 0.1f, 0.5f * a});
        const float rad = std::min(r.w, r.h) * 0.28f;
        const Vec2 c{r.center().x, r.center().y + 4};
        circle({c.x, c.y - 3}, rad, {0, 0, 0, 0.35f * a});
        circle(c, rad, withAlpha(hex(0x1f9d47), a));
        circle(c, rad * 0.86f, withAlpha(hex(0x3fbf5a), a));
        const float k = rad * 0.5f;
        const Color ink{1, 1, 1, a};
        line({c.x - k, c.y}, {c.x - k * 0.2f, c.y - k * 0.8f}, rad * 0.22f, ink);
        line({c.x - k * 0.2f, c.y - k * 0.8f}, {c.x + k * 1.1f, c.y + k * 0.9f}, rad * 0.22f, ink);
        return true;
    }
    if (s == "menu_reward_burst") {
        // Coins flying out of the claim. With a particle system on the object it shows while
        // that plays; without one, whenever the object is up (the reward effect scales it).
        const ParticleSystem* ps = o.getComponent<ParticleSystem>();
        if (ps && !ps->isPlaying()) return true;
        const Engine* e = Engine::current();
        const double now = e ? e->unscaledTime() : 0;
        const float phase = static_cast<float>(std::fmod(now * 0.9, 1.0));
        const Vec2 c = r.center();
        const float reach = std::min(r.w, r.h) * 0.5f;
        for (int i = 0; i < 14; ++i) {
            const float ang = 6.2831853f * static_cast<float>(i) / 14.0f + 0.35f * static_cast<float>(i % 3);
            const float dist =
                reach * (0.25f + 0.75f * phase) * (0.7f + 0.3f * static_cast<float>((i * 5) % 4) / 3.0f);
            const Vec2 p{c.x + std::cos(ang) * dist * 1.5f, c.y + std::sin(ang) * dist};
            const float fade = 1.0f - phase * 0.8f;
            coin(p, 9.0f + 4.0f * static_cast<float>(i % 3), a * fade);
        }
        // Sparkles.
        for (int i = 0; i < 8; ++i) {
            const float ang = 6.2831853f * (static_cast<float>(i) + 0.5f) / 8.0f;
            const float dist = reach * (0.4f + 0.6f * phase);
            circle({c.x + std::cos(ang) * dist * 1.3f, c.y + std::sin(ang) * dist * 0.9f}, 3,
                   {1, 0.95f, 0.7f, a * (1 - phase)});
        }
        return true;
    }
    if (s == "menu_reward_gift") {
        // A gift box with a ribbon and a bow.
        const float u = std::min(r.w, r.h);
        const Vec2 c = r.center();
        const Rect box{c.x - u * 0.4f, c.y - u * 0.42f, u * 0.8f, u * 0.55f};
        const Rect lid{c.x - u * 0.46f, c.y + u * 0.1f, u * 0.92f, u * 0.18f};
        roundRect(box, u * 0.06f, withAlpha(hex(0xe23b4a), a));
        roundRect(lid, u * 0.05f, withAlpha(hex(0xff5a64), a));
        rect({c.x - u * 0.07f, box.y, u * 0.14f, lid.y + lid.h - box.y}, withAlpha(hex(0xffd54a), a));
        circle({c.x - u * 0.13f, c.y + u * 0.36f}, u * 0.11f, withAlpha(hex(0xffd54a), a));
        circle({c.x + u * 0.13f, c.y + u * 0.36f}, u * 0.11f, withAlpha(hex(0xffd54a), a));
        circle({c.x, c.y + u * 0.31f}, u * 0.07f, withAlpha(hex(0xe8a50c), a));
        return true;
    }
    if (s == "menu_reward_badge") {
        // The notice on an opener: something is waiting.
        const float rad = std::min(r.w, r.h) * 0.5f;
        const Vec2 c = r.center();
        circle({c.x, c.y - 2}, rad, {0, 0, 0, 0.35f * a});
        circle(c, rad, withAlpha({1, 1, 1, 1}, a));
        circle(c, rad * 0.82f, withAlpha(hex(0xe9482b), a));
        text("!", {c.x - rad, c.y - rad, rad * 2, rad * 2}, rad * 1.3f, "center", {1, 1, 1, a}, 1);
        return true;
    }
    // An unknown reward picture: a plain tint, so a misspelt name is seen.
    rect(r, withAlpha(img.color, alphaMul));
    return true;
}

} // namespace lp::window
