// The in-drive commands: the command table, the turn buttons and their windows, the emergency
// brake, camera cycling and the tunnel view, pause and resume (and the back key), the sound
// and music switches, the distance counter and the accuracy meter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ControllerTestScene.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/Live_Accuracy_CHECK.h"
#include "drive/Station_Distance_Count.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using drive_test::ControllerScene;
using lp::PlayerPrefs;

namespace {

// Stands in for the sound manager on "SOUND": records the operations called on it.
class SoundRecorder : public lp::ComponentOf<SoundRecorder, lp::Behaviour> {
  public:
    // Names in call order, so a test can compare the whole list and notice an extra call as well
    // as an absent one. The tests clear it once the scene is built, which keeps start-up calls out
    // of the comparison.
    std::vector<std::string> calls;
};

// Every scene resets through resetState and so comes here again, while the type registry outlives
// the scenes. The static flag lets the first call register the type and turns the later ones into
// no-ops.
void registerSoundRecorder() {
    static bool done = false;
    if (done) return;
    done = true;
    auto t = lp::Registry::add<SoundRecorder>("SoundRecorderForTests");
    for (const char* m :
         {"BT_XP_Require_For_LVL_OPEN", "Station_Sound_Stop", "Rain_Sound_Stop", "Game_PlaySound_Start",
          "Game_PlaySound_Stop", "Loading_SC_Sound_Stop", "LVL_Complete_Sound", "BT_CLICK_Sound"}) {
        // The handler stored in the registry outlives this loop, so it captures its own copy of
        // the name. The argument passed with a call is ignored; only the name is recorded.
        std::string name = m;
        t.method(name, std::function<void(SoundRecorder&, const lp::Arg&)>(
                           [name](SoundRecorder& r, const lp::Arg&) { r.calls.push_back(name); }));
    }
}

constexpr float kStep = 1.0f / 64; // exact in binary, so waits end on whole frames

// A driving scene with the command handler on "AllScripts", its panels, three driving cameras,
// a horn, a brake sound, a fog light with its button icon, the two switches and "CameraBtn".
struct CommandScene {
    // The raw pointers below refer to objects created in this engine, so they are good only as
    // long as it lives. The constructor also gives the engine a callback that holds this struct's
    // address, so a scene must not be copied or moved.
    lp::Engine engine;
    // Scene names in the order the engine asked for them. The objects made by the constructor do
    // not come through a scene load, so an empty list means that no load has been carried out.
    std::vector<std::string> scenesBuilt;
    lp::GameObject* allScripts = nullptr;
    GeneralFunctions* gf = nullptr;
    // The position in the list is what counts: the command handler opens index 4 for a pause and
    // index 5 for the exit confirmation.
    std::vector<lp::GameObject*> panels;
    std::vector<lp::Camera*> cameras;
    lp::AudioSource* horn = nullptr;
    lp::AudioSource* brake = nullptr;
    lp::GameObject* fogLight = nullptr;
    lp::Image* lightIcon = nullptr;
    lp::GameObject* soundSwitch = nullptr;
    lp::GameObject* musicSwitch = nullptr;
    lp::Button* cameraButton = nullptr;
    // Stays null unless the constructor is asked for the sound manager, so only tests that pass
    // true may use it.
    SoundRecorder* sound = nullptr;

    // Preferences, game state, advert counts and device records are static and would leak from one
    // test into the next. The method is static itself so that tests which build their own engine
    // can start from the same state without a CommandScene.
    static void resetState() {
        PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::Ads::reset();
        lp::Ads::requestInterstitial(); // an advert is ready, so every request shows one
        lp::Device::resetRecord();
        lp::registerEngineTypes();
        lp::registerGameTypes();
        registerSoundRecorder();
    }

    // The order matters: the reset comes first because it deletes all preferences, then the
    // objects are made and wired, and the first frame runs last, so that the command handler's
    // Start finds its references in place.
    explicit CommandScene(bool withSoundManager = false) {
        resetState();
        // Accepts any scene name and builds nothing for it, so a load succeeds and leaves its name
        // as the evidence.
        engine.addSceneSource([this](lp::Engine&, const std::string& name, std::string&) {
            scenesBuilt.push_back(name);
            return true;
        });
        if (withSoundManager) sound = engine.createObject("SOUND")->addComponent<SoundRecorder>();
        allScripts = engine.createObject("AllScripts");
        gf = allScripts->addComponent<GeneralFunctions>();
        for (int i = 0; i < 6; ++i) {
            auto* p = engine.createObject("Panel" + std::to_string(i));
            p->setActive(false);
            panels.push_back(p);
        }
        for (int i = 0; i < 3; ++i) {
            auto* c = engine.createObject("DriveCam" + std::to_string(i))->addComponent<lp::Camera>();
            // Exactly one camera is on at the start, index 0, which is where the handler's camera
            // counter begins as well.
            c->setEnabled(i == 0);
            cameras.push_back(c);
        }
        horn = engine.createObject("Horn")->addComponent<lp::AudioSource>();
        horn->clip = "horn";
        brake = engine.createObject("Brake")->addComponent<lp::AudioSource>();
        brake->clip = "brake";
        fogLight = engine.createObject("FogLight");
        fogLight->setActive(false);
        lightIcon = engine.createObject("LightBtn")->addComponent<lp::Image>();
        soundSwitch = engine.createObject("SoundSwitch");
        soundSwitch->addComponent<lp::Image>();
        musicSwitch = engine.createObject("MusicSwitch");
        musicSwitch->addComponent<lp::Image>();
        cameraButton = engine.createObject("CameraBtn")->addComponent<lp::Button>();

        gf->popupBG = panels;
        gf->variousTrainCamera = cameras;
        gf->hornSound = horn;
        gf->breakSound = brake;
        gf->fogLight = fogLight;
        gf->lightImg = lightIcon;
        // Index 0 is the icon for the light being off and index 1 the one for it being on;
        // swapping them would reverse the button's picture.
        gf->lightOnOff = {"light_off_icon", "light_on_icon"};
        gf->soundButton = soundSwitch;
        gf->musicButton = musicSwitch;
        // Pairs in a fixed order: sound on, sound off, music on, music off. The switch tests
        // expect these names for the matching settings.
        gf->changeSoundButtons = {"sound_on", "sound_off", "music_on", "music_off"};
        gf->buttonClip = "click";
        step(); // Start
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.step(kStep);
    }
    // Counts real time, so it also gets through a paused drive. The small tolerance keeps a
    // rounding error from adding a frame. A wait that is no multiple of the frame runs to the next
    // whole one: 0.6 s is 38.4 frames of 1/64 s, so 39 are stepped.
    void runFor(double seconds) {
        const double end = engine.unscaledTime() + seconds;
        while (engine.unscaledTime() + 1e-9 < end)
            engine.step(kStep);
    }
    std::string sprite(lp::GameObject* o) const { return o->getComponent<lp::Image>()->sprite; }
    // Returns the index of the single enabled camera, -1 if none is enabled and -2 if several are.
    // A comparison with an index therefore also proves that the other cameras are off.
    int enabledCamera() const {
        int found = -1;
        for (size_t i = 0; i < cameras.size(); ++i)
            if (cameras[i]->enabled()) {
                if (found != -1) return -2; // more than one
                found = static_cast<int>(i);
            }
        return found;
    }
    // Asks for both signs of a finished load: the source was last called for this name, and the
    // engine now reports it as its scene. The check for an empty list must come first, because
    // back() on an empty vector is undefined.
    bool loaded(const std::string& name) const {
        return !scenesBuilt.empty() && scenesBuilt.back() == name && engine.sceneName() == name;
    }
};

} // namespace

// ---- The command table --------------------------------------------------------------------------

TEST(GeneralFunctionsCommands, EveryCommandOfTheTable) {
    // The steps run as arrange, command, check. A check may go on stepping frames or press further
    // buttons, since the scene is thrown away after its case.
    struct Case {
        const char* command;
        std::function<void(CommandScene&)> arrange;
        std::function<void(CommandScene&)> check;
    };
    const auto nothing = [](CommandScene&) {};
    const std::vector<Case> cases = {
        {"pauseBtn", nothing,
         [](CommandScene& s) {
             EXPECT_EQ(lp::Time::timeScale(), 0.0f);
             EXPECT_EQ(lp::AudioListener::volume(), 0.0f);
             EXPECT_TRUE(s.panels[4]->activeSelf());
             EXPECT_TRUE(s.gf->drivePaused());
         }},
        {"resumeBtn", [](CommandScene& s) { s.gf->buttonClicked("pauseBtn"); },
         [](CommandScene& s) {
             EXPECT_EQ(lp::Time::timeScale(), 1.0f);
             EXPECT_EQ(lp::AudioListener::volume(), 1.0f);
             EXPECT_FALSE(s.panels[4]->activeSelf());
             EXPECT_FALSE(s.gf->drivePaused());
         }},
        {"homeBtn", [](CommandScene&) { lp::Time::setTimeScale(0); },
         [](CommandScene& s) {
             // The case starts with time stopped, as it is when home is pressed from the pause
             // panel, so a scale of 1 here shows that the command itself starts time again.
             EXPECT_EQ(lp::Time::timeScale(), 1.0f);
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::HOME_BTN_CLICK), 1);
             // The command only requests the scene; the engine carries the load out during the
             // following frame.
             s.step();
             EXPECT_TRUE(s.loaded("Loading"));
         }},
        {"nextBtn",
         [](CommandScene&) {
             // Level 5 is unlocked, so nothing holds the step from 3 to 4 back. The two flags are
             // set beforehand to show that the command clears them for the next drive.
             GameManager::levelNo = 3;
             GameManager::setLevelUnlocked(5);
             GameManager::isGameOver = GameManager::isTrainStop = true;
         },
         [](CommandScene& s) {
             EXPECT_EQ(GameManager::levelNo, 4);
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::CURRENT_SELECTED_LEVEL), 4);
             EXPECT_FALSE(GameManager::isGameOver);
             EXPECT_FALSE(GameManager::isTrainStop);
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::NEXT_LVL_CLICK), 1);
             s.step();
             EXPECT_TRUE(s.loaded("Loading"));
         }},
        {"upgradeBtn", nothing,
         [](CommandScene& s) {
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::Upgrade_SCR_CLICK), 1);
             s.step();
             EXPECT_TRUE(s.loaded("HomeScene"));
         }},
        {"playBtn",
         [](CommandScene&) {
             lp::Time::setTimeScale(0);
             GameManager::speed = 40;
         },
         [](CommandScene& s) {
             EXPECT_EQ(lp::Time::timeScale(), 1.0f);
             EXPECT_EQ(GameManager::speed, 0);
             EXPECT_TRUE(s.scenesBuilt.empty()); // the load waits for the next frame
             s.step(2);
             EXPECT_TRUE(s.loaded("Loading"));
         }},
        {"rateUsBtn", nothing,
         [](CommandScene&) {
             ASSERT_EQ(lp::Device::openedURLs().size(), 1u);
             EXPECT_EQ(lp::Device::openedURLs()[0], GameManager::gameURL);
         }},
        {"exitBtn", nothing,
         [](CommandScene& s) {
             EXPECT_TRUE(s.gf->isBackBtnPressed);
             EXPECT_TRUE(s.panels[5]->activeSelf());
         }},
        {"lightBtn", nothing,
         [](CommandScene& s) {
             EXPECT_TRUE(s.fogLight->activeSelf());
             EXPECT_EQ(s.lightIcon->sprite, "light_on_icon");
             // The field reads opposite to the lamp: it is false after the press that lit it and
             // true after the press that put it out. It tells what the next press will do.
             EXPECT_FALSE(s.gf->isLightOn);
             s.gf->buttonClicked("lightBtn");
             EXPECT_FALSE(s.fogLight->activeSelf());
             EXPECT_EQ(s.lightIcon->sprite, "light_off_icon");
             EXPECT_TRUE(s.gf->isLightOn);
         }},
        {"hornBtn", nothing, [](CommandScene& s) { EXPECT_EQ(s.horn->playCount(), 1); }},
        {"cameraBtn", nothing, [](CommandScene& s) { EXPECT_EQ(s.enabledCamera(), 1); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CommandScene s;
        // Read before arrange runs, so that an advert shown by the preparation is counted too. The
        // resume case depends on this: its one advert comes from the pause that arrange performs.
        const int adsBefore = lp::Ads::interstitialsShown();
        c.arrange(s);
        s.gf->buttonClicked(c.command);
        c.check(s);
        const std::string cmd = c.command;
        const bool advert = cmd == "pauseBtn" || cmd == "resumeBtn" || cmd == "homeBtn" || cmd == "nextBtn";
        // "resumeBtn" was preceded by a pause, which showed the advert.
        EXPECT_EQ(lp::Ads::interstitialsShown() - adsBefore, advert ? 1 : 0);
    }
}

TEST(GeneralFunctionsCommands, RetryAsksTheSoundManagerForTheReplayOffer) {
    {
        CommandScene s(/*withSoundManager=*/true);
        // Drops whatever start-up called, so that the comparison below covers the retry command
        // alone. The exact list also proves that none of the other recorded operations, such as
        // the click sound, was called.
        s.sound->calls.clear();
        s.gf->buttonClicked("retryBtn");
        EXPECT_EQ(lp::Ads::interstitialsShown(), 1);
        EXPECT_EQ(s.sound->calls, std::vector<std::string>{"BT_XP_Require_For_LVL_OPEN"});
    }
    {
        CommandScene s; // no "SOUND": the advert only
        s.gf->buttonClicked("retryBtn");
        EXPECT_EQ(lp::Ads::interstitialsShown(), 1);
    }
}

TEST(GeneralFunctionsCommands, NextStaysAtTheLastPlayableLevelAndAtTheUnlockedLimit) {
    struct Case {
        int level, unlocked, expected;
    };
    // From 7 the command goes to 8, but from 8 it stays there although 11 levels are unlocked.
    // Level 2 stays because only 2 are unlocked, and level 0 moves up to 1, which is just within
    // its limit.
    for (const Case c : {Case{8, 11, 8}, Case{7, 11, 8}, Case{2, 2, 2}, Case{0, 1, 1}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " unlocked " + std::to_string(c.unlocked));
        CommandScene s;
        GameManager::levelNo = c.level;
        GameManager::setLevelUnlocked(c.unlocked);
        s.gf->buttonClicked("nextBtn");
        EXPECT_EQ(GameManager::levelNo, c.expected);
    }
}

TEST(GeneralFunctionsCommands, UnknownEmptyAndShareNamesDoNothing) {
    // Command names are compared whole and with their case: "PauseBtn" and "hornbtn" differ from
    // real commands only by a capital letter, and "pause" only by its ending.
    for (const char* name : {"", "pause", "PauseBtn", "shareBtn", "hornbtn"}) {
        SCOPED_TRACE(std::string("'") + name + "'");
        CommandScene s;
        s.gf->buttonClicked(name);
        EXPECT_EQ(lp::Time::timeScale(), 1.0f);
        EXPECT_EQ(lp::Ads::interstitialsShown(), 0);
        EXPECT_EQ(s.horn->playCount(), 0);
        EXPECT_EQ(s.enabledCamera(), 0);
        EXPECT_TRUE(lp::Device::sharedTexts().empty());
        for (auto* p : s.panels)
            EXPECT_FALSE(p->activeSelf());
        // Scene loads wait for a later frame, so the absence of one can be judged only after some
        // frames have passed.
        s.step(2);
        EXPECT_TRUE(s.scenesBuilt.empty());
    }
}

TEST(GeneralFunctionsCommands, HornAndBrakeSoundsOnlyWhileSoundIsOn) {
    CommandScene s;
    // The stored setting is inverted: 1 switches the sound off and 0 switches it on.
    GameManager::setSoundOnOff(1);
    s.gf->buttonClicked("hornBtn");
    s.gf->buttonClicked("BreakClicked");
    EXPECT_EQ(s.horn->playCount(), 0);
    EXPECT_EQ(s.brake->playCount(), 0);
    GameManager::setSoundOnOff(0);
    s.gf->buttonClicked("hornBtn");
    s.gf->buttonClicked("BreakClicked");
    EXPECT_EQ(s.horn->playCount(), 1);
    EXPECT_EQ(s.brake->playCount(), 1);
}

// ---- Turn buttons ---------------------------------------------------------------------------------

TEST(GeneralFunctionsTurns, ATurnActsOnlyInsideItsWindowAndAfterTheTurnBeforeIt) {
    using W = bool GeneralFunctions::*;
    using F = bool*;
    // A window is a bool member of the component, so it is named by a pointer to member and
    // applied to the scene's own handler. A branch flag is a static of GameManager, so a plain
    // pointer reaches it. This lets one table describe both sides.
    struct Case {
        const char* what;
        const char* command;
        std::vector<W> open;  // windows open
        std::vector<F> taken; // branch flags already set
        F expectedFlag;       // flag the command sets, or null
        W closedWindow;       // window it closes
        const char* key;      // key written 1
    };
    // The rule behind the rows: a first turn needs only its open window, while a later one also
    // needs the flag of the turn before it on the same side. When two windows are open the earlier
    // one wins, even if its turn was already taken.
    const std::vector<Case> cases = {
        {"right, no window", "RBtn", {}, {}, nullptr, nullptr, nullptr},
        {"right, first window",
         "RBtn",
         {&GeneralFunctions::isFirstRight},
         {},
         &GameManager::isFirstRightTurn,
         &GeneralFunctions::isFirstRight,
         Keys::FIRST_RT},
        {"right, second window before the first turn",
         "RBtn",
         {&GeneralFunctions::isSecondRight},
         {},
         nullptr,
         nullptr,
         nullptr},
        {"right, second window",
         "RBtn",
         {&GeneralFunctions::isSecondRight},
         {&GameManager::isFirstRightTurn},
         &GameManager::isSecondRightTurn,
         &GeneralFunctions::isSecondRight,
         Keys::SECOND_RT},
        {"right, third window",
         "RBtn",
         {&GeneralFunctions::isThirdRight},
         {&GameManager::isSecondRightTurn},
         &GameManager::isThridRightTurn,
         &GeneralFunctions::isThirdRight,
         Keys::THIRD_RT},
        {"right, third window before the second turn",
         "RBtn",
         {&GeneralFunctions::isThirdRight},
         {&GameManager::isFirstRightTurn},
         nullptr,
         nullptr,
         nullptr},
        {"right, fourth window",
         "RBtn",
         {&GeneralFunctions::isFourthRight},
         {&GameManager::isThridRightTurn},
         &GameManager::isFourthRightTurn,
         &GeneralFunctions::isFourthRight,
         Keys::FORTH_RT},
        {"right, first and second open: the first acts",
         "RBtn",
         {&GeneralFunctions::isFirstRight, &GeneralFunctions::isSecondRight},
         {&GameManager::isFirstRightTurn},
         &GameManager::isFirstRightTurn,
         &GeneralFunctions::isFirstRight,
         Keys::FIRST_RT},
        {"right, only left windows", "RBtn", {&GeneralFunctions::isFirstLeft}, {}, nullptr, nullptr, nullptr},
        {"left, no window", "LBtn", {}, {}, nullptr, nullptr, nullptr},
        {"left, first window",
         "LBtn",
         {&GeneralFunctions::isFirstLeft},
         {},
         &GameManager::isFirstLeftTurn,
         &GeneralFunctions::isFirstLeft,
         Keys::FIRST_LT},
        {"left, second window before the first turn",
         "LBtn",
         {&GeneralFunctions::isSecondLeft},
         {},
         nullptr,
         nullptr,
         nullptr},
        {"left, second window",
         "LBtn",
         {&GeneralFunctions::isSecondLeft},
         {&GameManager::isFirstLeftTurn},
         &GameManager::isSecondLeftTurn,
         &GeneralFunctions::isSecondLeft,
         Keys::SECOND_LT},
        {"left, third window",
         "LBtn",
         {&GeneralFunctions::isThirdLeft},
         {&GameManager::isSecondLeftTurn},
         &GameManager::isThirdLeftTurn,
         &GeneralFunctions::isThirdLeft,
         Keys::THIRD_LT},
        {"left, only right windows",
         "LBtn",
         {&GeneralFunctions::isFirstRight},
         {},
         nullptr,
         nullptr,
         nullptr},
    };
    // All these flags are checked in every case, so a command that also raised a flag of another
    // turn, or of the other side, would be noticed.
    const std::vector<F> allFlags = {&GameManager::isFirstRightTurn, &GameManager::isSecondRightTurn,
                                     &GameManager::isThridRightTurn, &GameManager::isFourthRightTurn,
                                     &GameManager::isFirstLeftTurn,  &GameManager::isSecondLeftTurn,
                                     &GameManager::isThirdLeftTurn};
    const std::vector<const char*> allKeys = {Keys::FIRST_RT, Keys::SECOND_RT, Keys::THIRD_RT, Keys::FORTH_RT,
                                              Keys::FIRST_LT, Keys::SECOND_LT, Keys::THIRD_LT};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandScene s;
        // Windows and flags are set directly after the scene's reset, without going through the
        // button, so no preference key has been written when the command comes.
        for (W w : c.open)
            s.gf->*w = true;
        for (F f : c.taken)
            *f = true;
        s.gf->buttonClicked(c.command);
        for (F f : allFlags) {
            // True for the flag the command should set and for those set beforehand. For "right,
            // second window" that makes the first and second right flags true and the other five
            // false.
            bool expected = f == c.expectedFlag;
            for (F t : c.taken)
                expected = expected || f == t;
            EXPECT_EQ(*f, expected);
        }
        // Only the window that was used closes. Where the case names none, the null pointer equals
        // no window, so every opened one is expected to be open still.
        for (W w : c.open)
            EXPECT_EQ(s.gf->*w, w != c.closedWindow);
        // The key test comes before the string is built, so a case without a key expects 0
        // everywhere and no string is made from a null pointer. Flags set beforehand leave their
        // keys at 0, as only the command writes one.
        for (const char* k : allKeys)
            EXPECT_EQ(PlayerPrefs::GetInt(k), c.key && std::string(k) == c.key ? 1 : 0) << k;
    }
}

// ---- Emergency brake ------------------------------------------------------------------------------

namespace {

// The brake with the controller's lever but without its speed steps: the controller is on the
// scene but switched off, and the lever's change event is not bound.
struct BrakeScene : CommandScene {
    lp::Slider* lever = nullptr;
    GamePlayManager* gpm = nullptr;
    // The base scene has already reset the preferences and run its first frame, so the train and
    // its brake rating are stored here, where the reset cannot wipe them. The controller is
    // switched off before a frame can start it. The lever gets its maximum before its value, so
    // that a value as high as 220 is within range, and the value is set without raising a change
    // event.
    BrakeScene(int brakeRating, int speed, float leverValue) {
        PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 2);
        PlayerPrefs::SetInt(Keys::trainBrake(2), brakeRating);
        gpm = engine.createObject("Controller")->addComponent<GamePlayManager>();
        gpm->setEnabled(false);
        lever = engine.createObject("SpeedSlider")->addComponent<lp::Slider>();
        lever->setMaxValue(220);
        lever->setValueWithoutNotify(leverValue);
        gpm->speedUpSlider = lever;
        GameManager::speed = speed;
    }
    struct Change {
        double t;
        int speed;
        float lever;
    };
    // Returns one entry per frame in which the speed changed, with the lever read at the end of
    // that frame. It runs on drive time, which stands still at a time scale of 0, so it must not
    // be used while the drive is paused.
    std::vector<Change> record(double seconds) {
        std::vector<Change> out;
        const double start = engine.time();
        int last = GameManager::speed;
        const double end = start + seconds;
        while (engine.time() < end) {
            step();
            if (GameManager::speed != last) {
                out.push_back({engine.time() - start, GameManager::speed, lever->value()});
                last = GameManager::speed;
            }
        }
        return out;
    }
};

} // namespace

TEST(GeneralFunctionsBrake, FromOneHundredToStandstillEveryPointSixSeconds) {
    BrakeScene s(/*brakeRating=*/15, /*speed=*/100, /*leverValue=*/220);
    s.gf->buttonClicked("BreakClicked");
    // The first step is taken at once.
    EXPECT_EQ(GameManager::speed, 85);
    // With a rating of 15 the speed falls by 15 and the lever by 20 a step, down to speed 10. From
    // there a step takes 2 off the speed and 10 off the lever, which gives the even tail of the
    // lists below.
    EXPECT_FLOAT_EQ(s.lever->value(), 200);
    // Recording begins after the immediate first step, so the lists start with the second. The ten
    // remaining steps take a little over 6 s; the rest of the 10 s would reveal an eleventh.
    const auto changes = s.record(10);

    const std::vector<int> speeds = {70, 55, 40, 25, 10, 8, 6, 4, 2, 0};
    const std::vector<float> levers = {180, 160, 140, 120, 100, 90, 80, 70, 60, 50};
    ASSERT_EQ(changes.size(), speeds.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(changes[i].speed, speeds[i]);
        EXPECT_FLOAT_EQ(changes[i].lever, levers[i]);
        // 0.6 s after the step before, to the next whole frame.
        const double interval = changes[i].t - (i == 0 ? 0.0 : changes[i - 1].t);
        // The wait ends on the first frame at or after 0.6 s, so the interval may be longer by
        // less than one frame but not shorter. The tolerance only absorbs rounding in the
        // subtraction.
        EXPECT_GE(interval, 0.6 - 1e-9);
        EXPECT_LT(interval, 0.6 + kStep);
    }
    // The routine ends by itself at standstill, without the button being released.
    EXPECT_FALSE(s.gf->isRoutineRunning("waitForEmargencyBreak"));
}

TEST(GeneralFunctionsBrake, LowRatingMovesTheLeverByTenAndTheLeverStopsAtItsMinimum) {
    BrakeScene s(/*brakeRating=*/8, /*speed=*/40, /*leverValue=*/15);
    s.gf->buttonClicked("BreakClicked");
    EXPECT_EQ(GameManager::speed, 32);
    // At a rating of 8 the lever gives way by 10, where ratings of 10 and 15 move it by 20 at
    // higher speeds.
    EXPECT_FLOAT_EQ(s.lever->value(), 5);
    // This wait covers 39 frames, about 0.61 s, which is room for exactly one more step.
    s.runFor(0.6);
    EXPECT_EQ(GameManager::speed, 24);
    // Another 10 off the lever's 5 would be -5; the lever holds at its minimum of 0 while the
    // speed still falls by the full 8.
    EXPECT_FLOAT_EQ(s.lever->value(), 0);
}

TEST(GeneralFunctionsBrake, ElevenTakesOneStepAndOneDoesNothing) {
    {
        BrakeScene s(15, 11, 50);
        s.gf->buttonClicked("BreakClicked");
        // At 11 the step is 10 and not the rating of 15, and the lever moves by 10 instead of 20.
        // The speed left over, 1, is too low for another step, so the routine ends there.
        EXPECT_EQ(GameManager::speed, 1);
        EXPECT_FLOAT_EQ(s.lever->value(), 40);
        s.runFor(3);
        EXPECT_EQ(GameManager::speed, 1);
        EXPECT_FLOAT_EQ(s.lever->value(), 40);
        EXPECT_FALSE(s.gf->isRoutineRunning("waitForEmargencyBreak"));
    }
    {
        // Starting at 1 there is nothing to take off, so the press leaves the lever where it was
        // too.
        BrakeScene s(15, 1, 50);
        s.gf->buttonClicked("BreakClicked");
        s.runFor(2);
        EXPECT_EQ(GameManager::speed, 1);
        EXPECT_FLOAT_EQ(s.lever->value(), 50);
    }
}

TEST(GeneralFunctionsBrake, ReleaseStopsTheBrake) {
    BrakeScene s(10, 100, 200);
    s.gf->buttonClicked("BreakClicked");
    s.runFor(0.6 + kStep);
    // Two steps of 10 have been taken, one at the press and one after 0.6 s, and the lever has
    // gone from 200 by way of 180 to 160. The 3 s after the release are long enough for several
    // more steps if the routine were still running.
    EXPECT_EQ(GameManager::speed, 80);
    s.gf->buttonClicked("BreakRelease");
    s.runFor(3);
    EXPECT_EQ(GameManager::speed, 80);
    EXPECT_FLOAT_EQ(s.lever->value(), 160);
}

TEST(GeneralFunctionsBrake, ABrakeRatingAboveTheSpeedStopsAtZero) {
    // 21 less 30 would be -9, and the speed must not become negative.
    BrakeScene s(30, 21, 100);
    s.gf->buttonClicked("BreakClicked");
    EXPECT_EQ(GameManager::speed, 0);
}

TEST(GeneralFunctionsBrake, WithTheControllerTheSpeedStepsGoOnFromTheLoweredSpeed) {
    ControllerScene s({.controlRating = 8, .topSpeed = 220, .withCommands = true});
    s.step();
    s.lever->setValue(100);
    // The controller needs about 12.6 s for this at a rating of 8: 0.15 s to the first step and
    // then 99 steps of 0.125 s.
    ASSERT_TRUE(s.runUntil([] { return GameManager::speed == 100; }, 20));
    PlayerPrefs::SetInt(Keys::trainBrake(1), 15);
    s.gf->buttonClicked("BreakClicked");
    EXPECT_EQ(GameManager::speed, 85);
    EXPECT_EQ(s.gpm->maxSpeed, 80); // the lever handler took the lowered lever as its target
    // Released before the next brake step is due, so the way from 85 to 80 is made by the
    // controller's own steps of 1 towards the lowered lever. The wait afterwards shows that they
    // stop at that target.
    s.gf->buttonClicked("BreakRelease");
    ASSERT_TRUE(s.runUntil([] { return GameManager::speed == 80; }, 5));
    s.runFor(2);
    EXPECT_EQ(GameManager::speed, 80);
}

// ---- Cameras --------------------------------------------------------------------------------------

TEST(GeneralFunctionsCameras, CameraButtonCyclesAndTheTunnelViewReturnsToTheDriversChoice) {
    CommandScene s;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        s.gf->buttonClicked("cameraBtn");
        seen.push_back(s.enabledCamera());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));

    // The tunnel shows the last of the three cameras and locks the button, so the driver cannot
    // change the choice meanwhile. Leaving brings back index 1, the camera of the last press, and
    // unlocks the button.
    s.gf->Camera_Tunnel_Enter();
    EXPECT_EQ(s.enabledCamera(), 2);
    EXPECT_FALSE(s.cameraButton->interactable);
    s.gf->Camera_Tunnel_Exit();
    EXPECT_EQ(s.enabledCamera(), 1);
    EXPECT_TRUE(s.cameraButton->interactable);
}

TEST(GeneralFunctionsCameras, NoCamerasNoCrash) {
    CommandScene s;
    s.gf->variousTrainCamera = {};
    s.gf->buttonClicked("cameraBtn");
    s.gf->Camera_Tunnel_Enter();
    s.gf->Camera_Tunnel_Exit();
    // An empty list and a list of null entries are different cases: here the index is valid but
    // there is no camera behind it. The counter still advances, from 0 to 1.
    s.gf->variousTrainCamera = {nullptr, nullptr};
    s.gf->buttonClicked("cameraBtn");
    s.gf->Camera_Tunnel_Enter();
    EXPECT_EQ(s.gf->cameraCounter, 1);
}

// ---- Pause, resume and the back key ---------------------------------------------------------------

TEST(GeneralFunctionsPause, PauseFreezesTheDriveTimerAndResumeContinuesIt) {
    ControllerScene s({.withCommands = true});
    // Half a second into a timer second, so that the pause falls between two ticks and not on one.
    s.runUntil(5.0 + 3.5); // start signal at 5 s, then three and a half seconds of drive
    const std::string before = s.timerLabel->text;
    const int secBefore = s.gpm->secTimer;
    ASSERT_GT(secBefore, 0);
    s.gf->buttonClicked("pauseBtn");
    // Frames are counted here because drive time stands still during the pause, and a wait for it
    // to pass would not end.
    for (int i = 0; i < 64 * 10; ++i)
        s.engine.step(ControllerScene::kStep); // 10 s of real time
    EXPECT_EQ(s.timerLabel->text, before);
    EXPECT_EQ(s.gpm->secTimer, secBefore);
    s.gf->buttonClicked("resumeBtn");
    s.runFor(1.0);
    // The half second left over from before the pause completes one tick; the next would come only
    // after 1.5 s. A clock that restarted or had run on during the pause would miss this figure.
    EXPECT_EQ(s.gpm->secTimer, secBefore + 1);
}

TEST(GeneralFunctionsPause, TheBackKeyPausesAndAPressAgainResumes) {
    CommandScene s;
    lp::Input input(s.engine);
    auto press = [&] {
        // The release gets a frame of its own, so that the next press is seen as a new one and not
        // as the same key still held.
        input.keyDown("Escape");
        s.step();
        input.keyUp("Escape");
        s.step();
    };
    press();
    EXPECT_EQ(lp::Time::timeScale(), 0.0f);
    EXPECT_TRUE(s.panels[4]->activeSelf());
    // Holding the key does not toggle again.
    input.keyDown("Escape");
    // Five frames with the key down count as one press. An odd number of toggles would look the
    // same at the end, so the advert count at the end of the test matters as well: each extra
    // pause would add to it.
    s.step(5);
    input.keyUp("Escape");
    s.step();
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
    EXPECT_FALSE(s.panels[4]->activeSelf());
    press();
    EXPECT_EQ(lp::Time::timeScale(), 0.0f);
    press();
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
    // Four presses made two pauses and two resumes, and only a pause shows an advert.
    EXPECT_EQ(lp::Ads::interstitialsShown(), 2);
}

TEST(GeneralFunctionsPause, TheBackKeyClosesTheExitConfirmationAndDoesNothingInTheHomeScene) {
    {
        CommandScene s;
        lp::Input input(s.engine);
        s.gf->buttonClicked("exitBtn");
        input.keyDown("Escape");
        // The first frame closes the confirmation. The key is still down in the second, which must
        // not go on to pause the drive with the same press.
        s.step(2);
        EXPECT_FALSE(s.panels[5]->activeSelf());
        EXPECT_FALSE(s.gf->isBackBtnPressed);
        EXPECT_EQ(lp::Time::timeScale(), 1.0f);
        EXPECT_FALSE(s.panels[4]->activeSelf());
    }
    {
        // This part needs an engine whose current scene is "HomeScene", so it loads one by that
        // name, and the scene source hands out the handler it creates there.
        CommandScene::resetState();
        lp::Engine e;
        GeneralFunctions* home = nullptr;
        e.addSceneSource([&](lp::Engine& eng, const std::string&, std::string&) {
            home = eng.createObject("AllScripts")->addComponent<GeneralFunctions>();
            return true;
        });
        ASSERT_TRUE(e.loadSceneNow("HomeScene"));
        lp::Input input(e);
        // Runs the handler's start-up before the key goes down, so that the press meets a
        // component already at work.
        e.step(kStep);
        input.keyDown("Escape");
        e.step(kStep);
        EXPECT_EQ(lp::Time::timeScale(), 1.0f);
        EXPECT_FALSE(home->drivePaused());
    }
}

// ---- Sound and music switches ---------------------------------------------------------------------

TEST(GeneralFunctionsSwitches, SoundSwitchTogglesTheSettingTheImageAndStopsTheAmbience) {
    CommandScene s(/*withSoundManager=*/true);
    auto* effects = s.engine.createObject("OtherSoundEffect")->addComponent<lp::AudioSource>();
    effects->transform().setPosition({3, 4, 5});
    auto* gpm = s.engine.createObject("Controller")->addComponent<GamePlayManager>();
    // The controller is here only for its otherSoundEffect reference; switched off, it starts none
    // of its drive routines.
    gpm->setEnabled(false);
    gpm->otherSoundEffect = effects;
    EXPECT_EQ(s.sprite(s.soundSwitch), "sound_on"); // start-up showed the states
    EXPECT_EQ(s.sprite(s.musicSwitch), "music_on");

    s.sound->calls.clear();
    // The playback log is shared by all audio sources, so it is emptied to leave only what the
    // switch itself plays.
    lp::AudioSource::clearPlaybackLog();
    s.gf->soundOnOff();
    EXPECT_FALSE(GameManager::isSoundOnOff());
    EXPECT_EQ(s.sprite(s.soundSwitch), "sound_off");
    EXPECT_EQ(s.sound->calls, (std::vector<std::string>{"Station_Sound_Stop", "Rain_Sound_Stop"}));
    EXPECT_TRUE(lp::AudioSource::playbackLog().empty()); // sound is off now: no click

    s.sound->calls.clear();
    s.gf->soundOnOff();
    EXPECT_TRUE(GameManager::isSoundOnOff());
    EXPECT_EQ(s.sprite(s.soundSwitch), "sound_on");
    // Switching the sound on again calls nothing on the sound manager; the ambience is stopped by
    // the switch but not restarted by it.
    EXPECT_TRUE(s.sound->calls.empty());
    ASSERT_EQ(lp::AudioSource::playbackLog().size(), 1u);
    const auto& click = lp::AudioSource::playbackLog().back();
    EXPECT_EQ(click.kind, lp::AudioSource::Kind::AtPoint);
    EXPECT_EQ(click.clip, "click");
    // The click is played at the position of the controller's effect source, which is why that
    // source was moved away from the origin.
    EXPECT_EQ(click.position, (lp::Vec3{3, 4, 5}));
}

TEST(GeneralFunctionsSwitches, MusicSwitchTogglesTheSettingTheImageAndTheDrivingMusic) {
    CommandScene s(/*withSoundManager=*/true);
    s.sound->calls.clear();
    s.gf->musicOnOff();
    EXPECT_FALSE(GameManager::isMusicOnOff());
    EXPECT_EQ(s.sprite(s.musicSwitch), "music_off");
    EXPECT_EQ(s.sound->calls, std::vector<std::string>{"Game_PlaySound_Stop"});
    s.sound->calls.clear();
    s.gf->musicOnOff();
    EXPECT_TRUE(GameManager::isMusicOnOff());
    EXPECT_EQ(s.sprite(s.musicSwitch), "music_on");
    EXPECT_EQ(s.sound->calls, std::vector<std::string>{"Game_PlaySound_Start"});
}

TEST(GeneralFunctionsSwitches, SwitchStatesAreShownFromTheSettingsOnlyWhenBothSwitchesExist) {
    CommandScene s;
    GameManager::setSoundOnOff(1);
    GameManager::setMusicOnOff(1);
    s.gf->onOffMusicSound();
    EXPECT_EQ(s.sprite(s.soundSwitch), "sound_off");
    EXPECT_EQ(s.sprite(s.musicSwitch), "music_off");
    GameManager::setSoundOnOff(0);
    s.gf->musicButton = nullptr;
    s.gf->onOffMusicSound();
    // The setting now says on, but the image still shows off: without the music switch the whole
    // refresh is skipped, not just the music half.
    EXPECT_EQ(s.sprite(s.soundSwitch), "sound_off");
}

// ---- Distance counter -----------------------------------------------------------------------------

namespace {

struct DistanceScene {
    lp::Engine engine;
    lp::GameObject* train = nullptr;
    Station_Distance_Count* counter = nullptr;
    lp::Label* label = nullptr;

    // The saved stop is stored after the reset, which would delete it, and before the first frame,
    // in which the counter starts and reads it. The train is placed before that frame too, because
    // the first scale is derived from its position.
    explicit DistanceScene(int savedStop = 0, lp::Vec3 trainAt = {0, 0, 0}) {
        CommandScene::resetState();
        PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, savedStop);
        train = engine.createObject("Train");
        train->transform().setPosition(trainAt);
        label = engine.createObject("DistanceLbl")->addComponent<lp::Label>();
        counter = engine.createObject("Counter")->addComponent<Station_Distance_Count>();
        // Three stations on a straight line with the length of the stretch leading to each: 10 km
        // over 100 units, 20 km over 200 and 5 km over 100. The scales are therefore 0.1, 0.1 and
        // 0.05 km a unit.
        counter->Station = {{0, 0, 100}, {0, 0, 300}, {0, 0, 400}};
        counter->STATION_KM = {10, 20, 5};
        counter->Train = train;
        counter->Distance_TXT = label;
        engine.step(kStep);
    }
    void moveTrain(float z) {
        train->transform().setPosition({0, 0, z});
        engine.step(kStep);
    }
    // The index must advance before Distatane_DIFF, which works out the scale of the stretch it
    // points to from where the train stands now. The frame then brings the label up to date.
    void nextStation() {
        ++Station_Distance_Count::NextStation;
        counter->Distatane_DIFF();
        engine.step(kStep);
    }
};

} // namespace

TEST(StationDistanceCount, KilometresFollowTheTrainAndNeverGoBack) {
    DistanceScene s;
    EXPECT_EQ(Station_Distance_Count::instance, s.counter);
    EXPECT_EQ(Station_Distance_Count::TotalStation, 3);
    EXPECT_EQ(Station_Distance_Count::NextStation, 0);
    EXPECT_FLOAT_EQ(Station_Distance_Count::TOTAL_Dist, 35);
    EXPECT_FLOAT_EQ(s.counter->KM_Dist, 0.1f);
    // The route total of 35 km less the 10 km of the stretch now being driven; the next station
    // takes off its 20 km as well and leaves 5.
    EXPECT_FLOAT_EQ(s.counter->ROUTE_KM_TOTAL, 25);
    EXPECT_EQ(s.label->text, "0 km");

    s.moveTrain(50);
    EXPECT_FLOAT_EQ(Station_Distance_Count::Current_Dist_KM, 5);
    EXPECT_EQ(s.label->text, "5 km");
    s.moveTrain(20); // backwards: the shown distance stays
    EXPECT_EQ(s.label->text, "5 km");
    s.moveTrain(100);
    s.nextStation(); // 200 units to station 1 for 20 km
    EXPECT_FLOAT_EQ(s.counter->KM_Dist, 0.1f);
    EXPECT_FLOAT_EQ(s.counter->ROUTE_KM_TOTAL, 5);
    EXPECT_EQ(s.label->text, "10 km");
    s.moveTrain(274);
    EXPECT_EQ(s.label->text, "27 km"); // 27.4 rounds to 27
    s.moveTrain(276);
    EXPECT_EQ(s.label->text, "28 km");
}

TEST(StationDistanceCount, AResumedDriveSkipsTheStretchesAlreadyDriven) {
    DistanceScene s(/*savedStop=*/3, /*trainAt=*/{0, 0, 300});
    // The saved number is one more than the index of the station ahead, so 3 gives index 2. The
    // label starts at 30 km, the 10 and 20 km of the two stretches already passed.
    EXPECT_EQ(Station_Distance_Count::NextStation, 2);
    EXPECT_FLOAT_EQ(s.counter->KM_Dist, 0.05f);    // 5 km over 100 units
    EXPECT_FLOAT_EQ(s.counter->ROUTE_KM_TOTAL, 0); // 35 − 10 − 20 − 5
    EXPECT_EQ(s.label->text, "30 km");
    s.moveTrain(350);
    EXPECT_EQ(s.label->text, "33 km"); // 32.5 rounds away from zero
}

TEST(StationDistanceCount, ASavedStationAtTheEndsOfTheIntRangeSkipsNoneOrAllOfTheRoute) {
    struct Case {
        int saved, nextStation;
        float routeLeft;
    };
    // The smallest int gives index 0, where simply subtracting one would overflow, and leaves 35 -
    // 10 = 25 km. The largest is held at 3, one past the last station, with the whole route taken
    // off.
    for (Case c :
         {Case{std::numeric_limits<int>::min(), 0, 25}, Case{std::numeric_limits<int>::max(), 3, 0}}) {
        SCOPED_TRACE(c.saved);
        DistanceScene s(c.saved);
        EXPECT_EQ(Station_Distance_Count::NextStation, c.nextStation);
        EXPECT_FLOAT_EQ(s.counter->ROUTE_KM_TOTAL, c.routeLeft);
    }
}

TEST(StationDistanceCount, AStretchBegunAtTheStationKeepsThePreviousScale) {
    DistanceScene s;
    s.moveTrain(300); // the train stands exactly at station 1 when its stretch begins
    s.nextStation();
    // The distance to station 1 is 0 here, so dividing the stretch's 20 km by it would give no
    // usable scale. The 0.1 of the stretch before stays in force.
    EXPECT_TRUE(std::isfinite(s.counter->KM_Dist));
    EXPECT_FLOAT_EQ(s.counter->KM_Dist, 0.1f);
    EXPECT_EQ(s.label->text, "30 km");
    s.moveTrain(310);
    EXPECT_TRUE(std::isfinite(Station_Distance_Count::Current_Dist_KM));
}

TEST(StationDistanceCount, MissingReferencesAreSkipped) {
    CommandScene::resetState();
    lp::Engine e;
    auto* c = e.createObject("Counter")->addComponent<Station_Distance_Count>();
    c->STATION_KM = {4, 6};
    e.step(kStep);
    EXPECT_FLOAT_EQ(Station_Distance_Count::TOTAL_Dist, 10);
    // Far past the end of both lists, so the calls below must check the index before using it. The
    // train, the label and the station positions are not set either.
    Station_Distance_Count::NextStation = 7;
    c->Distatane_DIFF();
    c->Distatane_DIFF_STATION();
    e.step(kStep);
    // The station count comes from the positions, not from the two lengths, which were
    // nevertheless added up to 10 km.
    EXPECT_EQ(Station_Distance_Count::TotalStation, 0);
}

// ---- Accuracy meter -------------------------------------------------------------------------------

TEST(LiveAccuracyCheck, ShowsThePercentAndFillsTheBar) {
    CommandScene::resetState();
    lp::Engine e;
    auto* meter = e.createObject("Meter")->addComponent<Live_Accuracy_CHECK>();
    meter->Accuracy_TXT = e.createObject("AccLbl")->addComponent<lp::Label>();
    meter->Accu_FillBar = e.createObject("AccBar")->addComponent<lp::Image>();
    struct Case {
        int accuracy;
        const char* text;
        float fill;
    };
    for (const Case c : {Case{0, "0%", 0}, Case{87, "87%", 0.87f}, Case{100, "100%", 1}}) {
        // Only the static value is changed; the meter picks it up in the next frame without being
        // called. The bar takes the percentage as a fraction, so 87 fills 0.87 of it.
        GameManager::accuracy = c.accuracy;
        e.step(kStep);
        EXPECT_EQ(meter->Accuracy_TXT->text, c.text);
        EXPECT_FLOAT_EQ(meter->Accu_FillBar->fillAmount, c.fill);
    }
}
