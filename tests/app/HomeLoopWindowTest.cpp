// The game's loop in the desktop window, off-screen, on the real content: the completion panel
// of a drive driven to its end shows the stars and the earnings, and a finger can go from the
// home screens into a drive. Skipped when the machine cannot open an OpenGL window.
//
// LP_DOCS_SCREENSHOTS=DIR saves the result panels' frames there (complete.png, rate.png, failed.png; the
// first is docs/complete.png).
#ifdef LP_HAVE_WINDOW

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Controls.h"
#include "app/DriveCommand.h"
#include "app/GameSetup.h"
#include "app/window/GameWindow.h"
#include "app/window/Window.h"
#include "game/Autopilot.h"
#include "game/GameView.h"
#include "game/MenuPilot.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Media.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"

namespace {

using lp::window::GameWindow;
namespace fs = std::filesystem;
constexpr float kStep = 1.0f / 60;

class HomeLoopWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        lp::app::registerAllTypes();
        GameManager::resetAll();
        lp::Time::setTimeScale(1);
        lp::app::SessionOptions so;
        so.memoryProfile = true;
        std::string error;
        session = lp::app::makeSession(so, &error);
        ASSERT_TRUE(session) << error;
        lp::app::bindKeys(*session->input);
        window = std::make_unique<GameWindow>();
        lp::window::WindowConfig c;
        c.resizable = false;
        c.vsync = false;
        c.audio = false;
        if (!window->open(c, error)) GTEST_SKIP() << "no OpenGL window here: " << error;
        window->attach(session->engine, session->input.get());
    }
    void TearDown() override {
        window.reset();
        if (session) session->engine.quit();
        session.reset();
        lp::Time::setTimeScale(1);
    }

    lp::Engine& engine() { return session->engine; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine().step(kStep);
    }
    // A tap at the centre of the named widget through the window's own mouse events.
    bool tap(const std::string& name) {
        lp::GameObject* o = engine().find(name);
        auto* rt = o ? o->getComponent<lp::RectTransform>() : nullptr;
        if (!rt) return false;
        const lp::Vec2 w = window->toWindow(rt->canvasRect().center());
        window->injectMouse(GameWindow::Mouse::Down, w.x, w.y);
        window->injectMouse(GameWindow::Mouse::Up, w.x, w.y);
        window->pollEvents();
        step();
        return true;
    }
    std::string text(const std::string& name) {
        lp::GameObject* o = engine().find(name);
        auto* l = o ? o->getComponent<lp::Label>() : nullptr;
        return l ? l->text : "<no label " + name + ">";
    }
    // The colour at the centre of a widget in the frame just drawn.
    std::array<int, 3> colourAt(const std::string& name) {
        lp::GameObject* o = engine().find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        const lp::Vec2 w = window->toWindow(o->getComponent<lp::RectTransform>()->canvasRect().center());
        std::vector<uint8_t> rgb;
        int width = 0, height = 0;
        EXPECT_TRUE(window->readPixels(rgb, width, height));
        const size_t i =
            (static_cast<size_t>(w.y) * static_cast<size_t>(width) + static_cast<size_t>(w.x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }

    void driveToTheEnd(lp::game::AutopilotOptions options = {}) {
        lp::game::Autopilot pilot(engine(), *session->input, options);
        for (int frame = 0; frame < 60 * 600 && !lp::game::readView().drive.settled; ++frame) {
            pilot.beforeFrame();
            step();
        }
    }
    void saveForDocs(const std::string& file) {
        const char* dir = std::getenv("LP_DOCS_SCREENSHOTS");
        if (!dir || !*dir) return;
        std::string e;
        EXPECT_TRUE(window->saveScreenshot((fs::path(dir) / file).string(), e)) << e;
    }

    std::unique_ptr<lp::app::GameSession> session;
    std::unique_ptr<GameWindow> window;
};

TEST_F(HomeLoopWindowTest, AFingerGoesFromTheHomeScreensIntoADrive) {
    // The game as it starts: the home scene on a new profile. The built-in menu player says
    // which button to press next; each press is a tap through the window's own mouse events.
    std::string error;
    ASSERT_TRUE(engine().loadSceneNow(lp::game::kHomeScene, &error)) << error;
    if (lp::game::readView().home.washPrice < 0)
        GTEST_SKIP() << "the inventory screen is not in the content yet";
    std::vector<std::string> tapped;
    lp::game::MenuPilot menus(*session->input, [&](const std::string& name) {
        lp::GameObject* o = engine().find(name);
        auto* rt = o ? o->getComponent<lp::RectTransform>() : nullptr;
        if (!rt) return false;
        const lp::Vec2 w = window->toWindow(rt->canvasRect().center());
        window->injectMouse(GameWindow::Mouse::Down, w.x, w.y);
        window->injectMouse(GameWindow::Mouse::Up, w.x, w.y);
        tapped.push_back(name);
        return true;
    });
    menus.setTarget(0);
    for (int frame = 0; frame < 60 * 120 && engine().sceneName() == lp::game::kHomeScene; ++frame) {
        menus.beforeFrame(lp::game::readView());
        ASSERT_FALSE(menus.stuck()) << menus.why();
        window->pollEvents();
        step();
        if (frame % 20 == 0) {
            window->render(0);
            window->present();
        }
    }
    std::string all;
    for (const std::string& t : tapped)
        all += " " + t;
    // Through the shop, the route map and the inventory, paid for, and on through the loading
    // screen into the drive of level 0.
    ASSERT_EQ(engine().sceneName(), "Loading") << all;
    EXPECT_NE(std::find(tapped.begin(), tapped.end(), "Next_BT"), tapped.end()) << all;
    EXPECT_NE(std::find(tapped.begin(), tapped.end(), "BT_Final_Play"), tapped.end()) << all;
    step(120);
    EXPECT_EQ(engine().sceneName(), "level0");
    const lp::game::View v = lp::game::readView();
    EXPECT_TRUE(v.drive.present);
    window->render(0);
    window->present();
}

TEST_F(HomeLoopWindowTest, TheCompletionPanelShowsTheStarsAndTheEarningsOfTheDrive) {
    // Level 1 started as the play button starts it, driven to its end by the built-in driver.
    const lp::app::DrivePrep prep = lp::app::prepareDrive(session->contentRoots.front(), 1);
    ASSERT_TRUE(prep.started) << prep.error;
    std::string error;
    ASSERT_TRUE(engine().loadSceneNow("level1", &error)) << error;
    driveToTheEnd();
    const lp::game::DriveView d = lp::game::readView().drive;
    ASSERT_TRUE(d.completed) << d.failReason;
    step(30);

    window->render(0);
    // Three lit stars at full accuracy, drawn gold.
    ASSERT_EQ(d.accuracy, 100);
    for (const char* star : {"Star1", "Star2", "Star3"}) {
        ASSERT_NE(engine().find(star), nullptr) << star << " is not shown";
        const auto c = colourAt(star);
        EXPECT_GT(c[0], 200) << star;
        EXPECT_GT(c[1], 140) << star;
        EXPECT_LT(c[2], 120) << star;
    }
    // The earnings, each with its caption and unit: the fuel back with the accuracy bonus
    // (fuel + half the fuel at 100 %), the bonuses and their total.
    EXPECT_EQ(text("FUEL_PRICE_TXT"), std::to_string(prep.fuel));
    EXPECT_EQ(text("Lvl_Acc_Earn_Coin"), std::to_string(prep.fuel + prep.fuel / 2));
    EXPECT_EQ(text("Lvl_Total_Earning"),
              std::to_string(prep.fuel + prep.fuel / 2 + d.hornEarn + d.wiperEarn));
    EXPECT_EQ(text("TotalEarnCaption"), "Total earned");
    EXPECT_EQ(text("TotalEarnUnit"), "coins");
    EXPECT_EQ(text("Accuracy_TXT"), "100 %");
    EXPECT_EQ(text("Level_From_To_Station"), "CHURCHGATE To ANDHERI");
    saveForDocs("complete.png");
    window->present();

    // Two seconds after the end the rate dialog comes up over the panel; the back key puts it
    // off and leaves the panel waiting.
    step(120);
    ASSERT_NE(engine().find("RateDialog"), nullptr);
    window->render(0);
    saveForDocs("rate.png");
    window->present();
    window->injectKey("Escape", true);
    window->injectKey("Escape", false);
    window->pollEvents();
    step(2);
    EXPECT_EQ(engine().find("RateDialog"), nullptr);
    EXPECT_NE(engine().find("CompletePanel"), nullptr);
    EXPECT_EQ(engine().sceneName(), "level1");
}

TEST_F(HomeLoopWindowTest, TheFailurePanelSaysWhyAndWhatCameBack) {
    // A driver who never stops overruns the first station.
    const lp::app::DrivePrep prep = lp::app::prepareDrive(session->contentRoots.front(), 1);
    ASSERT_TRUE(prep.started) << prep.error;
    std::string error;
    ASSERT_TRUE(engine().loadSceneNow("level1", &error)) << error;
    driveToTheEnd(lp::game::AutopilotOptions{true, false});
    const lp::game::DriveView d = lp::game::readView().drive;
    ASSERT_TRUE(d.failed);
    step(30);
    window->render(0);
    EXPECT_EQ(text("Fail_Reason_TXT"), "Station Missed");
    EXPECT_EQ(text("NEED_Upgrade"), "") << "only a drive out of time asks for an upgrade";
    // The fuel comes back without bonus, with what the bonuses paid on the way.
    EXPECT_EQ(text("Lvl_Acc_Earn_Coin"), std::to_string(prep.fuel));
    EXPECT_EQ(text("Lvl_Total_Earning"), std::to_string(prep.fuel + d.hornEarn + d.wiperEarn));
    EXPECT_EQ(text("FailTotalCaption"), "Total returned");
    for (const char* b : {"FailHomeBtn", "RetryBtn", "UpgradeBtn"})
        EXPECT_TRUE(session->input->handlerAt(
                        engine().find(b)->getComponent<lp::RectTransform>()->canvasRect().center()) ==
                    engine().find(b))
            << b << " cannot be tapped";
    saveForDocs("failed.png");
    window->present();

    // The upgrade button opens the train shop of the home scene.
    ASSERT_TRUE(tap("UpgradeBtn"));
    step();
    EXPECT_EQ(engine().sceneName(), "HomeScene");
    EXPECT_NE(engine().find("ShopPanel"), nullptr);
}

// The game's real start: `locopilot` with no arguments opens the home scene; `--level N` still
// goes straight into a drive.
TEST(HomeLoopWindowProgram, TheGameStartsOnTheHomeSceneAndALevelStartsItsDrive) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path shot =
        fs::temp_directory_path() / ("lp_home_start_" + std::to_string(::getpid()) + ".png");
    for (const auto& [level, scene] : {std::pair<std::optional<int>, std::string>{std::nullopt, "HomeScene"},
                                       std::pair<std::optional<int>, std::string>{1, "level1"}}) {
        GameManager::resetAll();
        lp::window::WindowOptions o;
        o.session.memoryProfile = true;
        o.level = level;
        o.screenshot = shot.string();
        o.frames = 3;
        std::ostringstream out, err;
        const int code = lp::window::runWindow(o, out, err);
        if (code == 1 && err.str().find("cannot open the game window") != std::string::npos)
            GTEST_SKIP() << "no OpenGL window here: " << err.str();
        EXPECT_EQ(code, 0) << err.str();
        EXPECT_NE(out.str().find("frames of " + scene + "."), std::string::npos) << out.str();
    }
    fs::remove(shot);
}

} // namespace

#endif // LP_HAVE_WINDOW
