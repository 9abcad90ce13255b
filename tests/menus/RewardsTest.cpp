// The free-reward waits, the reward videos, the wait labels and the daily popup's payment, on
// small scenes built in code. The daily cycle over several days and the waits across a restart
// run through the real home scene in tests/scenario/DailyRewardScenarioTest.
#include <gtest/gtest.h>

#include <string>

#include "drive/Complete_Dialog.h"
#include "game/GameTypes.h"
#include "menus/Counter.h"
#include "menus/Daily_Reward.h"
#include "menus/Enable_Time_Lbl.h"
#include "menus/Video_ADS_Call.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

constexpr float kStep = 1.0f / 60;

class RewardsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::Device::resetRecord();
        lp::Ads::reset();
        lp::registerEngineTypes();
        lp::registerGameTypes();
        PlayerPrefs::SetInt(Keys::TOTAL_XP, 5000);
        PlayerPrefs::SetInt(Keys::TOTAL_SPIN, 3);
    }
    void TearDown() override {
        lp::Ads::reset();
        lp::Device::resetRecord();
    }
    // The persistent object with the waits and the video payer; creation runs in the first frame.
    void soundObject() {
        auto* o = engine.createObject("SOUND");
        o->addComponent<Counter>();
        o->addComponent<Video_ADS_Call>();
        engine.step(kStep);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.step(kStep);
    }
    Video_ADS_Call* video() { return engine.find("SOUND")->getComponent<Video_ADS_Call>(); }
    static int coins() { return PlayerPrefs::GetInt(Keys::TOTAL_XP); }
    static int spins() { return PlayerPrefs::GetInt(Keys::TOTAL_SPIN); }
    static float longWait() { return PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME); }
    static float shortWait() { return PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME_2); }

    lp::Engine engine;
};

TEST(WaitLabel, ShowsMinutesAndSecondsWhileAWaitRuns) {
    struct Case {
        float t;
        const char* text;
    } cases[] = {{65, "01:05"},  {0, ""},          {-4, ""},       {1799.5f, "29:59"},
                 {245, "04:05"}, {6000, "100:00"}, {0.5f, "00:00"}, {3e38f, "166666:40"}};
    for (const Case& c : cases)
        EXPECT_EQ(Enable_Time_Lbl::format(c.t), c.text) << c.t;
}

TEST_F(RewardsTest, AWaitLabelFollowsItsWaitByTheNameOfItsObject) {
    PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, 1799);
    PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME_2, 65);
    auto* spin = engine.createObject("Spin_TIMER_TXT");
    auto* spinText = spin->addComponent<lp::Label>();
    spin->addComponent<Enable_Time_Lbl>()->caption = "NEXT FREE SPIN IN ";
    auto* coin = engine.createObject("FreeCoin_TIMER_TXT");
    auto* coinText = coin->addComponent<lp::Label>();
    coin->addComponent<Enable_Time_Lbl>();
    engine.step(kStep);
    EXPECT_EQ(spinText->text, "NEXT FREE SPIN IN 29:59");
    EXPECT_EQ(coinText->text, "01:05");
    PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, 0);
    engine.step(kStep);
    EXPECT_EQ(spinText->text, "");
}

TEST(TimeAway, AWaitOnlyShortensAndStaysWithinItsLength) {
    struct Case {
        float left;
        double away;
        float expected;
    } cases[] = {
        {1000, 400, 600},    // counts on from what is left
        {1000, 1200, 0},     // over while away
        {1000, 400.9, 600},  // whole seconds
        {1000, -3600, 1000}, // the clock set back: left as it was, not lengthened
        {1000, 1e12, 0},     // the clock far forward
        {0, -3600, 0},       // an ended wait stays ended
        {99999, 0, 1800},    // never above the full length
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Counter::afterTimeAway(c.left, c.away, Counter::kLongWait), c.expected)
            << c.left << " after " << c.away;
}

TEST(TimeAway, TheClosingTimeReadsBackAsWritten) {
    const long long t = 1798104600; // 2026-12-24
    const std::string text = Counter::encodeExitTime(t);
    EXPECT_EQ(text.front(), '-'); // marked as a local time by the top bit
    long long back = 0;
    ASSERT_TRUE(Counter::decodeExitTime(text, back));
    EXPECT_EQ(back, t);
    for (const char* bad : {"", "-", "yesterday", "12ab", "99999999999999999999999", "638000000000000000"})
        EXPECT_FALSE(Counter::decodeExitTime(bad, back)) << bad;
}

TEST_F(RewardsTest, AClockSetBackOrAnUnreadableClosingTimeTakesNothingOff) {
    lp::LocalDateTime now;
    ASSERT_TRUE(lp::Device::parseLocalTime("2026-12-24T09:30:00", now));
    struct Case {
        std::string exitTime;
        float expectedLong, expectedShort;
    } cases[] = {
        {Counter::encodeExitTime(now.unixSeconds + 3600), 1000, 200}, // closed "an hour from now"
        {"", 1000, 200},
        {"garbage", 1000, 200},
        {Counter::encodeExitTime(now.unixSeconds - 150), 850, 50},
    };
    for (const Case& c : cases) {
        PlayerPrefs::DeleteAll();
        lp::Device::startClockAt(now);
        PlayerPrefs::SetInt(Keys::One_Time_SET, 1);
        PlayerPrefs::SetInt(Keys::FOUCUS_SSS, 1);
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, 1000);
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME_2, 200);
        PlayerPrefs::SetString(Keys::EXIT_TIME, c.exitTime);
        lp::Engine e; // a new run
        e.createObject("SOUND")->addComponent<Counter>();
        e.step(kStep);
        EXPECT_FLOAT_EQ(longWait(), c.expectedLong) << c.exitTime;
        EXPECT_FLOAT_EQ(shortWait(), c.expectedShort) << c.exitTime;
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::FOUCUS_SSS), 0);
    }
}

TEST_F(RewardsTest, EachWatchedVideoPaysItsRewardOnce) {
    struct Case {
        void (Video_ADS_Call::*ask)();
        int coins, spins;
        float longWait, shortWait;
    } cases[] = {
        {&Video_ADS_Call::Video_To_FreeCoin, 6000, 3, 0, 300},
        {&Video_ADS_Call::Video_To_FreeSpin, 5000, 4, 1800, 0},
        {&Video_ADS_Call::Video_To_FreeCoin_AnyTime, 6000, 3, 0, 0},
    };
    soundObject();
    for (const Case& c : cases) {
        PlayerPrefs::SetInt(Keys::TOTAL_XP, 5000);
        PlayerPrefs::SetInt(Keys::TOTAL_SPIN, 3);
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, 0);
        PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME_2, 0);
        (video()->*c.ask)();
        steps(3);
        EXPECT_EQ(coins(), c.coins);
        EXPECT_EQ(spins(), c.spins);
        EXPECT_FLOAT_EQ(longWait(), c.longWait);
        EXPECT_FLOAT_EQ(shortWait(), c.shortWait);
        EXPECT_EQ(PlayerPrefs::GetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW), 0);
        EXPECT_EQ(PlayerPrefs::GetFloat(Keys::WATCH_VIDEO_CALL), 0);
    }
    // The completion panel's own video (asked for with no reward of ours) is left to it.
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 5000);
    PlayerPrefs::SetFloat(Keys::WATCH_VIDEO_CALL, 0);
    lp::Ads::showRewardedVideo();
    steps(2);
    EXPECT_EQ(coins(), 5000);
    EXPECT_EQ(PlayerPrefs::GetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW), 1.0f);
}

TEST_F(RewardsTest, ALeftoverCompletionPaysNothing) {
    // From an earlier run: a completion nobody paid and the request it answered.
    PlayerPrefs::SetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW, 1);
    PlayerPrefs::SetFloat(Keys::WATCH_VIDEO_CALL, 2);
    soundObject();
    steps(3);
    EXPECT_EQ(spins(), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW), 0);
    // A completion standing when a new video is asked for does not pay for that video if it is
    // closed before its end.
    PlayerPrefs::SetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW, 1);
    lp::Ads::setRewardOutcome(lp::Ads::RewardOutcome::NeverCompletes);
    video()->Video_To_FreeCoin();
    steps(3);
    EXPECT_EQ(coins(), 5000);
    EXPECT_FLOAT_EQ(shortWait(), 0);
}

TEST_F(RewardsTest, TheCompletionPanelsDoubleRewardIsPaidByThePanelAlone) {
    soundObject();
    // A menus' video asked for earlier and never watched to its end leaves its request behind.
    lp::Ads::setRewardOutcome(lp::Ads::RewardOutcome::NeverCompletes);
    video()->Video_To_FreeCoin();
    lp::Ads::setRewardOutcome(lp::Ads::RewardOutcome::Completes);
    GameManager::Lvl_XP = 2000;
    auto* panel = engine.createObject("Complete_Dialog_Can")->addComponent<Complete_Dialog>();
    engine.step(kStep);
    panel->BT_Double_XP();
    steps(3);
    EXPECT_EQ(coins(), 7000); // the drive's reward once more, and no free coins
    EXPECT_FLOAT_EQ(shortWait(), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat(Keys::VIDEO_COMPLETE_CHECK_NEW), 0);
}

TEST_F(RewardsTest, TheDailyPopupPaysEvenWhenTheSceneEndsBeforeItsSecond) {
    auto* o = engine.createObject("DailyReward");
    auto* popup = o->addComponent<Daily_Reward>();
    popup->DailyXP_Canvas = engine.createObject("DailyXP_Canvas");
    engine.step(kStep);
    ASSERT_TRUE(popup->DailyXP_Canvas->activeSelf()); // a reward is due on a new profile
    popup->BT_RewardAccept();
    popup->BT_RewardAccept(); // a second press before the popup closed pays nothing more
    steps(10);
    EXPECT_EQ(coins(), 5000); // not yet: a second after the press
    EXPECT_FALSE(popup->DailyXP_Canvas->activeSelf());
    engine.destroy(o);
    engine.step(kStep);
    EXPECT_EQ(coins(), 5500);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::INC_VALUE), 2);
}

} // namespace
