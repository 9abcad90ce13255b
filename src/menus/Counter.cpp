/*
 * Runs two saved waits down to zero, during play and across the time the game is closed. Awake
 * loads both and caps them. If FOUCUS_SSS shows that the last run ended through OnApplicationQuit,
 * the first Update takes off the time since EXIT_TIME and starts the countdowns; otherwise Awake
 * starts them itself. The countdown routines work on the saved values alone, so a method that sets
 * a wait has to write it to PlayerPrefs for it to count.
 */
#include "menus/Counter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

// Awake and the first-frame correction set these. The countdowns lower the saved values and not
// these, so they do not show the time left later in the run.
float Counter::timeLeft_Tap10X = 0;
float Counter::FreeCoin_Time = 0;

namespace {

constexpr const char* kLongRoutine = "FreeCoin_Countdown";
constexpr const char* kShortRoutine = "FreeCoin_Countdown_5min";

constexpr long long kTicksPerSecond = 10'000'000;
constexpr long long kUnixEpochTicks = 621'355'968'000'000'000LL; // 1970-01-01 in ticks
// The top two bits hold the kind of time. The largest tick count, about 3.16e18, is below 2^62
// (about 4.61e18), so a valid time never reaches them.
constexpr uint64_t kKindMask = 0xC000'0000'0000'0000ULL;
constexpr uint64_t kLocalKind = 0x8000'0000'0000'0000ULL;
constexpr uint64_t kUtcKind = 0x4000'0000'0000'0000ULL;
constexpr long long kMaxTicks = 3'155'378'975'999'999'999LL; // 9999-12-31 23:59:59.9999999


} // namespace

void Counter::Awake() {
    if (PlayerPrefs::GetInt(Keys::One_Time_SET) == 0) {
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, 0);
        PlayerPrefs::SetInt(Keys::FOUCUS_SSS, 0);
        PlayerPrefs::SetInt(Keys::One_Time_SET, 1);
    }
    // A wait longer than its full length (a damaged store) counts as the full length.
    timeLeft_Tap10X = std::min(PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME), kLongWait);
    FreeCoin_Time = std::min(PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME_2), kShortWait);
    // The cap is written back as well, because the countdown reads the saved value and not the
    // static one.
    if (PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME) > kLongWait)
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, kLongWait);
    if (PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME_2) > kShortWait)
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME_2, kShortWait);
    if (PlayerPrefs::GetInt(Keys::FOUCUS_SSS) != 0) return; // the first frame takes the time away off
    if (timeLeft_Tap10X > 0)
        startCountdown(true);
    else
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, 0);
    if (FreeCoin_Time > 0)
        startCountdown(false);
    else
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME_2, 0);
}

void Counter::Update() {
    if (PlayerPrefs::GetInt(Keys::FOUCUS_SSS) != 1) return;
    // Cleared first, so the time away comes off once per run. With 600 seconds away, a long wait
    // of 1800 becomes 1200 and a short wait of 300 becomes 0.
    PlayerPrefs::SetInt(Keys::FOUCUS_SSS, 0);
    CurrentDate = lp::Device::now();
    double away = 0;
    long long closed = 0;
    const std::string stored = PlayerPrefs::GetString(Keys::EXIT_TIME);
    if (decodeExitTime(stored, closed)) {
        away = static_cast<double>(CurrentDate.unixSeconds - closed);
        if (away < 0)
            lp::log::info("Counter: the clock stands " + std::to_string(static_cast<long long>(-away)) +
                          " s before the time the game was closed; the free-reward waits stay as they were");
    } else {
        lp::log::warn("Counter: the closing time \"" + stored +
                      "\" cannot be read; no time away is taken off the free-reward waits");
    }
    lp::log::info("Sec Diff : " + std::to_string(static_cast<long long>(away)));
    lp::log::info("Min Diff : " + std::to_string(static_cast<long long>(away / 60)));

    timeLeft_Tap10X = afterTimeAway(timeLeft_Tap10X, away, kLongWait);
    if (timeLeft_Tap10X > 0)
        FreeCoin_Wait_Enable();
    else
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, 0);
    FreeCoin_Time = afterTimeAway(FreeCoin_Time, away, kShortWait);
    if (FreeCoin_Time > 0)
        FreeCoin_Wait_Enable_5min();
    else
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME_2, 0);
}

void Counter::OnApplicationQuit() {
    // With the flag still set, no Update has yet taken the last time away off. The older closing
    // time is then kept, so that the whole stretch since it counts on the next start.
    if (PlayerPrefs::GetInt(Keys::FOUCUS_SSS) == 0)
        PlayerPrefs::SetString(Keys::EXIT_TIME, encodeExitTime(lp::Device::now().unixSeconds));
    PlayerPrefs::SetInt(Keys::FOUCUS_SSS, 1);
}

void Counter::FreeCoin_Disable() {
    // The routine waits a second before its first read, so the value saved on the next line is the
    // one it counts down from.
    startCountdown(true);
    PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, kLongWait);
}

void Counter::FreeCoin_Disable_5_Min() {
    startCountdown(false);
    PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME_2, kShortWait);
}

void Counter::FreeCoin_Wait_Enable() {
    // timeLeft_Tap10X does not follow the countdown, so a call later in the run sets the wait back
    // to the value held there.
    startCountdown(true);
    PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, timeLeft_Tap10X);
}

void Counter::FreeCoin_Wait_Enable_5min() {
    startCountdown(false);
    PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME_2, FreeCoin_Time);
}

void Counter::startCountdown(bool longWait) {
    // One countdown per wait: a new one replaces the one running.
    const char* name = longWait ? kLongRoutine : kShortRoutine;
    // Without the stop, two routines would each take 1 off per second and the wait would run at
    // double speed.
    StopCoroutine(name);
    StartCoroutine(name);
}

// One countdown: every second of game time the stored wait falls by 1, until it is 0. (Written
// out in each routine: a free coroutine here trips the fuzz build's compiler.)
lp::Routine Counter::longCountdown() {
    bool running = true;
    while (running) {
        co_await lp::WaitForSeconds(1);
        const float left = PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME);
        // Reads the store anew each second, so a wait set meanwhile is picked up. From 1 the value
        // goes to 0, and the routine ends one second later, when it reads that 0.
        running = left > 0;
        if (running) PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, std::max(0.0f, left - 1));
    }
}

lp::Routine Counter::shortCountdown() {
    bool running = true;
    while (running) {
        co_await lp::WaitForSeconds(1);
        const float left = PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME_2);
        running = left > 0;
        if (running) PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME_2, std::max(0.0f, left - 1));
    }
}

std::string Counter::encodeExitTime(long long unixSeconds) {
    // Clamped before the multiplication, which could overflow otherwise. The limits map to tick 0
    // and to the last whole second of the year 9999.
    const long long ticks = std::clamp<long long>(unixSeconds, -kUnixEpochTicks / kTicksPerSecond,
                                                  (kMaxTicks - kUnixEpochTicks) / kTicksPerSecond) *
                                kTicksPerSecond +
                            kUnixEpochTicks;
    // For unixSeconds 0 the ticks are 621355968000000000, and with the top bit set the text is
    // "-8602016068854775808".
    const uint64_t bits = static_cast<uint64_t>(ticks) | kLocalKind;
    return std::to_string(static_cast<int64_t>(bits));
}

bool Counter::decodeExitTime(const std::string& text, long long& unixSeconds) {
    // The longest 64-bit number, "-9223372036854775808", has 20 characters. unixSeconds is written
    // only on success.
    if (text.empty() || text.size() > 20) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    long long value = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (err != std::errc() || end != text.data() + text.size()) return false; // out of range
    const uint64_t bits = static_cast<uint64_t>(value);
    const uint64_t kind = bits & kKindMask;
    // Exactly one of the two kind bits must be set: "0" has neither and "-1" has both, so both
    // texts are refused.
    if (kind != kLocalKind && kind != kUtcKind) return false;
    const long long ticks = static_cast<long long>(bits & ~kKindMask);
    if (ticks > kMaxTicks) return false;
    unixSeconds = (ticks - kUnixEpochTicks) / kTicksPerSecond;
    return true;
}

float Counter::afterTimeAway(float left, double secondsAway, float full) {
    if (!std::isfinite(left) || left <= 0) return 0;
    // Fractions are dropped: 300 left and 12.9 seconds away give 288. The sum is done in double
    // because a float no longer holds every whole second above 16777216.
    double whole = std::isfinite(secondsAway) ? std::trunc(secondsAway) : 0;
    if (whole < 0) whole = 0;
    const double rest = static_cast<double>(std::min(left, full)) - whole;
    return rest > 0 ? static_cast<float>(rest) : 0.0f;
}

// ---- Scene binding ----

void Counter::bind() {
    lp::Registry::add<Counter>("Counter")
        .method("FreeCoin_Disable", &Counter::FreeCoin_Disable)
        .method("FreeCoin_Disable_5_Min", &Counter::FreeCoin_Disable_5_Min)
        .method("FreeCoin_Wait_Enable", &Counter::FreeCoin_Wait_Enable)
        .method("FreeCoin_Wait_Enable_5min", &Counter::FreeCoin_Wait_Enable_5min)
        .routine(kLongRoutine, &Counter::longCountdown)
        .routine(kShortRoutine, &Counter::shortCountdown);
}
