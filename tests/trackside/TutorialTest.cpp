// The first drive's hints: each shown once per installation when the train enters its zone,
// freezing the game or not as its row says, the 3 s notices, and closing a hint.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drive/GeneralFunctions.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Triggers.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "trackside/FirstTime_Tutorial.h"

namespace {

// Frame length for each step. The hint tests measure time in whole frames of this size, so 3 s is
// 180 frames.
constexpr float kStep = 1.0f / 60;

// What one zone must do: its object name, the saved key that marks its hint as shown, and the
// effect on entry. "frozen" stops game time until the hint is closed, "3 s" hides the panel by
// itself, and "running" leaves both the game and the panel as they are.
struct Row {
    const char* zone;
    const char* key;
    const char* shown; // "frozen", "3 s" or "running"
};
const Row kRows[] = {
    {"Break_Tutorial", Keys::First_Tutorial_BREAK, "frozen"},
    {"DragScreen_Tutorial", Keys::First_Tutorial_TOUCH_SC, "running"},
    {"FirstRight", Keys::First_Tutorial_TURN, "frozen"},
    {"LeftTurnAhead", Keys::First_Tutorial_TURN_NOTIFY, "3 s"},
    {"AITrainStart", Keys::First_Tutorial_Signal, "frozen"},
    {"Horn_Bonus_Tutorial", Keys::First_Tutorial_ACCU_BONUS, "frozen"},
    {"Rain_Bonus_Tutorial", Keys::First_Tutorial_Rain_BONUS, "frozen"},
    {"Signal_Notify", Keys::First_Tutorial_Signal_Notify, "3 s"},
};

// One engine with a parked player's train. Saved preferences and the time scale live outside the
// engine, so they carry over from one scene to the next unless they are reset here.
struct HintScene {
    lp::Engine e;
    lp::GameObject* train = nullptr;

    // With freshProfile false the saved keys survive while the game state is still reset, which is
    // how a later drive on the same installation is set up.
    HintScene(bool freshProfile = true) {
        if (freshProfile) lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::registerEngineTypes();
        lp::registerGameTypes();
        lp::Time::setTimeScale(1);
        train = body("Train");
    }
    // Runs even when a failed ASSERT leaves the test early, so a freeze cannot leak into the next
    // test.
    ~HintScene() { lp::Time::setTimeScale(1); }

    // Parked at z = -500, far from the zones at 0 and 100, so nothing is entered until pass()
    // moves the body.
    lp::GameObject* body(const std::string& name) {
        lp::GameObject* o = e.createObject(name);
        o->transform().setPosition({0, 0, -500});
        o->addComponent<lp::Rigidbody>();
        o->addComponent<lp::BoxCollider>()->size = {1, 1, 1};
        return o;
    }
    // A hint zone at `z` along the line with its panel (written inactive), or none.
    FirstTime_Tutorial* zone(const std::string& name, float z, bool withPanel = true) {
        // The object's name selects the hint, so it must match a zone name in kRows for anything
        // to show.
        lp::GameObject* o = e.createObject(name);
        o->transform().setPosition({0, 0, z});
        o->addComponent<lp::BoxCollider>()->size = {10, 10, 10};
        auto* t = o->addComponent<FirstTime_Tutorial>();
        if (withPanel) {
            t->Tutorial_Obj = e.createObject(name + "Panel");
            t->Tutorial_Obj->setActive(false);
        }
        return t;
    }
    // The first frame delivers the entry, the second takes the body out again so that the next
    // pass counts as a new entry.
    void pass(lp::GameObject* who, float z) {
        who->transform().setPosition({0, 0, z});
        e.step(kStep);
        who->transform().setPosition({0, 0, -500});
        e.step(kStep);
    }
    // Counts frames instead of watching game time, so it also ends while the time scale is 0.
    // Adding 0.5 rounds to the nearest frame: 3.1 s gives 186 frames, even if the float division
    // lands just below that.
    void wait(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i)
            e.step(kStep);
    }
};

} // namespace

TEST(FirstDriveHints, EachShowsOnceFreezingOrNotAsItsRowSays) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.zone);
        // A fresh profile for each row, so its key starts at 0.
        HintScene s;
        FirstTime_Tutorial* t = s.zone(row.zone, 0);
        s.pass(s.body("AITrain"), 0);
        EXPECT_EQ(lp::PlayerPrefs::GetInt(row.key), 0) << "a computer train shows nothing";
        EXPECT_FALSE(t->Tutorial_Obj->activeSelf());

        s.pass(s.train, 0);
        EXPECT_EQ(lp::PlayerPrefs::GetInt(row.key), 100);
        EXPECT_TRUE(t->Tutorial_Obj->activeSelf());
        const std::string shown = row.shown;
        EXPECT_EQ(lp::Time::timeScale(), shown == "frozen" ? 0.0f : 1.0f);
        if (shown == "frozen") {
            t->Game_Start_Continue();
            EXPECT_EQ(lp::Time::timeScale(), 1.0f);
            t->Tutorial_Obj->setActive(false); // the panel's own button hides it
        }
        s.wait(3.1);
        EXPECT_EQ(t->Tutorial_Obj->activeSelf(), shown == "running") << "a 3 s notice goes by itself";
        // A "running" panel is still up here; hide it, or the next check could not tell an old
        // panel from one shown again.
        t->Tutorial_Obj->setActive(false);

        // Shown once: a second pass and a new drive on the same profile show nothing.
        s.pass(s.train, 0);
        EXPECT_FALSE(t->Tutorial_Obj->activeSelf());
        // A second engine on the kept profile: the key is still 100, so neither the panel nor a
        // freeze may come back.
        HintScene again(false);
        FirstTime_Tutorial* t2 = again.zone(row.zone, 0);
        again.pass(again.train, 0);
        EXPECT_FALSE(t2->Tutorial_Obj->activeSelf());
        EXPECT_EQ(lp::Time::timeScale(), 1.0f);
    }
}

TEST(FirstDriveHints, ZoneOfNoHintAndFreezingHintWithoutPanel) {
    HintScene s;
    // This zone does have a panel, so its staying hidden is due to the name, which matches no
    // hint.
    FirstTime_Tutorial* other = s.zone("SecondRight", 0);
    s.pass(s.train, 0);
    EXPECT_FALSE(other->Tutorial_Obj->activeSelf());
    // No panel: counted as shown, and the game is not frozen.
    s.zone("Break_Tutorial", 100, false);
    s.pass(s.train, 100);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::First_Tutorial_BREAK), 100);
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
}

TEST(FirstDriveHints, ANoticeWaitsWithTheGameWhileAFreezingHintIsUp) {
    HintScene s;
    FirstTime_Tutorial* notice = s.zone("Signal_Notify", 0);
    FirstTime_Tutorial* freeze = s.zone("Horn_Bonus_Tutorial", 100);
    s.pass(s.train, 0);
    s.wait(1.0);
    s.pass(s.train, 100);
    // Without the freeze, the 10 s wait below would simply run the notice out.
    ASSERT_EQ(lp::Time::timeScale(), 0.0f);
    s.wait(10);
    EXPECT_TRUE(notice->Tutorial_Obj->activeSelf()) << "frozen: the notice's 3 s stand still";
    freeze->Game_Start_Continue();
    // About 1 s of the notice had passed before the freeze, so this brings it to roughly 2.5 s,
    // still under 3; the next wait takes it to about 3.5 s.
    s.wait(1.5);
    EXPECT_TRUE(notice->Tutorial_Obj->activeSelf());
    s.wait(1.0);
    EXPECT_FALSE(notice->Tutorial_Obj->activeSelf());
}

TEST(FirstDriveHints, TheBackKeyClosesTheFreezingHintAndTheGameRunsOn) {
    HintScene s;
    GeneralFunctions* gf = s.e.createObject("AllScripts")->addComponent<GeneralFunctions>();
    s.e.step(kStep);
    FirstTime_Tutorial* t = s.zone("Rain_Bonus_Tutorial", 0);
    s.pass(s.train, 0);
    ASSERT_TRUE(t->Tutorial_Obj->activeSelf());
    gf->backKey();
    EXPECT_FALSE(t->Tutorial_Obj->activeSelf());
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
    EXPECT_FALSE(gf->drivePaused()) << "back closed the hint rather than pausing";
    // A 3 s notice goes by itself: back pauses over it.
    FirstTime_Tutorial* notice = s.zone("Signal_Notify", 100);
    s.pass(s.train, 100);
    ASSERT_TRUE(notice->Tutorial_Obj->activeSelf());
    gf->backKey();
    EXPECT_TRUE(gf->drivePaused()) << "with no hint waiting, back pauses";
    EXPECT_TRUE(notice->Tutorial_Obj->activeSelf());
}

// Pausing over a freezing hint and resuming leaves the game frozen until the hint's own button:
// the hint still waits for the player.
TEST(FirstDriveHints, ResumingFromPauseKeepsAFreezingHintFrozen) {
    HintScene s;
    lp::GameObject* pausePanel = s.e.createObject("PausePanel");
    GeneralFunctions* gf = s.e.createObject("AllScripts")->addComponent<GeneralFunctions>();
    gf->popupBG.assign(6, nullptr);
    // Slot 4 holds the pause panel; the other slots stay null.
    gf->popupBG[4] = pausePanel;
    s.e.step(kStep);
    FirstTime_Tutorial* t = s.zone("Break_Tutorial", 0);
    s.pass(s.train, 0);
    gf->buttonClicked("pauseBtn");
    gf->buttonClicked("resumeBtn");
    // The pause flag and the time scale are checked separately: resuming clears the first, while
    // the waiting hint holds the second at 0.
    EXPECT_FALSE(gf->drivePaused());
    EXPECT_EQ(lp::Time::timeScale(), 0.0f) << "the hint is still up";
    t->Game_Start_Continue();
    t->Tutorial_Obj->setActive(false);
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
    // With no hint up, resume lets the game run as before.
    gf->buttonClicked("pauseBtn");
    gf->buttonClicked("resumeBtn");
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
}
