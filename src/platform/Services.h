#pragma once
// The device and the advertising service as the game sees them. Headless, every call is
// recorded so tests can read what the game asked for.
#include <functional>
#include <string>
#include <vector>

namespace lp {

class Engine;

struct LocalDateTime {
    int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int weekday = 0; // 0 = Sunday ... 6 = Saturday
    long long unixSeconds = 0;
};

struct Device {
    static void setKeepScreenAwake(bool on);
    static bool keepScreenAwake();
    // Asks the game to quit. Scripts call this from inside a frame, where tearing the game
    // down is not safe, so it only raises a flag. The front end (runner or window) either
    // calls attach(engine) once, so that the engine's quit path (Engine::quit) runs at the
    // end of the frame in which quitting was asked for, or polls quitRequested() after each
    // frame and calls engine.quit() itself. Either way it then stops its loop when
    // engine.quitRequested() is true.
    static void quit();
    static bool quitRequested();
    static void attach(Engine& engine);
    // Opens an address in the browser. Only https addresses with a host are accepted, and
    // only characters an address needs (no spaces, quotes, ; $ ` | < > \ and the like); the
    // text is never passed through a shell. Returns false (with a warning) when refused.
    static bool openURL(const std::string& url);
    // The rule openURL applies; `why` gets the reason for a refusal.
    static bool isAcceptableURL(const std::string& url, std::string* why = nullptr);
    static void shareText(const std::string& text);
    // Local date and time; tests can fix it.
    static LocalDateTime now();
    static void setFixedTime(const LocalDateTime* t); // nullptr: the real clock
    // A clock that starts at `start` (local time) and then moves only when advanceClock is
    // called: the headless commands advance it by each frame's time step, so a run started at
    // the same time is the same run every time. setFixedTime(nullptr) or resetRecord() go back
    // to the real clock.
    static void startClockAt(const LocalDateTime& start);
    static void advanceClock(double seconds);
    // Reads a local time written "2026-12-24T09:30:00" (date and time of day, to the second)
    // and fills in its weekday and seconds since 1970. False, with `why` set, for any other text
    // or a date that does not exist.
    static bool parseLocalTime(const std::string& text, LocalDateTime& out, std::string* why = nullptr);
    // The local date and time of a count of seconds since 1970.
    static LocalDateTime localTime(long long unixSeconds);
    static std::string packageIdentifier();
    static std::string companyName();
    static void setIdentity(const std::string& packageId, const std::string& company);

    // What a front end does with an accepted address or a share (headless: nothing more
    // than the record). nullptr removes the handler.
    static void setURLOpener(std::function<void(const std::string&)> opener);
    static void setShareHandler(std::function<void(const std::string&)> handler);

    // Headless record of calls.
    static const std::vector<std::string>& openedURLs();
    static const std::vector<std::string>& sharedTexts();
    // Clears the record, the quit request, keep-awake, the fixed time and the identity.
    static void resetRecord();
};

// Interstitial adverts and rewarded videos. There is no network: a video "plays" at once.
// A rewarded video watched to its end writes the float 1 to "VIDEO_COMPLETE_CHECK_NEW".
//
// Headless: an interstitial is prepared by the first request (or show) and shown by the
// next show; after each show the next one is prepared, as an advert service does when an
// advert closes. Nothing ever waits. A rewarded video is always ready; whether it is
// watched to the end is chosen by setRewardOutcome (default: it completes).
struct Ads {
    enum class RewardOutcome { Completes, NeverCompletes };
    static constexpr const char* kVideoCompleteKey = "VIDEO_COMPLETE_CHECK_NEW";

    static bool isInterstitialReady();
    // Shows one if ready, otherwise prepares one for next time. Never blocks the game.
    static void showInterstitial();
    static void requestInterstitial();
    static bool isRewardedVideoReady();
    static void showRewardedVideo();
    static void setRewardOutcome(RewardOutcome o);
    static int interstitialsShown();
    static int rewardedShown();
    // Rewarded videos watched to their end.
    static int rewardedCompleted();
    static void reset();
};

} // namespace lp
