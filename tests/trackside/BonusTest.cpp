// Horn and wiper bonus windows, rain zones and level crossings: what the horn button, the wiper
// button and the rain and crossing zones do, and how they meet the dispatcher's window zones,
// the drive start and the level result.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../drive/ControllerTestScene.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/TrainDetectingScript.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Triggers.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "trackside/AccuracyPlus_HornBT.h"
#include "trackside/Crossing_animation.h"
#include "trackside/Rain_StartStop.h"
#include "trackside/Wiper_On_Off.h"

namespace {

constexpr float kStep = 1.0f / 64; // exact in binary: waits end on whole frames

// Stands in for the sound manager on "SOUND": records the rain calls it gets by name.
class RainSoundProbe : public lp::ComponentOf<RainSoundProbe, lp::Behaviour> {
  public:
    // Kept in call order, so a zone that both starts and stops the rain can be checked for
    // starting first.
    std::vector<std::string> calls;
    void Rain_Sound_Start() { calls.push_back("Rain_Sound_Start"); }
    void Rain_Sound_Stop() { calls.push_back("Rain_Sound_Stop"); }
};

// The saved numbers, the GameManager values and the two instance pointers are shared by the whole
// process and outlive a test's engine. Clearing them here keeps one test or table case from seeing
// what the last one left. The probe is registered with its two methods so that it can be called by
// name, as the sound manager is.
void resetState() {
    lp::PlayerPrefs::DeleteAll();
    GameManager::resetAll();
    GeneralFunctions::instance = nullptr;
    GamePlayManager::instance = nullptr;
    lp::registerEngineTypes();
    lp::registerGameTypes();
    lp::Registry::add<RainSoundProbe>("RainSoundProbe")
        .method("Rain_Sound_Start", &RainSoundProbe::Rain_Sound_Start)
        .method("Rain_Sound_Stop", &RainSoundProbe::Rain_Sound_Stop);
}

// A coin pop-up: an animation with one clip and the label it shows.
lp::Animation* popup(lp::Engine& e, const std::string& name) {
    lp::GameObject* o = e.createObject(name);
    o->addComponent<lp::Label>();
    auto* a = o->addComponent<lp::Animation>();
    a->clips.push_back(lp::AnimationClip{"pop", 0.5f, false, {}, {}});
    return a;
}
lp::Animation* animation(lp::Engine& e, const std::string& name, const std::string& clip) {
    auto* a = e.createObject(name)->addComponent<lp::Animation>();
    a->clips.push_back(lp::AnimationClip{clip, 2.0f, false, {}, {}});
    return a;
}
// Works for animations made by popup(), which puts the label on the same object; those made by
// animation() have no label.
lp::Label* labelOf(lp::Animation* a) {
    return a->gameObject().getComponent<lp::Label>();
}

// The driving HUD's horn and wiper buttons, bound as the scenes bind them: the horn button
// sounds the horn through the command handler on "AllScripts" and claims the horn bonus; the
// wiper button switches the wiper.
struct BonusHud {
    GeneralFunctions* gf = nullptr;
    lp::AudioSource* horn = nullptr;
    lp::Button* hornButton = nullptr;
    AccuracyPlus_HornBT* hornBonus = nullptr;
    lp::Animation* hornPopup = nullptr;
    lp::Button* wiperButton = nullptr;
    Wiper_On_Off* wiper = nullptr;
    lp::Image* wiperImage = nullptr;
    // Stays null when the HUD is built without a wiper pop-up, so check it before reading its
    // label.
    lp::Animation* wiperPopup = nullptr;
    lp::Animation* blade1 = nullptr;
    lp::Animation* blade2 = nullptr;

    // Builds the buttons on an engine that may already hold a scene. An existing "AllScripts"
    // object and its GeneralFunctions are reused, even if inactive, so that the buttons and the
    // scene share one command handler instead of two.
    explicit BonusHud(lp::Engine& e, bool withWiperPopup = true) {
        lp::GameObject* all = e.findIncludingInactive("AllScripts");
        if (!all) all = e.createObject("AllScripts");
        gf = all->getComponent<GeneralFunctions>();
        if (!gf) gf = all->addComponent<GeneralFunctions>();
        horn = e.createObject("HornSound")->addComponent<lp::AudioSource>();
        horn->clip = "horn";
        gf->hornSound = horn;

        lp::GameObject* hb = e.createObject("HornBtn");
        hornButton = hb->addComponent<lp::Button>();
        hornBonus = hb->addComponent<AccuracyPlus_HornBT>();
        hornPopup = popup(e, "HornCoinPopup");
        hornBonus->Accuracy_Inc_Anim = hornPopup;
        // Both bindings run on one click and find their methods by name. The first passes
        // "hornBtn" to the command handler for the sound, the second claims the bonus, so a press
        // outside a window still sounds the horn.
        hornButton->onClick.push_back(lp::Binding{all, "buttonClicked", std::string("hornBtn")});
        hornButton->onClick.push_back(lp::Binding{hb, "HornPress_Acuuracy", {}});

        lp::GameObject* wb = e.createObject("WiperBtn");
        wiperButton = wb->addComponent<lp::Button>();
        wiperImage = wb->addComponent<lp::Image>();
        wiper = wb->addComponent<Wiper_On_Off>();
        blade1 = animation(e, "Blade1", "wipe");
        blade2 = animation(e, "Blade2", "wipe");
        wiper->Wiper1 = blade1;
        wiper->Wiper2 = blade2;
        // The first sprite is the one shown while the wiper is off, the second while it runs.
        wiper->wiper_Img = {"wiper_off", "wiper_on"};
        if (withWiperPopup) {
            wiperPopup = popup(e, "WiperCoinPopup");
            wiper->Bonus_Inc_Anim = wiperPopup;
        }
        wiperButton->onClick.push_back(lp::Binding{wb, "BT_wiper", {}});
    }
};

// An engine with a train volume that can be moved into and out of zones.
struct Track {
    lp::log::Capture log; // warnings: a binding or routine name that finds nothing
    // Declared after the log, so the engine is built later and destroyed earlier, and the capture
    // is in place for the engine's whole life.
    lp::Engine e;
    lp::GameObject* train = nullptr;

    Track() {
        resetState();
        train = body("Train");
    }
    // Makes a body that can set off triggers and parks it at z = -500, far from the zones, which
    // the tests place between 0 and 120. The train and the other bodies differ in nothing but
    // their name.
    lp::GameObject* body(const std::string& name) {
        lp::GameObject* o = e.createObject(name);
        o->transform().setPosition({0, 0, -500});
        o->addComponent<lp::Rigidbody>();
        o->addComponent<lp::BoxCollider>();
        return o;
    }
    // Zones are 10 units long and the tests place them 40 apart, which leaves 30 units between
    // neighbours. Moving a body from one zone to the next therefore takes it out of the first.
    template <class T> T* zone(const std::string& name, lp::Vec3 at) {
        lp::GameObject* z = e.createObject(name);
        z->transform().setPosition(at);
        z->addComponent<lp::BoxCollider>()->size = {10, 10, 10};
        return z->addComponent<T>();
    }
    // Moving the body is not enough: the overlap is noticed during the step, so the zone has acted
    // by the time this returns. To enter the same zone again the body must first have been
    // somewhere else for a step.
    void enter(lp::GameObject* who, lp::Component* z) {
        who->transform().setPosition(z->transform().position());
        step();
    }
    void leave(lp::GameObject* who) {
        who->transform().setPosition({0, 0, -500});
        step();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            e.step(kStep);
    }
    // Runs whole frames until at least the given time has passed; the small tolerance keeps
    // rounding from adding a frame. For 0.2 s that is 13 frames, or 0.203 s, since 12 frames reach
    // only 0.1875 s.
    void runFor(double seconds) {
        const double end = e.time() + seconds;
        while (e.time() + 1e-9 < end)
            e.step(kStep);
    }
};

int questHorn(int train) {
    return lp::PlayerPrefs::GetInt(Keys::trainQuestHorn(train));
}

// ---------------------------------------------------------------- horn

TEST(Bonus, HornPressPaysOncePerOpenWindowAndCountsTheTrainInUse) {
    // Each case clicks the horn button with the window open or closed and checks what happens at
    // once (sound, window, pop-up, quest count) and then, after the delay, the earnings.
    struct Case {
        const char* name;
        int window;     // "CROSSING_HORN" before the presses
        int presses;    // presses in one frame
        int train;      // "SELECTED_TRAIN"
        int earned;     // Lvl_Horn_Earn afterwards
        int questTrain; // the train whose horn quest counts 1 (0: none)
    };
    // Quest counts exist here for trains 1 to 4. Trains 0 and 5 lie just outside that range and
    // must still earn the 200 coins without adding to a neighbour's count.
    const Case cases[] = {
        {"inside a window", 1, 1, 2, 200, 2},
        {"outside a window", 0, 1, 2, 0, 0},
        {"twice in one window", 1, 2, 4, 200, 4},
        {"train 0 pays without a quest count", 1, 1, 0, 200, 0},
        {"train 5 pays without a quest count", 1, 1, 5, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track t;
        BonusHud hud(t.e);
        t.step();
        lp::PlayerPrefs::SetInt(Keys::TOTAL_XP, 1000);
        lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, c.train);
        lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, c.window);

        // No frame runs between the presses, so the second one finds the window closed only if the
        // first closed it within the click. Two presses in one window thus sound the horn twice
        // and pay 200, not 400.
        for (int i = 0; i < c.presses; ++i)
            hud.hornButton->click();

        EXPECT_EQ(hud.horn->playCount(), c.presses) << "the horn sounds on every press";
        EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::CROSSING_HORN), 0);
        const bool paid = c.earned > 0;
        EXPECT_EQ(labelOf(hud.hornPopup)->text, paid ? "COIN  +200" : "");
        EXPECT_EQ(hud.hornPopup->isPlaying(), paid);
        // Reads the counts of the four trains, so a press credited to the wrong one shows up. With
        // questTrain 0 the comparison never matches and all four must be 0.
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(questHorn(n), n == c.questTrain ? 1 : 0) << "train " << n;

        // Longer than the tenth of a second the coins take to arrive; checking the earnings
        // earlier would still read 0.
        t.runFor(0.2);
        EXPECT_EQ(GameManager::Lvl_Horn_Earn, c.earned);
        EXPECT_EQ(GameManager::Lvl_Wiper_Earn, 0);
        EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::TOTAL_XP), 1000) << "paid out with the level result only";
        // An unknown method or routine name gives a warning rather than a failure, so an empty
        // list shows that the names used on the way were found.
        EXPECT_EQ(t.log.warnings(), std::vector<std::string>{});
    }
}

TEST(Bonus, HornBonusWithoutItsPopupStillPays) {
    Track t;
    BonusHud hud(t.e);
    // Taken away before the first frame, so the bonus runs without a pop-up from the start. The
    // coins and the quest count must not depend on having something to show.
    hud.hornBonus->Accuracy_Inc_Anim = nullptr;
    lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
    lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, 1);
    t.step();
    hud.hornButton->click();
    t.runFor(0.2);
    EXPECT_EQ(GameManager::Lvl_Horn_Earn, 200);
    EXPECT_EQ(questHorn(1), 1);
}

TEST(Bonus, HornCountAndEarningsAtTheTopStayThere) {
    constexpr int kMax = std::numeric_limits<int>::max();
    Track t;
    BonusHud hud(t.e);
    t.step();
    lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 3);
    lp::PlayerPrefs::SetInt(Keys::trainQuestHorn(3), kMax);
    // Adding 200 to kMax - 100 would pass the limit by 100, and the quest count already stands at
    // kMax. Both must be held there, since a wrapped sum would turn a long record into a negative
    // one.
    GameManager::Lvl_Horn_Earn = kMax - 100;
    lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, 1);
    hud.hornButton->click();
    t.runFor(0.2);
    EXPECT_EQ(questHorn(3), kMax);
    EXPECT_EQ(GameManager::Lvl_Horn_Earn, kMax);
}

// The coins reach the drive's earnings a tenth of a second after the press: a failure settled
// in between pays the fuel and the earlier bonus, not the one just claimed, and the settled
// earnings stay as they were paid.
TEST(Bonus, CoinsArriveATenthOfASecondLaterAndOnlyThenCountInTheLevelResult) {
    Track t;
    BonusHud hud(t.e);
    t.step();
    lp::PlayerPrefs::SetInt(Keys::TOTAL_XP, 5000);
    lp::PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, 1500);

    lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, 1);
    hud.hornButton->click();
    // Six frames are 0.094 s, just short of the tenth of a second, and the seventh brings the time
    // to 0.109 s. The two checks therefore pin the arrival to that one frame.
    t.step(6); // 0.094 s
    EXPECT_EQ(GameManager::Lvl_Horn_Earn, 0);
    t.step();
    EXPECT_EQ(GameManager::Lvl_Horn_Earn, 200);

    // The second claim is made in the same frame as the failure, so its coins are still on their
    // way when the result is worked out. The total is 1500 for the fuel plus the first 200, which
    // makes 1700 and not 1900.
    lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, 1);
    hud.hornButton->click();
    hud.gf->gameOver();
    EXPECT_EQ(GameManager::Lvl_Total_Earning, 1500 + 200);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::TOTAL_XP), 5000 + 1500 + 200);

    // Gives the late coins more than enough time to arrive, which shows that they are dropped and
    // not merely delayed.
    t.runFor(0.2);
    EXPECT_EQ(GameManager::Lvl_Horn_Earn, 200) << "nothing arrives after the drive is settled";
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::TOTAL_XP), 5000 + 1500 + 200);
}

// A coin pop-up leaves after its moment, and at once when the drive ends; after the end no
// bonus is claimed, so none comes up over the end panels.
TEST(Bonus, CoinPopupsLeaveAfterTheirMomentAndNeverStayOverTheEnd) {
    // The horn is claimed in the click and the wiper in the frame after it, so both go through the
    // same steps to show that their pop-ups come and go alike.
    for (const bool horn : {true, false}) {
        SCOPED_TRACE(horn ? "horn" : "wiper");
        Track t;
        BonusHud hud(t.e);
        lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
        t.step();
        lp::Animation* popup = horn ? hud.hornPopup : hud.wiperPopup;
        const char* window = horn ? Keys::CROSSING_HORN : Keys::WIPER_ON_BONUS;
        // Opens a window and claims it in whichever way this round tests, then runs one frame.
        // That frame is needed for the wiper, which claims while it runs and not in the click.
        auto claim = [&] {
            lp::PlayerPrefs::SetInt(window, 1);
            // The wiper button is a switch and the wiper keeps running after the first claim.
            // Pressing again would turn it off and claim nothing, so later rounds just open the
            // window and let the running wiper take it.
            if (horn)
                hud.hornButton->click();
            else if (Wiper_On_Off::wiper_start == 0)
                hud.wiperButton->click();
            t.step();
        };
        auto shown = [&] { return popup->gameObject().activeSelf() && labelOf(popup)->text == "COIN  +200"; };

        claim();
        EXPECT_TRUE(shown());
        // The pop-up must still show a second after the claim and be gone by two seconds, so its
        // moment may end anywhere between the two.
        t.runFor(1.0);
        EXPECT_TRUE(shown()) << "still its moment";
        t.runFor(1.0);
        EXPECT_FALSE(popup->gameObject().activeSelf());
        EXPECT_EQ(labelOf(popup)->text, "");

        // The next bonus shows it again; the drive ends while it shows and it goes at once.
        claim();
        EXPECT_TRUE(shown());
        hud.gf->gameOver();
        EXPECT_FALSE(popup->gameObject().activeSelf()) << "gone as the failure panel shows";

        // Taken after the drive has ended, so it is the amount that the refused claim below must
        // leave alone.
        const int earned = GameManager::Lvl_Horn_Earn + GameManager::Lvl_Wiper_Earn;
        claim();
        t.runFor(0.5);
        EXPECT_FALSE(popup->gameObject().activeSelf());
        // The window still being open is the proof that the claim was refused; a claim that was
        // accepted but not paid would have closed it.
        EXPECT_EQ(lp::PlayerPrefs::GetInt(window), 1) << "no bonus claimed after the end";
        EXPECT_EQ(GameManager::Lvl_Horn_Earn + GameManager::Lvl_Wiper_Earn, earned);
    }
}

// ---------------------------------------------------------------- wiper

TEST(Bonus, WiperPaysInTheFirstFrameItRunsInsideAnOpenWindow) {
    // Press clicks the wiper button, Open opens a window and Frame lets time pass. Keeping them
    // apart lets a case put several events before the first frame, which matters because the wiper
    // claims during a frame.
    enum class Op { Press, Open, Frame };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        bool withPopup;
        int earned;     // Lvl_Wiper_Earn afterwards
        int windowLeft; // "WIPER_ON_BONUS" afterwards
    };
    using enum Op;
    // With Open, Press, Press, Frame the wiper is off again before a frame runs, so nothing is
    // paid and the window stays at 1. With Press, Open, Frame, Frame, Open, Frame the second Frame
    // finds no window, and the two openings pay 200 each, 400 in all.
    const std::vector<Case> cases = {
        {"switched on inside a window", {Open, Frame, Press, Frame}, true, 200, 0},
        {"window entered with the wiper running", {Press, Frame, Frame, Open, Frame}, true, 200, 0},
        {"off and on again in the paid window",
         {Open, Press, Frame, Press, Frame, Press, Frame},
         true,
         200,
         0},
        {"off inside a window", {Open, Frame, Frame}, true, 0, 1},
        {"on and off before a frame ran", {Open, Press, Press, Frame}, true, 0, 1},
        {"running outside windows", {Press, Frame, Frame}, true, 0, 0},
        {"running through two windows", {Press, Open, Frame, Frame, Open, Frame}, true, 400, 0},
        {"without a pop-up", {Open, Press, Frame}, false, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track t;
        BonusHud hud(t.e, c.withPopup);
        lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
        t.step();
        for (Op op : c.ops) {
            switch (op) {
            case Press:
                hud.wiperButton->click();
                break;
            case Open:
                lp::PlayerPrefs::SetInt(Keys::WIPER_ON_BONUS, 1);
                break;
            case Frame:
                // One Frame in the table is therefore 14 engine frames: this one, in which an open
                // window is claimed, and 13 more.
                t.step();
                t.runFor(0.2); // let each claim's coins arrive before the next op
                break;
            }
        }
        EXPECT_EQ(GameManager::Lvl_Wiper_Earn, c.earned);
        EXPECT_EQ(GameManager::Lvl_Horn_Earn, 0);
        EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::WIPER_ON_BONUS), c.windowLeft);
        EXPECT_EQ(questHorn(1), 0) << "the wiper bonus is no quest";
        if (hud.wiperPopup) {
            EXPECT_EQ(labelOf(hud.wiperPopup)->text, c.earned ? "COIN  +200" : "");
        }
        EXPECT_EQ(t.log.warnings(), std::vector<std::string>{});
    }
}

TEST(Bonus, WiperButtonRunsBothBladesAndShowsItsStateSharedByEveryWiperButton) {
    Track t;
    BonusHud hud(t.e);
    t.step();
    EXPECT_EQ(hud.wiperImage->sprite, "wiper_off");

    hud.wiperButton->click();
    // The blades start within the click, while the button's image follows in the next frame. That
    // is why the sprite is checked after a step and the blades before it.
    EXPECT_TRUE(hud.blade1->isPlaying("wipe"));
    EXPECT_TRUE(hud.blade2->isPlaying("wipe"));
    t.step();
    EXPECT_EQ(hud.wiperImage->sprite, "wiper_on");

    // A second wiper button shows the same state; creating it switches the wiper off.
    lp::GameObject* other = t.e.createObject("WiperBtn2");
    auto* otherImage = other->addComponent<lp::Image>();
    other->addComponent<Wiper_On_Off>()->wiper_Img = {"off2", "on2"};
    EXPECT_EQ(Wiper_On_Off::wiper_start, 0);
    // The state was put back to 0 when the second button was made, so this press switches the
    // wiper on. Both images have to follow, although just the first button was pressed.
    hud.wiperButton->click();
    t.step();
    EXPECT_EQ(hud.wiperImage->sprite, "wiper_on");
    EXPECT_EQ(otherImage->sprite, "on2");

    hud.wiperButton->click();
    EXPECT_FALSE(hud.blade1->isPlaying());
    EXPECT_FALSE(hud.blade2->isPlaying());
    t.step();
    EXPECT_EQ(hud.wiperImage->sprite, "wiper_off");
    EXPECT_EQ(otherImage->sprite, "off2");
}

// ---------------------------------------------------------------- windows on the track

// The dispatcher's window zones open and close the windows that the buttons claim.
TEST(Bonus, WindowZonesOnTheTrackOpenAndCloseTheBonuses) {
    Track t;
    BonusHud hud(t.e);
    lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 3);
    // The four zones use one component type and differ in their object's name, which decides the
    // window a zone works on and whether it opens or closes it. Renaming the object changes what
    // the zone does.
    auto* hornStart = t.zone<TrainDetectingScript>("ACCU_BONUS_START", {0, 0, 0});
    auto* hornStop = t.zone<TrainDetectingScript>("ACCU_BONUS_STOP", {0, 0, 40});
    auto* wiperStart = t.zone<TrainDetectingScript>("WIPER_BONUS_START", {0, 0, 80});
    auto* wiperStop = t.zone<TrainDetectingScript>("WIPER_BONUS_STOP", {0, 0, 120});
    t.step();

    t.enter(t.train, hornStart);
    t.enter(t.train, hornStop);
    hud.hornButton->click(); // too late: the window has closed
    // The train has been in the stop zone in between, so this is a new entry and opens the window
    // again. Of the three presses in this part just the first one after it pays.
    t.enter(t.train, hornStart);
    hud.hornButton->click();
    hud.hornButton->click();
    t.runFor(0.2);
    EXPECT_EQ(GameManager::Lvl_Horn_Earn, 200);
    EXPECT_EQ(questHorn(3), 1);

    hud.wiperButton->click(); // the wiper runs before the rain window
    t.step();
    t.enter(t.train, wiperStart);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::WIPER_ON_BONUS), 1) << "the zone acts after this frame's update";
    t.step();
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::WIPER_ON_BONUS), 0) << "claimed in the next frame";
    // Reaching the stop zone after the claim does not take the bonus back: the coins that are
    // still on their way arrive during the wait below.
    t.enter(t.train, wiperStop);
    t.runFor(0.2);
    EXPECT_EQ(GameManager::Lvl_Wiper_Earn, 200);
    EXPECT_EQ(t.log.warnings(), std::vector<std::string>{});
}

// A drive left inside open windows (and with the wiper running) starts the next one with both
// windows closed and the wiper off: nothing is paid for the old windows.
TEST(Bonus, DriveStartClosesWindowsLeftOpenByTheLastDrive) {
    // The callback sets up what an abandoned drive would leave behind: both windows open, 600
    // coins of horn earnings and the wiper on. The checks below need all four gone.
    drive_test::ControllerScene s({.withCommands = true, .beforeStart = [] {
                                       lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, 1);
                                       lp::PlayerPrefs::SetInt(Keys::WIPER_ON_BONUS, 1);
                                       GameManager::Lvl_Horn_Earn = 600;
                                       Wiper_On_Off::wiper_start = 1;
                                   }});
    // Built on the scene's own engine, so it has to pick up the scene's command handler; the
    // assertion after it stops the test if a second one was made.
    BonusHud hud(s.engine);
    ASSERT_EQ(hud.gf, s.gf);
    EXPECT_EQ(Wiper_On_Off::wiper_start, 0);
    s.step();
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::CROSSING_HORN), 0);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::WIPER_ON_BONUS), 0);

    hud.hornButton->click();
    hud.wiperButton->click();
    // Waits well past the coin delay, so that a bonus wrongly claimed by these presses would be in
    // the earnings by now.
    s.runFor(0.5);
    EXPECT_EQ(GameManager::Lvl_Horn_Earn, 0);
    EXPECT_EQ(GameManager::Lvl_Wiper_Earn, 0);
}

// ---------------------------------------------------------------- rain

TEST(Bonus, RainZonesSwitchTheRainAndItsSound) {
    struct Case {
        const char* name;
        bool start, stop;
        bool withEffect, withSound;
        bool rainBefore, rainAfter;
        std::vector<std::string> calls;
    };
    // A zone with both flags turns the rain on and then off, so it ends dry with both sound calls
    // in that order. Without a sound manager the rain must still start, and without an effect the
    // sound must still be called.
    const std::vector<Case> cases = {
        {"start", true, false, true, true, false, true, {"Rain_Sound_Start"}},
        {"stop", false, true, true, true, true, false, {"Rain_Sound_Stop"}},
        {"start and stop", true, true, true, true, false, false, {"Rain_Sound_Start", "Rain_Sound_Stop"}},
        {"start without the sound manager", true, false, true, false, false, true, {}},
        {"start without a rain effect", true, false, false, true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track t;
        RainSoundProbe* sound = nullptr;
        if (c.withSound) sound = t.e.createObject("SOUND")->addComponent<RainSoundProbe>();
        lp::GameObject* rain = t.e.createObject("Rain");
        auto* particles = rain->addComponent<lp::ParticleSystem>();
        particles->playOnAwake = true;
        // The stop cases need the rain already falling, otherwise an effect that ends up off would
        // prove nothing.
        rain->setActive(c.rainBefore);
        auto* z = t.zone<Rain_StartStop>("RainZone", {0, 0, 0});
        z->Rain_START = c.start;
        z->Rain_STOP = c.stop;
        if (c.withEffect) z->Rain_Particle_Obj = rain;
        t.step();

        t.enter(t.train, z);
        // Raining: the effect's object is on and its particles play (they start as it comes on).
        EXPECT_EQ(rain->activeSelf() && particles->isPlaying(), c.rainAfter);
        EXPECT_EQ(rain->activeSelf(), c.rainAfter);
        if (sound) {
            EXPECT_EQ(sound->calls, c.calls);
        }
    }
}

TEST(Bonus, OnlyTheTrainEnteringARainZoneCounts) {
    Track t;
    auto* sound = t.e.createObject("SOUND")->addComponent<RainSoundProbe>();
    lp::GameObject* rain = t.e.createObject("Rain");
    rain->setActive(false);
    auto* z = t.zone<Rain_StartStop>("RainZone", {0, 0, 0});
    z->Rain_START = true;
    z->Rain_Particle_Obj = rain;
    lp::GameObject* other = t.body("AITrain");
    t.step();

    // This body has the same collider and rigidbody as the train, so the name is all that can keep
    // it from starting the rain.
    t.enter(other, z);
    EXPECT_FALSE(rain->activeSelf());
    t.enter(t.train, z);
    t.leave(t.train);
    EXPECT_TRUE(rain->activeSelf()) << "leaving a zone does nothing";
    // Exactly one call: neither the other body's entry nor the train's leaving added a second.
    EXPECT_EQ(sound->calls, (std::vector<std::string>{"Rain_Sound_Start"}));
}

// ---------------------------------------------------------------- level crossing

TEST(Bonus, CrossingBarriersPlayWhenTheTrainEnters) {
    Track t;
    lp::Animation* gate1 = animation(t.e, "Gate1", "lower");
    lp::Animation* gate2 = animation(t.e, "Gate2", "lower");
    lp::Animation* gate3 = animation(t.e, "Gate3", "lower");
    auto* crossing = t.zone<Crossing_animation>("Crossing", {0, 0, 0});
    crossing->Crossing_Ani_Obj = gate1;
    crossing->Crossing_Ani_Obj2 = gate2;
    auto* halfCrossing = t.zone<Crossing_animation>("Crossing2", {0, 0, 40});
    // The first animation is left unset here, which must not keep the second barrier from playing.
    halfCrossing->Crossing_Ani_Obj2 = gate3;
    lp::GameObject* other = t.body("AITrain");
    t.step();

    // The other body stays in the zone from here on, and the train's later entry must still be
    // noticed on its own.
    t.enter(other, crossing);
    EXPECT_FALSE(gate1->isPlaying());
    EXPECT_FALSE(gate2->isPlaying());

    t.enter(t.train, crossing);
    EXPECT_TRUE(gate1->isPlaying("lower"));
    EXPECT_TRUE(gate2->isPlaying("lower"));

    t.enter(t.train, halfCrossing);
    EXPECT_TRUE(gate3->isPlaying("lower"));
}

} // namespace
