// The chain of scenes: the loading screen's choice of destination from the hand-over flags and the
// selected level, its background load held back until the progress counter is full, the drive
// state it clears, its tip and blinking signal; the panel buttons of a drive and of the home scene
// through the loading screen to their destination and the home scene's start-up there; the exit
// confirmation, the advert hook and the rate dialog's counting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "drive/GeneralFunctions.h"
#include "drive/Loading_Script.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

constexpr float kStep = 1.0f / 64; // exact in binary, so waits end on whole frames

// Stands in for the sound manager on "SOUND": records the operations called on it.
class FlowSoundRecorder : public lp::ComponentOf<FlowSoundRecorder, lp::Behaviour> {
  public:
    std::vector<std::string> calls;
};

void registerTypes() {
    lp::registerEngineTypes();
    lp::registerGameTypes();
    static bool done = false;
    if (done) return;
    done = true;
    auto t = lp::Registry::add<FlowSoundRecorder>("FlowSoundRecorderForTests");
    for (const char* m : {"Rain_Sound_Stop", "Loading_SC_Sound", "Game_PlaySound_Stop",
                          "Loading_SC_Sound_Stop", "Game_PlaySound_Start", "Station_Sound_Stop"}) {
        std::string name = m;
        t.method(name, std::function<void(FlowSoundRecorder&, const lp::Arg&)>(
                           [name](FlowSoundRecorder& r, const lp::Arg&) { r.calls.push_back(name); }));
    }
}

void resetState() {
    PlayerPrefs::DeleteAll();
    GameManager::resetAll();
    lp::Ads::reset();
    lp::Ads::requestInterstitial(); // an advert is ready, so every request shows one
    lp::Device::resetRecord();
    lp::Time::setTimeScale(1);
    Loading_Script::tipDraw = nullptr;
    registerTypes();
}

// A game whose scenes are built in code:
//   "Loading"    the loading screen: Loading_Script with its bar, labels and signal picture;
//   "level0".."level8"  a drive's command handler on "AllScripts" with its six panels;
//   "HomeScene"  the home scene's command handler with its six panels (first panel shown), only
//                when `withHome` is set; otherwise there is no such scene, as in the game today.
struct FlowGame {
    lp::Engine engine;
    bool withHome = true;
    std::vector<std::string> visited; // scenes shown, in order, each once per visit
    FlowSoundRecorder* sound = nullptr;

    explicit FlowGame(bool home = true, bool withSound = false) : withHome(home) {
        engine.addSceneSource([this](lp::Engine& e, const std::string& name, std::string&) {
            if (name == "Loading") return buildLoading(e);
            if (name == "HomeScene") return withHome && buildHandler(e, /*home=*/true);
            for (int n = 0; n <= 8; ++n)
                if (name == "level" + std::to_string(n)) return buildHandler(e, /*home=*/false);
            return false;
        });
        if (withSound) {
            auto* s = engine.createObject("SOUND");
            sound = s->addComponent<FlowSoundRecorder>();
            engine.dontDestroyOnLoad(s);
        }
    }

    static bool buildLoading(lp::Engine& e) {
        auto* screen = e.createObject("LoadingScreen");
        auto* script = screen->addComponent<Loading_Script>();
        script->Fill_Bar = e.createObject("ProgressBar", screen)->addComponent<lp::Image>();
        script->Fill_Bar->filled = true;
        script->Fill_Bar->setFillAmount(0);
        script->Count_TXT = e.createObject("ProgressTxt", screen)->addComponent<lp::Label>();
        script->Tips_TXT = e.createObject("TipTxt", screen)->addComponent<lp::Label>();
        script->Signal_Raw = e.createObject("Signal", screen)->addComponent<lp::RawImage>();
        script->Signal_Img = {"sig_red", "sig_yellow", "sig_double_yellow", "sig_green"};
        return true;
    }

    static bool buildHandler(lp::Engine& e, bool home) {
        auto* all = e.createObject("AllScripts");
        auto* gf = all->addComponent<GeneralFunctions>();
        for (int i = 0; i < 6; ++i) {
            auto* p = e.createObject("Panel" + std::to_string(i));
            p->setActive(home && i == 0);
            gf->popupBG.push_back(p);
        }
        return true;
    }

    void load(const std::string& name) {
        ASSERT_TRUE(engine.loadSceneNow(name));
        visited = {name};
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine.step(kStep);
            if (visited.empty() || visited.back() != engine.sceneName())
                visited.push_back(engine.sceneName());
        }
    }
    Loading_Script* loading() const { return engine.findObjectOfType<Loading_Script>(); }
    GeneralFunctions* handler() const { return engine.findObjectOfType<GeneralFunctions>(); }
    bool panelShown(int i) const {
        auto* p = engine.findIncludingInactive("Panel" + std::to_string(i));
        return p && p->activeSelf();
    }
};

} // namespace

// ---- Where the loading screen goes --------------------------------------------------------------

TEST(LoadingDestination, FromTheHandOverFlagsAndTheSelectedLevel) {
    struct Case {
        const char* what;
        int level;
        int next, home, upgrade; // flags before the loading screen
        const char* destination;
        int nextAfter, homeAfter, upgradeAfter; // flags once the destination is chosen
    };
    const Case cases[] = {
        {"level 4 selected", 4, 0, 0, 0, "level4", 0, 0, 0},
        {"the first level", 0, 0, 0, 0, "level0", 0, 0, 0},
        {"the last level with a driving scene", 8, 0, 0, 0, "level8", 0, 0, 0},
        {"level 9: no driving scene", 9, 0, 0, 0, "HomeScene", 0, 0, 0},
        {"level 10: no driving scene", 10, 0, 0, 0, "HomeScene", 0, 0, 0},
        {"level 11: no driving scene", 11, 0, 0, 0, "HomeScene", 0, 0, 0},
        {"a damaged selection below 0", -1, 0, 0, 0, "HomeScene", 0, 0, 0},
        {"next: left for the home scene", 3, 1, 0, 0, "HomeScene", 1, 0, 0},
        {"home: cleared here", 3, 0, 1, 0, "HomeScene", 0, 0, 0},
        {"next and home: next decides, home stays", 3, 1, 1, 0, "HomeScene", 1, 1, 0},
        {"upgrade is the home scene's, not ours", 2, 0, 0, 1, "level2", 0, 0, 1},
        {"a flag other than 1 asks for nothing", 5, 2, 7, 0, "level5", 2, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        GameManager::levelNo = c.level;
        PlayerPrefs::SetInt(Keys::NEXT_LVL_CLICK, c.next);
        PlayerPrefs::SetInt(Keys::HOME_BTN_CLICK, c.home);
        PlayerPrefs::SetInt(Keys::Upgrade_SCR_CLICK, c.upgrade);
        FlowGame g(/*home=*/false); // the home scene's start-up would clear "NEXT_LVL_CLICK"
        g.load("Loading");
        g.step(); // Start
        ASSERT_NE(g.loading(), nullptr);
        ASSERT_TRUE(g.loading()->async);
        EXPECT_EQ(g.loading()->async->sceneName, c.destination);
        EXPECT_FALSE(g.loading()->async->allowSceneActivation);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::NEXT_LVL_CLICK), c.nextAfter);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::HOME_BTN_CLICK), c.homeAfter);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::Upgrade_SCR_CLICK), c.upgradeAfter);
    }
}

// ---- The progress bar and the held-back activation ----------------------------------------------

TEST(LoadingProgress, OneStepAFrameAndTheDestinationOnlyOnceTheCounterIsFull) {
    resetState();
    GameManager::levelNo = 2;
    GameManager::speed = 40;
    GameManager::isGameOver = true;
    GameManager::isTrainStop = true;
    lp::Time::setTimeScale(0); // a paused drive left it at 0
    FlowGame g;
    g.load("Loading");
    Loading_Script* ls = g.loading();
    auto* bar = g.engine.find("ProgressBar")->getComponent<lp::Image>();
    auto* txt = g.engine.find("ProgressTxt")->getComponent<lp::Label>();

    g.step(); // Start
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
    EXPECT_EQ(GameManager::speed, 0);
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_FALSE(GameManager::isTrainStop);
    EXPECT_EQ(txt->text, "0 %");
    EXPECT_EQ(bar->fillAmount, 0.0f);
    std::shared_ptr<lp::AsyncLoad> async = ls->async;
    ASSERT_TRUE(async);

    // Frames 2 to 99: one step of the counter each; the label and the bar show the counter as it
    // stood when the frame began. The destination is ready (0.9) and waits.
    for (int frame = 2; frame <= 99; ++frame) {
        SCOPED_TRACE(frame);
        g.step();
        ASSERT_EQ(g.engine.sceneName(), "Loading");
        EXPECT_EQ(ls->counter, static_cast<float>(frame - 1));
        EXPECT_EQ(txt->text, std::to_string(frame - 2) + " %");
        EXPECT_FLOAT_EQ(bar->fillAmount, static_cast<float>(frame - 2) / 100);
        EXPECT_FLOAT_EQ(async->progress, 0.9f);
        EXPECT_FALSE(async->isDone);
    }
    // Frame 100: the counter reaches 99, the activation is released, the destination comes in.
    g.step();
    EXPECT_EQ(g.engine.sceneName(), "level2");
    EXPECT_TRUE(async->allowSceneActivation);
    EXPECT_TRUE(async->isDone);
    EXPECT_FLOAT_EQ(async->progress, 1.0f);
    EXPECT_EQ(g.loading(), nullptr) << "the loading screen is gone with its scene";
    g.step(5);
    EXPECT_EQ(g.visited, (std::vector<std::string>{"Loading", "level2"}));
}

TEST(LoadingProgress, AMissingHomeSceneLeavesTheLoadingScreenUpWithOneClearMessage) {
    resetState();
    PlayerPrefs::SetInt(Keys::HOME_BTN_CLICK, 1);
    FlowGame g(/*home=*/false);
    lp::log::Capture log;
    g.load("Loading");
    g.step(300);
    EXPECT_EQ(g.engine.sceneName(), "Loading");
    EXPECT_EQ(g.loading()->counter, Loading_Script::kFullCounter) << "the counter stops when full";
    EXPECT_TRUE(log.contains("SCENE: no scene named 'HomeScene'"));
    int ours = 0;
    for (const auto& line : log.lines())
        if (line.text.find("LOADING:") != std::string::npos) {
            ++ours;
            EXPECT_EQ(line.text, "LOADING: cannot open the scene 'HomeScene' (SCENE: no scene named "
                                 "'HomeScene'); the loading screen stays");
        }
    EXPECT_EQ(ours, 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::HOME_BTN_CLICK), 0);
}

TEST(LoadingProgress, AScreenWithoutItsWidgetsStillLeadsOn) {
    resetState();
    GameManager::levelNo = 1;
    lp::Engine e;
    e.addSceneSource([](lp::Engine& en, const std::string& name, std::string&) {
        if (name == "Loading") en.createObject("LoadingScreen")->addComponent<Loading_Script>();
        return name == "Loading" || name == "level1";
    });
    ASSERT_TRUE(e.loadSceneNow("Loading"));
    for (int i = 0; i < 100; ++i)
        e.step(kStep);
    EXPECT_EQ(e.sceneName(), "level1");
}

// ---- Tip and signal --------------------------------------------------------------------------------

TEST(LoadingTips, EachDrawShowsItsTipAndTheDrawCoversAllFourEvenly) {
    const char* const expected[] = {
        "blow horn at signal or direction and get 200 coins instant",
        "focus your eyes on speed limit and increase accuracy",
        "maintain your acuuracy above 90 and get more coins",
        "turn on wiper in rain and get 200 coins instant",
    };
    for (int draw = 0; draw < 4; ++draw) {
        SCOPED_TRACE(draw);
        resetState();
        Loading_Script::tipDraw = [draw] { return draw; };
        FlowGame g;
        g.load("Loading");
        g.step();
        EXPECT_EQ(g.engine.find("TipTxt")->getComponent<lp::Label>()->text, expected[draw]);
    }

    Loading_Script::tipDraw = nullptr;
    int seen[4] = {};
    for (int i = 0; i < 4000; ++i) {
        const int d = Loading_Script::drawTip();
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 3);
        ++seen[d];
    }
    for (int d = 0; d < 4; ++d)
        EXPECT_GT(seen[d], 800) << "tip " << d << " drawn " << seen[d] << " times in 4000";
    resetState();
}

TEST(LoadingSignal, FourFramesInTurnEveryThreeTenthsOfASecond) {
    resetState();
    GameManager::levelNo = 10;
    FlowGame g(/*home=*/false); // stays on the loading screen
    g.load("Loading");
    auto* raw = g.engine.find("Signal")->getComponent<lp::RawImage>();
    raw->texture = "start";
    g.step(); // Start: the first wait begins

    // A wait of 0.3 s ends on the 20th frame of 1/64 s; each run waits from there.
    std::vector<std::string> shown;
    std::vector<int> changeFrames;
    for (int frame = 1; frame <= 9 * 20; ++frame) {
        const std::string before = raw->texture;
        g.step();
        if (raw->texture != before) {
            shown.push_back(raw->texture);
            changeFrames.push_back(frame);
        }
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"sig_red", "sig_yellow", "sig_double_yellow", "sig_green", "sig_red",
                                        "sig_yellow", "sig_double_yellow", "sig_green", "sig_red"}));
    for (size_t i = 1; i < changeFrames.size(); ++i)
        EXPECT_EQ(changeFrames[i] - changeFrames[i - 1], 20);
    EXPECT_EQ(g.loading()->sig_index, 1);

    // With fewer frames than four, the missing ones are skipped and the cycle goes on.
    g.loading()->Signal_Img = {"only"};
    g.step(4 * 20);
    EXPECT_EQ(raw->texture, "only");
    g.loading()->Signal_Raw = nullptr;
    g.step(40);
}

TEST(LoadingSound, TheLoadingSoundStartsAndTheDriveSoundsStop) {
    resetState();
    FlowGame g(/*home=*/true, /*withSound=*/true);
    g.load("Loading");
    g.sound->calls.clear();
    g.step();
    EXPECT_EQ(g.sound->calls,
              (std::vector<std::string>{"Rain_Sound_Stop", "Loading_SC_Sound", "Game_PlaySound_Stop"}));
}

// ---- Whole chains: a button, the loading screen, the destination ------------------------------------

TEST(SceneFlow, ButtonsThroughTheLoadingScreenToTheirDestination) {
    struct Case {
        const char* what;
        const char* start;
        std::function<void(FlowGame&)> act;
        std::vector<std::string> path;
        std::function<void(FlowGame&)> check;
    };
    const Case cases[] = {
        {"play with level 4 selected",
         "HomeScene",
         [](FlowGame& g) {
             g.handler()->levelSelect(4);
             g.handler()->buttonClicked("playBtn");
         },
         {"HomeScene", "Loading", "level4"},
         [](FlowGame&) {
             EXPECT_EQ(GameManager::levelNo, 4);
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::CURRENT_SELECTED_LEVEL), 4);
         }},
        {"play with level 10 selected",
         "HomeScene",
         [](FlowGame& g) {
             g.handler()->levelSelect(10);
             g.handler()->buttonClicked("playBtn");
         },
         {"HomeScene", "Loading", "HomeScene"},
         [](FlowGame& g) {
             EXPECT_TRUE(g.panelShown(0));
             EXPECT_EQ(GameManager::levelNo, 10);
         }},
        {"next on a completed drive",
         "level0",
         [](FlowGame& g) {
             GameManager::setLevelUnlocked(2);
             GameManager::isGameOver = true;
             g.handler()->buttonClicked("nextBtn");
         },
         {"level0", "Loading", "HomeScene"},
         [](FlowGame& g) {
             // The home scene opens its route screen and clears the flag; the next level is selected.
             EXPECT_FALSE(g.panelShown(0));
             EXPECT_TRUE(g.panelShown(2));
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::NEXT_LVL_CLICK), 0);
             EXPECT_EQ(GameManager::levelNo, 1);
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::CURRENT_SELECTED_LEVEL), 1);
         }},
        {"home during a paused drive",
         "level3",
         [](FlowGame& g) {
             g.handler()->buttonClicked("pauseBtn");
             g.handler()->buttonClicked("homeBtn");
         },
         {"level3", "Loading", "HomeScene"},
         [](FlowGame& g) {
             EXPECT_EQ(lp::Time::timeScale(), 1.0f);
             EXPECT_TRUE(g.panelShown(0));
             EXPECT_FALSE(g.panelShown(2));
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::HOME_BTN_CLICK), 0);
         }},
        {"upgrade goes home at once",
         "level1",
         [](FlowGame& g) { g.handler()->buttonClicked("upgradeBtn"); },
         {"level1", "HomeScene"},
         [](FlowGame& g) {
             EXPECT_FALSE(g.panelShown(0));
             EXPECT_TRUE(g.panelShown(1));
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::Upgrade_SCR_CLICK), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        FlowGame g;
        g.load(c.start);
        g.step(); // the handler's Start
        ASSERT_NE(g.handler(), nullptr);
        c.act(g);
        g.step(150);
        EXPECT_EQ(g.visited, c.path);
        c.check(g);
    }
}

// ---- Exit confirmation, advert hook, rate dialog --------------------------------------------------

TEST(SceneFlowHandler, ExitConfirmationAndTheAdvertHook) {
    resetState();
    FlowGame g;
    g.load("HomeScene");
    g.step();
    GeneralFunctions* gf = g.handler();

    gf->buttonClicked("exitBtn");
    ASSERT_TRUE(g.panelShown(5));
    gf->gameExit(false); // stay
    EXPECT_FALSE(g.panelShown(5));
    EXPECT_FALSE(gf->isBackBtnPressed);
    EXPECT_FALSE(lp::Device::quitRequested());

    gf->buttonClicked("exitBtn");
    gf->gameExit(true); // quit
    EXPECT_TRUE(lp::Device::quitRequested());
    EXPECT_FALSE(gf->isBackBtnPressed);

    const int shown = lp::Ads::interstitialsShown();
    gf->Interstitial_ADS_Show();
    EXPECT_EQ(lp::Ads::interstitialsShown(), shown + 1);
}

TEST(SceneFlowHandler, RateDialogWhenNeverToBeShownAgainOrAbsent) {
    struct Case {
        const char* what;
        bool dialog;
        bool rateClickSet;
        bool backclickSet;
        bool shown;
        int backclick; // read with its absent value of 1
        int counted;
    };
    const Case cases[] = {
        {"rated before, no back-key count yet: 1 + 1", true, true, false, false, 2, 0},
        {"rated before, counted 5", true, true, true, false, 6, 0},
        {"no dialog in the scene: nothing is written", false, false, false, false, 1, 0},
        {"offered: the back-key count starts again", true, false, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        if (c.rateClickSet) PlayerPrefs::SetInt(Keys::RATE_CLICK, 1);
        if (c.backclickSet) PlayerPrefs::SetInt(Keys::backclick, 5);
        FlowGame g;
        g.load("HomeScene");
        g.step();
        lp::GameObject* dialog = nullptr;
        if (c.dialog) {
            dialog = g.engine.createObject("RateDialog");
            dialog->setActive(false);
            g.handler()->_ratedialog = dialog;
        }
        g.handler()->StartCoroutine("Ratedialog");
        g.step(static_cast<int>(2.1 / kStep));
        if (dialog) {
            EXPECT_EQ(dialog->activeSelf(), c.shown);
        }
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::backclick, Keys::BACKCLICK_ABSENT), c.backclick);
        EXPECT_EQ(PlayerPrefs::HasKey(Keys::backclick), c.dialog || c.backclickSet);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::CHK_RATE_OPEN_Counting), c.counted);
    }
}
