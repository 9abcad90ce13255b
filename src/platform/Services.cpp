#include "platform/Services.h"

#include <cctype>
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

struct DeviceState {
    bool keepAwake = false;
    bool quit = false;
    std::optional<LocalDateTime> fixedTime;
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
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool validHost(const std::string& host, std::string& why) {
    if (host.empty()) {
        why = "no host";
        return false;
    }
    size_t start = 0;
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
    if (url.size() < scheme.size()) return refuse("not an https address");
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return refuse("not an https address");
    size_t end = url.find_first_of("/?#", scheme.size());
    std::string authority =
        url.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size());
    std::string host = authority;
    if (size_t colon = authority.rfind(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        std::string port = authority.substr(colon + 1);
        bool digits = !port.empty() && port.size() <= 5;
        for (char c : port)
            digits = digits && c >= '0' && c <= '9';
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
            std::string shown =
                (u < 0x20 || u >= 0x7f) ? "byte " + std::to_string(u) : std::string("'") + c + "'";
            return refuse("character " + shown + " is not allowed in an address");
        }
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
    d.urls.push_back(url);
    if (d.opener) d.opener(url);
    return true;
}

void Device::shareText(const std::string& text) {
    auto& d = device();
    d.shares.push_back(text);
    if (d.sharer) d.sharer(text);
}

LocalDateTime Device::now() {
    auto& d = device();
    if (d.fixedTime) return *d.fixedTime;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalDateTime out;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.weekday = tm.tm_wday;
    out.unixSeconds = static_cast<long long>(t);
    return out;
}

void Device::setFixedTime(const LocalDateTime* t) {
    if (t)
        device().fixedTime = *t;
    else
        device().fixedTime.reset();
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

void Device::resetRecord() {
    auto& d = device();
    d.urls.clear();
    d.shares.clear();
    d.quit = false;
    d.keepAwake = false;
    d.fixedTime.reset();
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
    if (a.outcome != RewardOutcome::Completes) {
        log::info("Ads: rewarded video closed before its end");
        return;
    }
    ++a.completed;
    log::info("Ads: rewarded video watched to its end");
    PlayerPrefs::SetFloat(kVideoCompleteKey, 1.0f);
}

void Ads::setRewardOutcome(RewardOutcome o) {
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
    ads() = AdState{};
}

} // namespace lp
