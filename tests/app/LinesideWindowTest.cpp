// The window draws the world of a route's look within a budget: the busiest suburban view of
// level 1 (the approach to Dadar, its crowd, the city on both sides, five tracks under their
// wires) in few draw calls and triangles, and leaves out the sky where the city hides it.
#ifdef LP_HAVE_WINDOW
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "app/LevelStart.h"
#include "app/window/GameWindow.h"
#include "app/window/Lineside.h"
#include "content/RouteInfo.h"
#include "content/RouteLook.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"

namespace {

// Level 1 in the window, the train set down 150 m before Dadar's stop, looking down the line.
class LinesideWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        lp::app::SessionOptions o;
        o.memoryProfile = true;
        std::string error;
        session = lp::app::makeSession(o, &error);
        ASSERT_TRUE(session) << error;
        lp::window::WindowConfig c;
        c.resizable = false;
        c.vsync = false;
        c.audio = false;
        if (!window.open(c, error)) GTEST_SKIP() << "no OpenGL window here: " << error;
        lp::PlayerPrefs::SetInt("First_Tutorial", 100);
        const int level = lp::app::beginLevelDrive(1, lp::app::defaultContentRoot());
        ASSERT_TRUE(session->engine.loadSceneNow("level" + std::to_string(level), &error)) << error;
        window.attach(session->engine, session->input.get());
        for (int i = 0; i < 60 * 6; ++i)
            session->engine.step(1.0f / 60);
        const RouteInfo* info = RouteInfo::find();
        lp::GameObject* train = session->engine.find("Train");
        ASSERT_TRUE(info && train);
        const float d = info->stationDistance[3] - 150;
        lp::window::LineFrame f = lp::window::frameAt(info->pathPoints, info->waypointSpacing, d);
        train->transform().setPosition(f.pos);
        train->transform().setRotation(lp::Quat::lookRotation(f.dir));
    }
    // Two frames drawn; the last one's pixels.
    std::vector<uint8_t> frames() {
        for (int i = 0; i < 2; ++i) {
            window.render(0);
            window.present();
            window.finish();
        }
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(window.readPixels(rgb, w, h));
        return rgb;
    }
    std::unique_ptr<lp::app::GameSession> session;
    lp::window::GameWindow window;
};

TEST_F(LinesideWindow, BusySuburbanViewStaysWithinItsBudget) {
    frames();
    const lp::window::SceneStats s = window.sceneStats();
    ASSERT_TRUE(s.hasCamera);
    EXPECT_LE(s.drawCalls, 200);
    EXPECT_LE(s.triangles, 120000);

    // The same view of a line that is neither suburban nor electrified: the city, the extra
    // tracks, the wires and masts were the look's (the tracks' sleepers only near the cab:
    // further off a band stands for them, and straight track takes few triangles; past 100 m
    // the blocks show bands of windows with the lit ones on them).
    lp::GameObject* lookObject = session->engine.findIncludingInactive("RouteLook");
    RouteLook* look = lookObject ? lookObject->getComponent<RouteLook>() : nullptr;
    ASSERT_TRUE(look);
    look->setting = "trunk";
    look->electrified = false;
    frames();
    const int64_t plain = window.sceneStats().triangles;
    EXPECT_GT(s.triangles, plain + 5000)
        << s.triangles << " triangles with the look, " << plain << " without";
}

// The sky's cells that the city's walls and the cab's window frame cover whole are left out, and
// the picture is the same (every frame cleared, so a pixel left undrawn would show).
TEST_F(LinesideWindow, TheSkyIsLeftOutOnlyWhereTheCityCoversIt) {
    window.scene().keepDepth(false);
    window.scene().skyOccluders = false;
    const std::vector<uint8_t> all = frames();
    const int allCells = window.sceneStats().skyCells;
    window.scene().skyOccluders = true;
    const std::vector<uint8_t> some = frames();
    const int someCells = window.sceneStats().skyCells;
    EXPECT_LT(someCells, allCells * 9 / 10) << someCells << " cells of " << allCells;
    ASSERT_EQ(all.size(), some.size());
    int apart = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (std::abs(all[i] - some[i]) > 2) ++apart;
    EXPECT_EQ(apart, 0);
}

} // namespace
#endif
