// The fortune wheel's pictures, drawn from shapes like the rest of the menus: the wheel's face
// with its eight coloured sectors, studded rim and dividers (the prize figures are labels on the
// wheel, turned with it), the pointer at twelve o'clock, the hub, the free-spin badge and the
// burst of coins that flies out when a prize is paid.
//
// A sector whose angle is A (45, 90, ... 360) is centred A degrees counter-clockwise from twelve
// o'clock on the wheel at rest, which is where the wheel's turn of −(A + 1800) brings it under
// the pointer.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/window/UiPaint.h"
#include "app/window/UiRenderer.h"
#include "platform/Engine.h"
#include "platform/Media.h"

namespace lp::window {

namespace {

using namespace paint;

Vec2 polar(Vec2 c, float radius, float deg) {
    const float a = deg * kPi / 180;
    return {c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
}

// The sectors from the 45-degree one round to the 360 one (the richest prize the hottest colour).
const unsigned kSectorColours[8] = {0xe53935, 0xfb8c00, 0xfdd835, 0x43a047,
                                    0x00acc1, 0x1e88e5, 0x8e24aa, 0xd81b60};

// When each playing coin burst began (real seconds), so that it flies out from its start.
std::unordered_map<uint64_t, double>& burstStarts() {
    static std::unordered_map<uint64_t, double> starts;
    return starts;
}

} // namespace

bool UiRenderer::drawWheelSprite(const GameObject& o, const Image& img, const Rect& r, float alphaMul,
                                 bool pressed) {
    const std::string& s = img.sprite;
    if (!starts(s, "wheel_")) return false;
    const float a = alphaMul * img.color.a;
    const Vec2 c = r.center();
    const float rad = std::min(r.w, r.h) * 0.5f;

    if (s == "wheel_face") {
        // A drop shadow, the gold rim with its lamps, then the sectors and their dividers.
        circle({c.x + 6, c.y - 10}, rad, {0, 0, 0, 0.35f * a}, 64);
        circle(c, rad, withAlpha(hex(0xb8860b), a), 64);
        circle(c, rad * 0.965f, withAlpha(hex(0xffd54a), a), 64);
        const float face = rad * 0.9f;
        for (int k = 0; k < 8; ++k) {
            const float mid = 90 + 45 * static_cast<float>(k + 1);
            const Color col = withAlpha(hex(kSectorColours[k]), a);
            const Color light = withAlpha(shade(hex(kSectorColours[k]), 1.25f), a);
            const int seg = 8;
            for (int i = 0; i < seg; ++i) {
                const float a0 = mid - 22.5f + 45.0f * static_cast<float>(i) / seg;
                const float a1 = mid - 22.5f + 45.0f * static_cast<float>(i + 1) / seg;
                tri(c, polar(c, face, a0), polar(c, face, a1), col);
                // A lighter band near the rim gives the sector some depth.
                tri(polar(c, face * 0.78f, a0), polar(c, face, a0), polar(c, face, a1), light);
                tri(polar(c, face * 0.78f, a0), polar(c, face, a1), polar(c, face * 0.78f, a1), light);
            }
        }
        for (int k = 0; k < 8; ++k) {
            const float edge = 90 + 22.5f + 45 * static_cast<float>(k);
            line(c, polar(c, face, edge), std::max(2.0f, rad * 0.018f), withAlpha(hex(0xfff3c4), a));
        }
        for (int k = 0; k < 16; ++k) {
            const Vec2 p = polar(c, rad * 0.935f, 90 + 22.5f * static_cast<float>(k));
            const bool lit = k % 2 == 0;
            circle(p, rad * 0.028f, withAlpha(lit ? hex(0xfffde7) : hex(0xff8f00), a), 12);
        }
        return true;
    }
    if (s == "wheel_hub") {
        circle(c, rad, withAlpha(hex(0x8d6e0f), a), 40);
        circle(c, rad * 0.86f, withAlpha(hex(0xffd54a), a), 40);
        circle(c, rad * 0.62f, withAlpha(hex(0xe0a800), a), 40);
        coin(c, rad * 0.5f, a);
        return true;
    }
    if (s == "wheel_pointer") {
        // A red marker pointing down at the wheel, with a gold rim and a stud.
        const Vec2 tip{c.x, r.y};
        const float w = r.w * 0.5f;
        tri({tip.x, tip.y - 3}, {c.x - w - 3, r.y + r.h * 0.62f}, {c.x + w + 3, r.y + r.h * 0.62f},
            withAlpha(hex(0x8d6e0f), a));
        circle({c.x, r.y + r.h * 0.62f}, w + 3, withAlpha(hex(0x8d6e0f), a), 28);
        tri(tip, {c.x - w, r.y + r.h * 0.62f}, {c.x + w, r.y + r.h * 0.62f}, withAlpha(hex(0xe53935), a));
        circle({c.x, r.y + r.h * 0.62f}, w, withAlpha(hex(0xe53935), a), 28);
        circle({c.x, r.y + r.h * 0.62f}, w * 0.42f, withAlpha(hex(0xffd54a), a), 20);
        return true;
    }
    if (s == "wheel_badge") {
        // The free-spin notice: a red dot with a white rim.
        circle(c, rad, withAlpha(hex(0xffffff), a), 24);
        circle(c, rad * 0.82f, withAlpha(hex(0xe53935), a), 24);
        return true;
    }
    if (s == "wheel_button_icon") {
        // A little wheel for the opener button.
        circle(c, rad, withAlpha(hex(0xffd54a), a), 28);
        for (int k = 0; k < 8; ++k) {
            const float a0 = 90 + 22.5f + 45 * static_cast<float>(k);
            const Color col = withAlpha(hex(kSectorColours[k]), a);
            for (int i = 0; i < 3; ++i)
                tri(c, polar(c, rad * 0.85f, a0 + 15.0f * static_cast<float>(i)),
                    polar(c, rad * 0.85f, a0 + 15.0f * static_cast<float>(i + 1)), col);
        }
        circle(c, rad * 0.22f, withAlpha(hex(0xfff3c4), a), 16);
        (void)pressed;
        return true;
    }
    if (s == "wheel_coin_burst") {
        // Drawn only while the object's particle system plays: coins thrown out and falling.
        const ParticleSystem* ps = o.getComponent<ParticleSystem>();
        auto& started = burstStarts();
        if (!ps || !ps->isPlaying()) {
            started.erase(o.id());
            return true;
        }
        const double now = Time::unscaledTime();
        const double t0 = started.try_emplace(o.id(), now).first->second;
        const float t = static_cast<float>(now - t0);
        const float life = std::max(0.3f, ps->duration);
        const float k = std::clamp(t / life, 0.0f, 1.0f);
        for (int i = 0; i < 18; ++i) {
            const float dir = 90 + (static_cast<float>(i) - 8.5f) * 11.0f + static_cast<float>((i * 37) % 9);
            const float speed = rad * (1.6f + 0.9f * static_cast<float>((i * 53) % 7) / 6.0f);
            Vec2 p = polar(c, speed * k, dir);
            p.y -= rad * 2.2f * k * k; // falling back
            const float size = rad * (0.06f + 0.02f * static_cast<float>(i % 3));
            coin(p, size, a * (1 - k * k));
        }
        return true;
    }
    // An unknown wheel picture: a plain tint, so a misspelt name is seen and not hidden.
    rect(r, withAlpha(img.color, alphaMul));
    return true;
}

} // namespace lp::window
