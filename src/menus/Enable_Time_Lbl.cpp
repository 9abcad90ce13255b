/*
 * Copies one of two stored waits into secTimer each frame and writes it on the object's own label;
 * it only reads the waits and never counts them down.
 */
#include "menus/Enable_Time_Lbl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/Keys.h"

void Enable_Time_Lbl::Update() {
    const std::string& name = gameObject().name();
    // Under a different name secTimer keeps the value it has, for instance one set in the scene.
    if (name == "Spin_TIMER_TXT")
        secTimer = lp::PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME);
    else if (name == "FreeCoin_TIMER_TXT")
        secTimer = lp::PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME_2);
    const float t = std::isfinite(secTimer) ? secTimer : 0;
    minutes = std::floor(t / 60);
    seconds = std::fmod(t, 60.0f);
    if (auto* label = gameObject().getComponent<lp::Label>()) {
        const std::string time = format(t);
        label->text = time.empty() ? "" : caption + time;
    }
}

std::string Enable_Time_Lbl::format(float t) {
    if (!(t > 0) || !std::isfinite(t)) return "";
    t = std::min(t, 1e7f); // a damaged store's wait: shown as long, never as nonsense
    // 125.7 gives 2 and 5, so "02:05"; 0.4 still gives "00:00", not an empty text. The cap of 1e7
    // gives "166666:40", well within the buffer.
    const long long m = static_cast<long long>(std::floor(t / 60));
    const int s = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02d", m, s);
    return buf;
}

// ---- Scene binding ----

void Enable_Time_Lbl::bind() {
    lp::Registry::add<Enable_Time_Lbl>("Enable_Time_Lbl")
        .field("minutes", &Enable_Time_Lbl::minutes)
        .field("seconds", &Enable_Time_Lbl::seconds)
        .field("secTimer", &Enable_Time_Lbl::secTimer)
        .field("caption", &Enable_Time_Lbl::caption);
}
