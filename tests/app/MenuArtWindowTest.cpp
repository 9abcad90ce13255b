// The menus' pictures as the window draws them: a train picture in its type's livery and the
// upgrade bar's six steps.
// Runs off-screen; skipped when the machine cannot open an OpenGL window at all.
#ifdef LP_HAVE_WINDOW

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/GameSetup.h"
#include "app/window/GameWindow.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"
#include "platform/Widgets.h"

namespace {

using lp::window::GameWindow;

class MenuArtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        lp::app::registerAllTypes();
        lp::PlayerPrefs::DeleteAll();
        engine = std::make_unique<lp::Engine>();
        input = std::make_unique<lp::Input>(*engine);
        window = std::make_unique<GameWindow>();
        std::string error;
        lp::window::WindowConfig c;
        c.resizable = false;
        c.vsync = false;
        if (!window->open(c, error)) GTEST_SKIP() << "no OpenGL window here: " << error;
        window->attach(*engine, input.get());
    }
    void TearDown() override {
        window.reset();
        input.reset();
        engine.reset();
    }
    lp::Image* picture(const std::string& sprite, lp::Vec2 pos, lp::Vec2 size) {
        auto* o = engine->createObject(sprite);
        auto* rt = o->addComponent<lp::RectTransform>();
        rt->position = pos;
        rt->size = size;
        auto* img = o->addComponent<lp::Image>();
        img->sprite = sprite;
        return img;
    }
    // The frame, and the share of the pixels of a reference rectangle (centre and size, as
    // placed above) for which `pred(r, g, b)` holds.
    template <class P> float share(lp::Vec2 pos, lp::Vec2 size, P pred) {
        window->render(0);
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(window->readPixels(rgb, w, h));
        window->present();
        const int x0 = static_cast<int>(640 + pos.x - size.x / 2), x1 = static_cast<int>(640 + pos.x + size.x / 2);
        const int y0 = static_cast<int>(360 - pos.y - size.y / 2), y1 = static_cast<int>(360 - pos.y + size.y / 2);
        int hit = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* c = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                hit += pred(c[0], c[1], c[2]) ? 1 : 0;
                ++all;
            }
        return all ? static_cast<float>(hit) / all : 0;
    }

    std::unique_ptr<lp::Engine> engine;
    std::unique_ptr<lp::Input> input;
    std::unique_ptr<GameWindow> window;
};

TEST_F(MenuArtTest, TrainPicturesWearTheirTypesLivery) {
    // Type 2 is saffron, type 3 green: each picture shows plenty of its own colour and none of
    // the other's.
    picture("menu_train_2", {-300, 0}, {500, 250});
    picture("menu_train_3", {300, 0}, {500, 250});
    auto yellow = [](int r, int g, int b) { return r > 120 && g > 80 && b < 70 && r > b + 60; };
    auto green = [](int r, int g, int b) { return g > 50 && g > r + 25 && g > b + 15; };
    EXPECT_GT(share({-300, 0}, {500, 250}, yellow), 0.08f);
    EXPECT_LT(share({-300, 0}, {500, 250}, green), 0.01f);
    EXPECT_GT(share({300, 0}, {500, 250}, green), 0.08f);
    EXPECT_LT(share({300, 0}, {500, 250}, yellow), 0.01f);
}

TEST_F(MenuArtTest, UpgradeBarLightsOneStepPerUpgrade) {
    lp::Image* bar = picture("menu_upgrade_bar", {0, 0}, {600, 30});
    bar->filled = true;
    bar->setFillAmount(2.0f / 6);
    // The steps are 100 wide less the gaps; look at the middle of the second and third.
    auto lit = [](int r, int g, int b) { return g > 130 && g > r + 40 && g > b + 40; };
    EXPECT_GT(share({-150, 0}, {40, 10}, lit), 0.9f);
    EXPECT_LT(share({-50, 0}, {40, 10}, lit), 0.05f);
}

} // namespace

#endif
