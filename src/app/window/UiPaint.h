#pragma once
// Small colour helpers shared by the pictures the interface draws from shapes (menus, route map,
// quests, rewards, wheel).
#include <algorithm>
#include <string>

#include "app/window/UiRenderer.h"

namespace lp::window::paint {

inline constexpr float kPi = 3.14159265358979f;

// 0xRRGGBB with an alpha.
inline Color hex(unsigned v, float a = 1) {
    return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
            static_cast<float>(v & 255) / 255.0f, a};
}
inline Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, c.a * a};
}
// Lighter (k > 1) or darker (k < 1), each channel at most 1.
inline Color shade(Color c, float k) {
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}
// Mostly grey: the look of something locked or spent.
inline Color greyed(Color c) {
    float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
    return {lerp(c.r, l, 0.75f), lerp(c.g, l, 0.75f), lerp(c.b, l, 0.75f), c.a};
}
inline bool starts(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}

} // namespace lp::window::paint
