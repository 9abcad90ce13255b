/*
 * Holds the device and advert state of the whole process in two function-local statics, which the
 * methods of Device and Ads read and change. Accepted addresses and shared texts are recorded
 * first and then handed to a handler if the front end installed one, while a quit request waits as
 * a flag for the frame-end hook or a poll. The time comes from a fixed value, a stepped clock or
 * the system clock, in that order. State outlives any one engine, so separate runs need
 * Device::resetRecord and Ads::reset between them.
 */
#include "platform/Services.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <optional>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"

namespace lp {

// ---------------------------------------------------------------- device

namespace {
constexpr const char* kDefaultPackage = "com.locopilot.game";
constexpr const char* kDefaultCompany = "Loco Pilot Games";

// At most one of fixedTime and clockStart is set, because setFixedTime and startClockAt each clear
// the other's value.
struct DeviceState {
    bool keepAwake = false;
    bool quit = false;
    std::optional<LocalDateTime> fixedTime;
    // The stepped clock: its start, in seconds since 1970, and the time it has moved since.
    std::optional<long long> clockStart;
    // Fractions are kept so that short frames add up: after three steps of 0.25 the clock still
    // shows its starting second, and after the fourth it shows the next.
    double clockElapsed = 0;
    std::string package = kDefaultPackage;
    std::string company = kDefaultCompany;
    std::vector<std::string> urls, shares;
    std::function<void(const std::string&)> opener, sharer;
};
DeviceState& device() {
    static DeviceState d;
    return d;
}

bool isHex(char c) {
    // The cast matters: isxdigit is undefined for a negative char, which a byte above 127 can be.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool isAlnum(char c) {
    // Plain ASCII ranges keep the answer independent of the locale, so accented letters and other
    // non-ASCII bytes are not accepted.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Checks the host one dot-separated label at a time: 1 to 63 letters, digits or hyphens, with no
// hyphen at either end. `why` is written only on refusal.
bool validHost(const std::string& host, std::string& why) {
    if (host.empty()) {
        why = "no host";
        return false;
    }
    size_t start = 0;
    // The <= is needed for a trailing dot. With "a.b." the start reaches host.size(), and one more
    // round finds the empty label and refuses it.
    while (start <= host.size()) {
        size_t dot = host.find('.', start);
        std::string label = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (label.empty() || label.size() > 63) {
            why = "bad host name '" + host + "'";
            return false;
        }
        for (char c : label)
            if (!isAlnum(c) && c != '-') {
                why = "bad host name '" + host + "'";
                return false;
            }
        if (label.front() == '-' || label.back() == '-') {
            why = "bad host name '" + host + "'";
            return false;
        }
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return true;
}
} // namespace

void Device::setKeepScreenAwake(bool on) {
    device().keepAwake = on;
}
bool Device::keepScreenAwake() {
    return device().keepAwake;
}

void Device::quit() {
    device().quit = true;
}
bool Device::quitRequested() {
    return device().quit;
}

void Device::attach(Engine& engine) {
    Engine* e = &engine;
    engine.addFrameEndHook([e] {
        if (!device().quit) return;
        // The flag is cleared before the engine is told, so one request causes one quit. After
        // that, Device::quitRequested() is false again and the engine's own flag carries the news.
        device().quit = false;
        e->quit();
    });
}

bool Device::isAcceptableURL(const std::string& url, std::string* whyOut) {
    std::string why;
    auto refuse = [&](std::string w) {
        if (whyOut) *whyOut = std::move(w);
        return false;
    };
    if (url.empty()) return refuse("empty address");
    if (url.size() > 2048) return refuse("address longer than 2048 characters");
    static const std::string scheme = "https://";
    // This length check must come before the loop, which indexes the address up to the scheme's
    // length.
    if (url.size() < scheme.size()) return refuse("not an https address");
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return refuse("not an https address");
    // The host part ends at the first '/', '?' or '#'. With "host:8443/a" after the scheme, end is
    // 17 and the authority is "host:8443".
    size_t end = url.find_first_of("/?#", scheme.size());
    std::string authority =
        url.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size());
    std::string host = authority;
    // Splitting at the last colon leaves any earlier colon in the host, where validHost refuses
    // it. A user name before '@' fails too, either as a bad host or as a bad port.
    if (size_t colon = authority.rfind(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        std::string port = authority.substr(colon + 1);
        bool digits = !port.empty() && port.size() <= 5;
        for (char c : port)
            digits = digits && c >= '0' && c <= '9';
        // stoi runs only on one to five digits, so it can neither throw nor overflow. Ports 0 and
        // 65536 are refused.
        if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535)
            return refuse("bad port '" + port + "'");
    }
    if (!validHost(host, why)) return refuse(why);
    if (end == std::string::npos) return true;
    // Path, query and fragment: the characters an address of ours needs, nothing a shell
    // or a command line would treat specially.
    static const std::string allowed = "-._~/?#%=&+,:@";
    for (size_t i = end; i < url.size(); ++i) {
        char c = url[i];
        if (isAlnum(c)) continue;
        if (allowed.find(c) == std::string::npos) {
            unsigned char u = static_cast<unsigned char>(c);
            // Control and non-ASCII bytes are shown by number, a tab as "byte 9", so the message
            // stays printable.
            std::string shown =
                (u < 0x20 || u >= 0x7f) ? "byte " + std::to_string(u) : std::string("'") + c + "'";
            return refuse("character " + shown + " is not allowed in an address");
        }
        // The length test comes first so that the two lookups stay inside the text; an address
        // ending in "%4" is refused by it.
        if (c == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])))
            return refuse("'%' must be followed by two hex digits");
    }
    return true;
}

bool Device::openURL(const std::string& url) {
    std::string why;
    if (!isAcceptableURL(url, &why)) {
        log::warn("openURL refused (" + why + ")");
        return false;
    }
    auto& d = device();
    // Only accepted addresses reach the record, and they are there before the opener runs.
    d.urls.push_back(url);
    if (d.opener) d.opener(url);
    return true;
}

void Device::shareText(const std::string& text) {
    auto& d = device();
    d.shares.push_back(text);
    if (d.sharer) d.sharer(text);
}

LocalDateTime Device::localTime(long long unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalDateTime out;
    // The C library counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12.
    // Its weekday already starts at 0 for Sunday.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.weekday = tm.tm_wday;
    out.unixSeconds = unixSeconds;
    return out;
}

LocalDateTime Device::now() {
    auto& d = device();
    if (d.fixedTime) return *d.fixedTime;
    // Whole seconds only: 2.75 elapsed seconds give the start plus 2.
    if (d.clockStart) return localTime(*d.clockStart + static_cast<long long>(std::floor(d.clockElapsed)));
    return localTime(static_cast<long long>(std::time(nullptr)));
}

void Device::setFixedTime(const LocalDateTime* t) {
    auto& d = device();
    if (t)
        d.fixedTime = *t;
    else
        d.fixedTime.reset();
    d.clockStart.reset();
    d.clockElapsed = 0;
}

void Device::startClockAt(const LocalDateTime& start) {
    auto& d = device();
    d.fixedTime.reset();
    // Only unixSeconds is taken from `start`; now() works the other fields out again. A
    // hand-filled value that leaves it at 0 would start the clock in 1970.
    d.clockStart = start.unixSeconds;
    d.clockElapsed = 0;
}

void Device::advanceClock(double seconds) {
    auto& d = device();
    // Does nothing unless startClockAt was called. Negative, NaN and infinite steps are dropped,
    // so the stepped clock never runs backwards.
    if (d.clockStart && seconds > 0 && std::isfinite(seconds)) d.clockElapsed += seconds;
}

bool Device::parseLocalTime(const std::string& text, LocalDateTime& out, std::string* why) {
    auto fail = [&](const std::string& msg) {
        if (why) *why = msg;
        return false;
    };
    // YYYY-MM-DDTHH:MM:SS, digits where the pattern has them.
    static const char kPattern[] = "dddd-dd-ddTdd:dd:dd";
    // sizeof counts the closing zero byte, hence the minus one: the text must be exactly 19
    // characters.
    if (text.size() != sizeof(kPattern) - 1) return fail("expected a local time like 2026-12-24T09:30:00");
    for (size_t i = 0; i < text.size(); ++i) {
        const char p = kPattern[i];
        const bool ok = p == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == p;
        if (!ok) return fail("expected a local time like 2026-12-24T09:30:00");
    }
    // The pattern loop has already proved that these positions hold digits, so stoi cannot fail,
    // and no number can be negative.
    auto num = [&](size_t at, size_t len) { return std::stoi(text.substr(at, len)); };
    const int year = num(0, 4), month = num(5, 2), day = num(8, 2);
    const int hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // By this rule 2000 and 2028 are leap years and 2100 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1970 || month < 1 || month > 12) return fail("no such date");
    const int monthDays = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day < 1 || day > monthDays) return fail("no such date");
    if (hour > 23 || minute > 59 || second > 59) return fail("no such time of day");
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1; // the zone's own rule for that day
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return fail("the time cannot be shown in this time zone");
    // Going back through localTime fills in the weekday and the seconds. `out` is written only
    // here, so a failed parse leaves it as it was.
    out = localTime(static_cast<long long>(t));
    return true;
}

std::string Device::packageIdentifier() {
    return device().package;
}
std::string Device::companyName() {
    return device().company;
}
void Device::setIdentity(const std::string& packageId, const std::string& company) {
    device().package = packageId;
    device().company = company;
}

void Device::setURLOpener(std::function<void(const std::string&)> opener) {
    device().opener = std::move(opener);
}
void Device::setShareHandler(std::function<void(const std::string&)> handler) {
    device().sharer = std::move(handler);
}

const std::vector<std::string>& Device::openedURLs() {
    return device().urls;
}
const std::vector<std::string>& Device::sharedTexts() {
    return device().shares;
}

// The URL opener and the share handler are not touched; a front end or test that installed them
// must remove them itself.
void Device::resetRecord() {
    auto& d = device();
    d.urls.clear();
    d.shares.clear();
    d.quit = false;
    d.keepAwake = false;
    d.fixedTime.reset();
    d.clockStart.reset();
    d.clockElapsed = 0;
    d.package = kDefaultPackage;
    d.company = kDefaultCompany;
}

// ---------------------------------------------------------------- adverts

namespace {
struct AdState {
    bool interstitialReady = false;
    int interstitials = 0;
    int rewarded = 0;
    int completed = 0;
    Ads::RewardOutcome outcome = Ads::RewardOutcome::Completes;
};
AdState& ads() {
    static AdState a;
    return a;
}
} // namespace

bool Ads::isInterstitialReady() {
    return ads().interstitialReady;
}

void Ads::showInterstitial() {
    auto& a = ads();
    // Without an earlier request, the first call only prepares an advert and counts nothing, so
    // two calls in a row give a count of 1.
    if (!a.interstitialReady) {
        a.interstitialReady = true; // prepared for next time
        return;
    }
    ++a.interstitials;
    log::info("Ads: interstitial shown");
    // The advert closed; the next one is prepared at once.
    a.interstitialReady = true;
}

void Ads::requestInterstitial() {
    ads().interstitialReady = true;
}
bool Ads::isRewardedVideoReady() {
    return true;
}

void Ads::showRewardedVideo() {
    auto& a = ads();
    ++a.rewarded;
    // A new video has not been watched yet: a completion still standing from an earlier one
    // must not count for it.
    if (PlayerPrefs::GetFloat(kVideoCompleteKey) != 0) PlayerPrefs::SetFloat(kVideoCompleteKey, 0.0f);
    if (a.outcome != RewardOutcome::Completes) {
        log::info("Ads: rewarded video closed before its end");
        return;
    }
    // The counter and the stored 1 are both set before showRewardedVideo returns, so the caller
    // can read the result straight away. A video closed early raises only the rewarded count and
    // leaves the key at 0.
    ++a.completed;
    log::info("Ads: rewarded video watched to its end");
    PlayerPrefs::SetFloat(kVideoCompleteKey, 1.0f);
}

void Ads::setRewardOutcome(RewardOutcome o) {
    // Stays in force for every later video until it is changed or reset() restores Completes.
    ads().outcome = o;
}
int Ads::interstitialsShown() {
    return ads().interstitials;
}
int Ads::rewardedShown() {
    return ads().rewarded;
}
int Ads::rewardedCompleted() {
    return ads().completed;
}
void Ads::reset() {
    // Only the in-memory state goes back to its defaults; the completion value in PlayerPrefs
    // stays.
    ads() = AdState{};
}

} // namespace lp
