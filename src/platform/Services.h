#pragma once
// The device and the advertising service as the game sees them. Headless, every call is
// recorded so tests can read what the game asked for.
#include <string>
#include <vector>

namespace lp {

struct LocalDateTime {
    int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int weekday = 0; // 0 = Sunday ... 6 = Saturday
    long long unixSeconds = 0;
};

struct Device {
    static void setKeepScreenAwake(bool on);
    static bool keepScreenAwake();
    // Asks the game to quit (the engine's quit path runs at the end of the frame).
    static void quit();
    static bool quitRequested();
    // Opens an address in the browser. Only https addresses are accepted; the text is never
    // passed through a shell. Returns false when refused.
    static bool openURL(const std::string& url);
    static void shareText(const std::string& text);
    // Local date and time; tests can fix it.
    static LocalDateTime now();
    static void setFixedTime(const LocalDateTime* t); // nullptr: the real clock
    static std::string packageIdentifier();
    static std::string companyName();
    static void setIdentity(const std::string& packageId, const std::string& company);

    // Headless record of calls.
    static const std::vector<std::string>& openedURLs();
    static const std::vector<std::string>& sharedTexts();
    static void resetRecord();
};

// Interstitial adverts and rewarded videos. There is no network: a video "plays" at once.
// A rewarded video watched to its end writes the float 1 to "VIDEO_COMPLETE_CHECK_NEW".
struct Ads {
    enum class RewardOutcome { Completes, NeverCompletes };

    static bool isInterstitialReady();
    // Shows one if ready, otherwise prepares one for next time. Never blocks the game.
    static void showInterstitial();
    static void requestInterstitial();
    static bool isRewardedVideoReady();
    static void showRewardedVideo();
    static void setRewardOutcome(RewardOutcome o);
    static int interstitialsShown();
    static int rewardedShown();
    static void reset();
};

} // namespace lp
