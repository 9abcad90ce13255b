// Signals along the track: the missed-signal zone and the computer train that clears it, the
// warnings ahead, the notice zone, and the two blinkers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../drive/ControllerTestScene.h"
#include "drive/TrainDetectingScript.h"
#include "platform/Triggers.h"
#include "train/AITrainScript.h"
#include "trackside/RedLight.h"
#include "trackside/SignalControlScript.h"
#include "trackside/Signal_Missing.h"
#include "trackside/Signal_Notification.h"
#include "trackside/Turn_Signal_Ahead.h"

using drive_test::ControllerScene;

namespace {

// Past the start sequence: the green light at 5 s and its banner hidden 3 s later.
constexpr double kAfterStart = 8.2;

// A moving body ("Train", "AITrain") parked away from the zones.
lp::GameObject* body(lp::Engine& e, const std::string& name) {
    lp::GameObject* o = e.createObject(name);
    o->transform().setPosition({0, 0, -500});
    o->addComponent<lp::Rigidbody>();
    o->addComponent<lp::BoxCollider>();
    return o;
}

// A trigger zone carrying script T, at a spot of its own along z.
template <class T> T* zone(lp::Engine& e, const std::string& name, float z) {
    lp::GameObject* o = e.createObject(name);
    o->transform().setPosition({0, 0, z});
    o->addComponent<lp::BoxCollider>()->size = {10, 10, 10};
    return o->addComponent<T>();
}

// Puts the body into the zone for one frame (the enter is dispatched in that frame), then
// takes it out again so that a later pass is a fresh entry.
void pass(lp::Engine& e, lp::GameObject* who, lp::Component* z, float dt) {
    who->transform().setPosition(z->transform().position());
    e.step(dt);
    who->transform().setPosition({0, 0, -500});
    e.step(dt);
}

// A driving scene past its start, with the command handler, its failure panel, the player's
// train and a computer train.
struct SignalScene : ControllerScene {
    lp::GameObject* failurePanel = nullptr;
    lp::GameObject* train = nullptr;
    lp::GameObject* aiTrain = nullptr;

    SignalScene() : ControllerScene({.withCommands = true}) {
        failurePanel = engine.createObject("FailPanel");
        failurePanel->setActive(false);
        gf->popupBG = {nullptr, nullptr, failurePanel};
        train = body(engine, "Train");
        aiTrain = body(engine, "AITrain");
        lp::PlayerPrefs::SetInt(Keys::TOTAL_XP, 1000);
        lp::PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, 300);
        step();
        runUntil(kAfterStart);
    }
    // The lamp of a signal, red (off) until a computer train clears it.
    lp::GameObject* greenLamp(const std::string& name, bool on) {
        lp::GameObject* lamp = engine.createObject(name);
        lamp->setActive(on);
        return lamp;
    }
    Signal_Missing* signalZone(const std::string& name, lp::GameObject* lamp, float z) {
        auto* s = zone<Signal_Missing>(engine, name, z);
        s->Green_Light = lamp;
        return s;
    }
    void pass(lp::GameObject* who, lp::Component* z) { ::pass(engine, who, z, kStep); }
};

} // namespace

// ---- Missed-signal zone -------------------------------------------------------------------------

TEST(SignalMissedZone, PassingARedSignalFailsTheDriveOnceWithSignalMissed) {
    SignalScene s;
    auto* first = s.signalZone("SignalCheck1", s.greenLamp("Green1", false), 100);
    auto* second = s.signalZone("SignalCheck2", s.greenLamp("Green2", false), 200);

    s.pass(s.aiTrain, first); // a computer train is never checked
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_EQ(GameManager::failReason, "");
    EXPECT_FALSE(s.gf->driveSettled());

    s.pass(s.train, first);
    EXPECT_TRUE(GameManager::isGameOver);
    EXPECT_EQ(GameManager::failReason, "Signal Missed");
    EXPECT_TRUE(s.gf->driveSettled());
    EXPECT_TRUE(s.failurePanel->activeSelf());
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::TOTAL_XP), 1300) << "the fuel comes back, without bonus";
    EXPECT_TRUE(s.log.contains("Level Fail......."));

    // A second red signal fails again, but the drive is settled only once.
    s.pass(s.train, second);
    EXPECT_EQ(GameManager::failReason, "Signal Missed");
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::TOTAL_XP), 1300);
    EXPECT_TRUE(s.log.contains("Drive already settled: failure ignored"));
}

TEST(SignalMissedZone, AGreenSignalLetsTheTrainPass) {
    SignalScene s;
    auto* check = s.signalZone("SignalCheck", s.greenLamp("Green", true), 100);
    s.pass(s.train, check);
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_EQ(GameManager::failReason, "");
    EXPECT_FALSE(s.gf->driveSettled());
    EXPECT_FALSE(s.failurePanel->activeSelf());
    EXPECT_TRUE(s.log.contains("Level Not Fail"));
}

// The whole path of a cleared signal: the computer train passes "SignalOn", its mover switches
// the red lamp off and the green lamp on, and the player's train then passes the signal.
TEST(SignalMissedZone, AComputerTrainClearsTheSignalBeforeThePlayerPassesIt) {
    SignalScene s;
    lp::GameObject* red = s.greenLamp("Red", true);
    lp::GameObject* green = s.greenLamp("Green", false);
    s.gpm->totalAITrain = {s.aiTrain};
    auto* mover = s.aiTrain->addComponent<AITrainScript>();
    mover->redLight = red;
    mover->greenLight = green;
    auto* signalOn = zone<TrainDetectingScript>(s.engine, "SignalOn", 50);
    auto* check = s.signalZone("SignalCheck", green, 100);
    s.step();

    s.pass(s.train, signalOn); // only a computer train clears the signal
    EXPECT_FALSE(green->activeSelf());

    s.pass(s.aiTrain, signalOn);
    EXPECT_TRUE(green->activeSelf());
    EXPECT_TRUE(s.iconShows("signal_green"));

    s.pass(s.train, check);
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_FALSE(s.gf->driveSettled());
}

TEST(SignalMissedZone, MissingLampOrCommandHandlerIsSkipped) {
    SignalScene s;
    auto* unset = s.signalZone("SignalCheck1", nullptr, 100);
    s.pass(s.train, unset); // without its lamp the zone cannot tell: a warning, no failure
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_TRUE(s.log.contains("no Green_Light set"));

    // Without the command handler the drive still fails through the shared state.
    s.engine.destroy(s.gf);
    s.step();
    ASSERT_EQ(GeneralFunctions::instance, nullptr);
    auto* red = s.signalZone("SignalCheck2", s.greenLamp("Green", false), 200);
    s.pass(s.train, red);
    EXPECT_TRUE(GameManager::isGameOver);
    EXPECT_EQ(GameManager::failReason, "Signal Missed");
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::TOTAL_XP), 1000);
}

// ---- Warnings ahead -----------------------------------------------------------------------------

TEST(SignalAnnouncement, EachFlagShowsItsWarningInOrderAndTheLastStays) {
    struct Case {
        const char* what;
        bool signal, left, right;
        const char* banner; // nullptr: no banner
        bool redIcon;
    };
    const std::vector<Case> cases = {
        {"signal", true, false, false, "Signal Ahead", true},
        {"left", false, true, false, "Left Turn Ahead", false},
        {"right", false, false, true, "Right Turn Ahead", false},
        {"signal and left", true, true, false, "Left Turn Ahead", true},
        {"all three", true, true, true, "Right Turn Ahead", true},
        {"none", false, false, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignalScene s;
        auto* z = zone<Turn_Signal_Ahead>(s.engine, "Ahead", 100);
        z->Signal = c.signal;
        z->Turn_Left = c.left;
        z->Turn_Right = c.right;

        s.pass(s.aiTrain, z); // a computer train announces nothing
        EXPECT_FALSE(s.banner->activeSelf());
        EXPECT_TRUE(s.iconHidden());

        s.pass(s.train, z);
        if (c.banner)
            EXPECT_TRUE(s.bannerShows(c.banner)) << GameManager::msgDisplay;
        else
            EXPECT_FALSE(s.banner->activeSelf());
        if (c.redIcon)
            EXPECT_TRUE(s.iconShows("signal_red"));
        else
            EXPECT_TRUE(s.iconHidden());
    }
}

TEST(SignalAnnouncement, WithoutTheControllerNothingHappens) {
    ControllerScene::resetState();
    lp::Engine e;
    lp::GameObject* train = body(e, "Train");
    auto* z = zone<Turn_Signal_Ahead>(e, "Ahead", 100);
    z->Signal = z->Turn_Left = z->Turn_Right = true;
    e.createObject("AllScripts"); // present, but without a controller
    pass(e, train, z, 1.0f / 64);
    EXPECT_EQ(GameManager::msgDisplay, "");
}

// ---- Notice zone --------------------------------------------------------------------------------

TEST(SignalNotice, ShownOnEntryAndHiddenSixSecondsAfterEachEntry) {
    ControllerScene::resetState();
    lp::Engine e;
    constexpr float dt = 1.0f / 64;
    auto runUntil = [&](double t) {
        while (e.time() + 1e-9 < t)
            e.step(dt);
    };
    lp::GameObject* train = body(e, "Train");
    lp::GameObject* aiTrain = body(e, "AITrain");
    lp::GameObject* hint = e.createObject("Hint");
    hint->setActive(false);
    auto* z = zone<Signal_Notification>(e, "Notice", 100);
    z->Notify_Obj = hint;
    auto* unset = zone<Signal_Notification>(e, "NoticeUnset", 200);
    e.step(dt);

    pass(e, aiTrain, z, dt);
    pass(e, train, unset, dt); // nothing to show
    EXPECT_FALSE(hint->activeSelf());

    const double first = e.time() + dt; // the entry is dispatched in the next frame
    pass(e, train, z, dt);
    EXPECT_TRUE(hint->activeSelf());
    runUntil(first + 2);
    const double second = e.time() + dt;
    pass(e, train, z, dt); // the earlier hiding routine is not stopped

    runUntil(first + 5.9);
    EXPECT_TRUE(hint->activeSelf());
    runUntil(first + 6.1);
    EXPECT_FALSE(hint->activeSelf()) << "hidden by the first entry's routine";

    hint->setActive(true); // shown again by someone else: the second routine still hides it
    runUntil(second + 5.9);
    EXPECT_TRUE(hint->activeSelf());
    runUntil(second + 6.1);
    EXPECT_FALSE(hint->activeSelf());
}

// ---- Blinkers -----------------------------------------------------------------------------------

// Both blinkers: on 0.5 s, off 0.5 s, the first time 0.5 s after creation; the state stands
// still while the game is paused and when the routine is stopped by name; deactivating the
// carrier ends the blinking for good.
TEST(SignalBlinker, LitHalfOfEverySecondUntilStoppedOrDeactivated) {
    struct Blinker {
        const char* what;
        // Makes the blinker on `carrier`; returns whether its lamp is lit.
        std::function<std::function<bool()>(lp::Engine&, lp::GameObject* carrier)> make;
    };
    const std::vector<Blinker> blinkers = {
        {"lamp object",
         [](lp::Engine& e, lp::GameObject* carrier) -> std::function<bool()> {
             lp::GameObject* lamp = e.createObject("Lamp");
             lamp->setActive(true); // the scene's state stays until the first step
             carrier->addComponent<SignalControlScript>()->signalObject = lamp;
             return [lamp] { return lamp->activeSelf(); };
         }},
        {"glow",
         [](lp::Engine&, lp::GameObject* carrier) -> std::function<bool()> {
             lp::Light* halo = carrier->addComponent<lp::Light>();
             halo->on = true;
             carrier->addComponent<RedLight>();
             return [halo] { return halo->on; };
         }},
    };
    for (const Blinker& b : blinkers) {
        SCOPED_TRACE(b.what);
        ControllerScene::resetState();
        lp::Engine e;
        constexpr float dt = 1.0f / 64;
        auto runUntil = [&](double t) {
            while (e.time() + 1e-9 < t)
                e.step(dt);
        };
        lp::GameObject* post = e.createObject("SignalPost");
        std::function<bool()> lit = b.make(e, post);
        auto* script = dynamic_cast<lp::Behaviour*>(post->components().back().get());
        ASSERT_NE(script, nullptr);

        const std::vector<std::pair<double, bool>> timeline = {{0.25, true}, {0.75, true},  {1.25, false},
                                                               {1.75, true}, {2.25, false}, {2.75, true}};
        for (auto [t, on] : timeline) {
            runUntil(t);
            EXPECT_EQ(lit(), on) << "at " << t << " s";
        }

        // Paused: the lamp keeps its state.
        lp::Time::setTimeScale(0);
        for (int i = 0; i < 64 * 3; ++i)
            e.step(dt);
        EXPECT_TRUE(lit());
        lp::Time::setTimeScale(1);
        runUntil(e.time() + 0.5);
        EXPECT_FALSE(lit());

        // Stopped by name: the state stays and no new run begins.
        script->StopCoroutine("waitForsignalBlink");
        runUntil(e.time() + 2);
        EXPECT_FALSE(lit());
        EXPECT_FALSE(script->isRoutineRunning("waitForsignalBlink"));

        // Deactivating the carrier ends a running blink; activating it again does not restart it.
        script->StartCoroutine("waitForsignalBlink");
        runUntil(e.time() + 0.75);
        EXPECT_TRUE(lit());
        post->setActive(false);
        post->setActive(true);
        runUntil(e.time() + 2);
        EXPECT_TRUE(lit());
        EXPECT_FALSE(script->isRoutineRunning("waitForsignalBlink"));
    }
}
