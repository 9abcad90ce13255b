/*
 * Drives the static Device and Ads services and reads back what they record: opened addresses, ad
 * counts, the quit flag and shared texts. That state belongs to the process and not to one test,
 * so the fixture clears it around each test. Rewarded videos report their completion through
 * PlayerPrefs, and a quit goes from Device to the attached Engine, which takes it up when a frame
 * is stepped.
 */
#include "platform/Services.h"

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"

namespace lp {
namespace {

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Device::resetRecord();
        Ads::reset();
        PlayerPrefs::DeleteAll();
    }
    // Clearing again here keeps this test's records and saved keys from reaching tests that don't
    // use this fixture.
    void TearDown() override {
        Device::resetRecord();
        Ads::reset();
        PlayerPrefs::DeleteAll();
    }
};

// A refused address must return false, log a line and leave no record; an accepted one must do the
// opposite on all three counts.
TEST_F(ServicesTest, OpenURLTakesOnlyHttpsAddressesWithAHost) {
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://play.example.com/store/apps/details?id=com.locopilot.game", true},
        {"https://play.example.com/store/apps/developer?id=Loco+Pilot+Games", true},
        {"HTTPS://example.com", true},
        {"https://example.com:8443/a/b?x=1&y=%20#top", true},
        {"http://example.com", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https:///store", false},
        {"https://:443/", false},
        {"https://example.com:99999/", false},
        {"https://user@example.com/", false},
        {"https://-bad.example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/;rm -rf ~", false},
        {"https://example.com/$(reboot)", false},
        {"https://example.com/`id`", false},
        {"https://example.com|ls", false},
        {"https://example.com/a\"b", false},
        {"https://example.com/a'b", false},
        {"https://example.com/a\nb", false},
        {"https://example.com/a>out", false},
        {"https://example.com/%zz", false},
        {"", false},
    };
    std::vector<std::string> accepted;
    for (const auto& c : cases) {
        // A fresh capture per address, so that a refusal logged for an earlier one can't satisfy
        // the check below.
        log::Capture cap;
        EXPECT_EQ(Device::openURL(c.url), c.accepted) << c.url;
        EXPECT_EQ(cap.contains("openURL refused"), !c.accepted) << c.url;
        if (c.accepted) accepted.push_back(c.url);
    }
    // Comparing whole lists covers the order too, and shows that no refused address was recorded.
    EXPECT_EQ(Device::openedURLs(), accepted);
}

TEST_F(ServicesTest, RewardedVideoWritesTheCompletionFlagOnlyWhenWatched) {
    Ads::setRewardOutcome(Ads::RewardOutcome::NeverCompletes);
    ASSERT_TRUE(Ads::isRewardedVideoReady());
    Ads::showRewardedVideo();
    // The video was shown but not finished, so the key must be absent and not merely zero.
    EXPECT_FALSE(PlayerPrefs::HasKey("VIDEO_COMPLETE_CHECK_NEW"));
    Ads::setRewardOutcome(Ads::RewardOutcome::Completes);
    Ads::showRewardedVideo();
    EXPECT_EQ(PlayerPrefs::GetFloat("VIDEO_COMPLETE_CHECK_NEW"), 1.0f);
    EXPECT_EQ(Ads::rewardedShown(), 2);
    EXPECT_EQ(Ads::rewardedCompleted(), 1);
}

TEST_F(ServicesTest, InterstitialIsPreparedFirstAndShownAfter) {
    Ads::showInterstitial(); // none ready: prepares one
    EXPECT_EQ(Ads::interstitialsShown(), 0);
    EXPECT_TRUE(Ads::isInterstitialReady());
    Ads::showInterstitial();
    // There is no request in between: showing one must leave the next ready, or the count would
    // stop at 1.
    Ads::showInterstitial();
    EXPECT_EQ(Ads::interstitialsShown(), 2);
    Ads::reset();
    Ads::requestInterstitial();
    Ads::showInterstitial();
    EXPECT_EQ(Ads::interstitialsShown(), 1);
}

TEST_F(ServicesTest, QuitRunsTheEnginesQuitPathAtTheEndOfTheFrame) {
    Engine engine;
    Device::attach(engine);
    engine.step(0.016f);
    EXPECT_FALSE(engine.quitRequested());
    // Sets Device's own flag at once; the engine's flag follows only in the next step.
    Device::quit();
    EXPECT_TRUE(Device::quitRequested());
    EXPECT_FALSE(engine.quitRequested()); // not in the middle of a frame
    engine.step(0.016f);
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(ServicesTest, IdentityAndClockCanBeSet) {
    EXPECT_EQ(Device::packageIdentifier(), "com.locopilot.game");
    EXPECT_EQ(Device::companyName(), "Loco Pilot Games");
    Device::setIdentity("com.example.trains", "Example");
    EXPECT_EQ(Device::packageIdentifier(), "com.example.trains");

    // The real clock can only be checked by range, since its values change from run to run.
    LocalDateTime real = Device::now();
    EXPECT_GE(real.weekday, 0);
    EXPECT_LE(real.weekday, 6);
    EXPECT_GT(real.year, 2000);
    LocalDateTime fixed;
    fixed.year = 2027;
    fixed.weekday = 3;
    Device::setFixedTime(&fixed);
    EXPECT_EQ(Device::now().year, 2027);
    EXPECT_EQ(Device::now().weekday, 3);
    // Null removes the fixed time and brings the real clock back.
    Device::setFixedTime(nullptr);
    EXPECT_EQ(Device::now().year, real.year);

    Device::shareText("Drive trains!");
    EXPECT_EQ(Device::sharedTexts(), std::vector<std::string>{"Drive trains!"});
}

} // namespace
} // namespace lp
