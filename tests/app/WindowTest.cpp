// The desktop window: what it draws for a small driving scene, how window input reaches the
// game, the keyboard table, and the sound mixer. Runs off-screen; skipped when the machine
// cannot open an OpenGL window at all.
#ifdef LP_HAVE_WINDOW

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../platform/WidgetTestKit.h"
#include "app/Controls.h"
#include "app/GameSetup.h"
#include "app/window/AudioMixer.h"
#include "app/window/Font.h"
#include "app/window/GameWindow.h"
#include "app/window/Synth.h"
#include "app/window/UiRenderer.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "game/GameView.h"
#include "presentation/Sky_Rotation.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/PrefStore.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "train/TrainScript.h"

namespace {

using lp::window::GameWindow;
namespace fs = std::filesystem;

struct Pixels {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    // Pixel (x, y) with y from the top.
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// Reference rectangle (y up) to a pixel rectangle of a 1280×720 frame (y from the top).
struct Box {
    int x0, y0, x1, y1;
};
Box pixelsOf(const lp::Rect& r) {
    return {static_cast<int>(r.x), static_cast<int>(720 - (r.y + r.h)), static_cast<int>(r.x + r.w),
            static_cast<int>(720 - r.y)};
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        lp::app::registerAllTypes();
        lp::testkit::Recorder::registerType();
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::Time::setTimeScale(1);
        engine = std::make_unique<lp::Engine>();
        input = std::make_unique<lp::Input>(*engine);
        lp::app::bindKeys(*input);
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
        lp::Time::setTimeScale(1);
        lp::AudioListener::setVolume(1);
    }

    Pixels frame() {
        window->render(0);
        Pixels p;
        EXPECT_TRUE(window->readPixels(p.rgb, p.w, p.h));
        window->present();
        return p;
    }

    // A camera 3 units up, 10 behind the origin, looking down the line (+z).
    lp::Camera* addCamera() {
        auto* cam = engine->createObject("DriveCam0");
        cam->transform().setPosition({0, 3, -10});
        auto* c = cam->addComponent<lp::Camera>();
        c->fieldOfView = 60;
        return c;
    }

    lp::GameObject* addWidget(const std::string& name, lp::Vec2 pos, lp::Vec2 size,
                              lp::GameObject* parent = nullptr) {
        auto* o = engine->createObject(name, parent);
        auto* rt = o->addComponent<lp::RectTransform>();
        rt->position = pos;
        rt->size = size;
        return o;
    }

    // Clicks at the centre of a widget through synthesised window mouse events.
    void clickThroughWindow(lp::GameObject* o) {
        lp::Vec2 c = o->getComponent<lp::RectTransform>()->canvasRect().center();
        lp::Vec2 w = window->toWindow(c);
        window->injectMouse(GameWindow::Mouse::Down, w.x, w.y);
        window->injectMouse(GameWindow::Mouse::Up, w.x, w.y);
        window->pollEvents();
        engine->step(1.0f / 60);
    }

    // A line straight ahead of the camera, and a red box of a train standing on it.
    lp::GameObject* addLineAndTrain() {
        // The line: a TrainScript's main list straight ahead; the object carries a "track"
        // Renderer so no locomotive is made up for it.
        auto* line = engine->createObject("Line");
        line->addComponent<lp::Renderer>()->mesh = "track";
        auto* ts = line->addComponent<TrainScript>();
        for (int z = -20; z <= 400; z += 10)
            ts->path.push_back({0, 0, static_cast<float>(z)});
        // The train: a box in the livery colour, standing on the line ahead of the camera.
        auto* train = engine->createObject("Train");
        train->transform().setPosition({0, 1.5f, 10});
        train->transform().setLocalScale({3, 3, 6});
        auto* r = train->addComponent<lp::Renderer>();
        r->mesh = "box";
        r->material().color = {0.9f, 0.1f, 0.1f, 1};
        return train;
    }

    std::unique_ptr<lp::Engine> engine;
    std::unique_ptr<lp::Input> input;
    std::unique_ptr<GameWindow> window;
};

TEST_F(WindowTest, DrivingSceneShowsTrackTrainAndGround) {
    addCamera();
    addLineAndTrain();

    Pixels p = frame();
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);
    EXPECT_TRUE(window->sceneStats().hasCamera);

    // Just below the middle of the frame is the back of the train, in its livery.
    int red = 0;
    for (int y = 372; y < 460; y += 4)
        for (int x = 600; x < 680; x += 4) {
            const uint8_t* c = p.at(x, y);
            if (c[0] > 120 && c[0] > 2.5 * c[1] && c[0] > 2.5 * c[2]) ++red;
        }
    EXPECT_GT(red, 400) << "expected the red train in the middle";

    // Under the train the track runs towards the camera: grey ballast and rails, not grass.
    const uint8_t* track = p.at(640, 690);
    EXPECT_LT(std::abs(track[0] - track[1]), 30)
        << int(track[0]) << "," << int(track[1]) << "," << int(track[2]);
    EXPECT_GT(track[0], 60);
    // Far to the side, the ground is green grass; high up, the sky is blue.
    const uint8_t* grass = p.at(60, 700);
    EXPECT_GT(grass[1], grass[0] + 15);
    EXPECT_GT(grass[1], grass[2] + 15);
    const uint8_t* sky = p.at(640, 20);
    EXPECT_GT(sky[2], sky[0] + 30);
}

// Pixels (of 1280 × 720) that two frames show in clearly different colours.
int pixelsApart(const Pixels& a, const Pixels& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3) {
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d += std::abs(a.rgb[i + k] - b.rgb[i + k]);
        if (d > 30) ++n;
    }
    return n;
}

// Where the depth buffer is kept between frames, nothing a frame leaves there hides what the next
// one draws: a shape that comes or goes shows as on a cleared buffer, in frames of either half
// of the depth range, over the sky as over the ground, and after a frame without a camera.
TEST_F(WindowTest, KeptDepthHidesNothingOfTheNextFrame) {
    lp::GameObject* camera = &addCamera()->gameObject();
    lp::GameObject* train = addLineAndTrain();
    // Tall, so that it stands against the sky as well as the ground.
    train->transform().setPosition({0, 4, 10});
    train->transform().setLocalScale({3, 8, 6});
    window->scene().keepDepth(true);
    if (!window->scene().keepsDepth()) GTEST_SKIP() << "this OpenGL has no glDepthRangef";
    auto red = [](const Pixels& p, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y += 4)
            for (int x = 610; x < 670; x += 4) {
                const uint8_t* c = p.at(x, y);
                if (c[0] > 120 && c[0] > 2.5 * c[1] && c[0] > 2.5 * c[2]) ++n;
            }
        return n;
    };
    window->scene().keepDepth(false);
    const Pixels withTrain = frame();
    train->setActive(false);
    const Pixels without = frame();
    ASSERT_GT(red(withTrain, 220, 320), 300) << "the train against the sky";
    ASSERT_GT(red(withTrain, 400, 460), 150) << "the train against the ground";
    ASSERT_EQ(red(without, 220, 460), 0);

    window->scene().keepDepth(true);
    constexpr int kFew = 300; // of 921,600: the depth range's halves round a little differently
    for (int before = 1; before <= 3; ++before) {
        // A frame without a camera clears the depth; the next one starts over.
        camera->setActive(false);
        frame();
        EXPECT_FALSE(window->sceneStats().hasCamera);
        camera->setActive(true);
        train->setActive(false);
        for (int i = 0; i < before; ++i)
            EXPECT_LT(pixelsApart(frame(), without), kFew) << before << " frames, frame " << i;
        train->setActive(true);
        for (int i = 0; i < 2; ++i)
            EXPECT_LT(pixelsApart(frame(), withTrain), kFew)
                << "the train after " << before << ", frame " << i;
        train->setActive(false);
        for (int i = 0; i < 2; ++i)
            EXPECT_LT(pixelsApart(frame(), without), kFew) << "gone after " << before << ", frame " << i;
    }
}

// The clouds turn with the sky object's "_Rotation" (Sky_Rotation: 2 degrees a second), the
// turn kept while the object is hidden; the object itself is not drawn as a shape.
TEST_F(WindowTest, TheSkyTurnsAsItsSkyObjectSays) {
    addCamera()->transform().setRotation(lp::Quat::euler(-30, 0, 0)); // looking up into the sky
    auto* sky = engine->createObject("Sky");
    sky->addComponent<lp::Renderer>()->mesh = "sky";
    sky->addComponent<Sky_Rotation>();
    engine->step(1.0f / 60);
    const Pixels before = frame();
    for (int i = 0; i < 60 * 10; ++i)
        engine->step(1.0f / 60);
    EXPECT_NEAR(lp::game::readView(lp::game::ViewParts::DriveAndScenery).scenery.skyTurn, 20, 0.5f);
    sky->setActive(false);
    EXPECT_NEAR(lp::game::readView(lp::game::ViewParts::DriveAndScenery).scenery.skyTurn, 20, 0.5f);
    const Pixels after = frame();
    EXPECT_EQ(window->sceneStats().objectsDrawn, 0);
    int changed = 0;
    for (int y = 20; y < 300; y += 8)
        for (int x = 20; x < 1260; x += 8)
            if (std::abs(before.at(x, y)[0] - after.at(x, y)[0]) > 12) ++changed;
    EXPECT_GT(changed, 200) << "the clouds did not move";
}

TEST_F(WindowTest, HudLabelIsDrawnInItsRectangleWithColourTags) {
    addCamera();
    auto* hud = addWidget("HUD", {0, 0}, {1280, 720});
    auto* speed = addWidget("SpeedLbl", {0, 250}, {400, 70}, hud);
    auto* label = speed->addComponent<lp::Label>();
    label->fontSize = 44;
    label->text = "";
    Pixels empty = frame();
    label->text = "SPEED <color=#00ff00>120</color>";
    Pixels full = frame();

    // Against the same frame without text: the text changes pixels inside the label's
    // rectangle only, and its "120" is green.
    Box b = pixelsOf(speed->getComponent<lp::RectTransform>()->canvasRect());
    int inside = 0, outside = 0, green = 0;
    for (int y = 0; y < full.h; ++y)
        for (int x = 0; x < full.w; ++x) {
            const uint8_t* a = full.at(x, y);
            const uint8_t* e = empty.at(x, y);
            bool diff = std::abs(a[0] - e[0]) + std::abs(a[1] - e[1]) + std::abs(a[2] - e[2]) > 24;
            bool in = x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
            (in ? inside : outside) += diff;
            if (in && a[1] > 200 && a[0] < 90 && a[2] < 90) ++green;
        }
    EXPECT_GT(inside, 800);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(green, 100);
}

// Text and shapes are drawn in the order of the widgets: a panel that comes after a label and
// lies over it hides it, and text after a panel shows on it.
TEST_F(WindowTest, APanelOverTextHidesItAndTextOverAPanelShows) {
    addCamera();
    auto* hud = addWidget("HUD", {0, 0}, {1280, 720});
    auto addLabel = [&](const char* name, lp::Vec2 at) {
        auto* l = addWidget(name, at, {400, 70}, hud)->addComponent<lp::Label>();
        l->fontSize = 44;
        l->text = "<color=#00ff00>8888</color>";
        return l;
    };
    auto addPanel = [&](const char* name, lp::Vec2 at) {
        addWidget(name, at, {420, 90}, hud)->addComponent<lp::Image>()->color = {0.1f, 0.1f, 0.9f, 1};
    };
    // Positions from the middle of the screen: the left pair covers x 130 to 550, the right one
    // 730 to 1150, both y 315 to 405 from the top.
    addLabel("Under", {-300, 0});
    addPanel("Cover", {-300, 0});
    addPanel("Back", {300, 0});
    addLabel("Over", {300, 0});
    Pixels p = frame();
    auto green = [&](int x0, int x1) {
        int n = 0;
        for (int y = 315; y < 405; ++y)
            for (int x = x0; x < x1; ++x)
                n += p.at(x, y)[1] > 150 && p.at(x, y)[0] < 90 && p.at(x, y)[2] < 120;
        return n;
    };
    EXPECT_EQ(green(130, 550), 0) << "the label under the panel shows through it";
    EXPECT_GT(green(730, 1150), 100) << "the label on the panel is hidden";
}

// The interface worked out ahead (while the frame before is being drawn) and handed over later
// draws the same picture as drawn at once: panels, text, and a list cut off by its frame.
TEST_F(WindowTest, AnInterfacePreparedAheadDrawsTheSamePicture) {
    addCamera();
    auto* hud = addWidget("HUD", {0, 0}, {1280, 720});
    addWidget("Panel", {-300, 0}, {420, 90}, hud)->addComponent<lp::Image>()->sprite = "panel";
    auto* label = addWidget("Title", {-300, 0}, {400, 70}, hud)->addComponent<lp::Label>();
    label->fontSize = 40;
    label->text = "<color=#ffcc00>DADAR</color> 12:40";
    auto* frameObj = addWidget("List", {300, 0}, {200, 100}, hud);
    frameObj->addComponent<lp::Image>()->sprite = "list_clip";
    auto* row = addWidget("Row", {0, 80}, {180, 120}, frameObj)->addComponent<lp::Image>();
    row->color = {0.9f, 0.2f, 0.2f, 1}; // half of it outside the frame, cut off
    const Pixels once = frame();
    window->prepare(0);
    const Pixels ahead = frame();
    EXPECT_EQ(pixelsApart(once, ahead), 0);
    int red = 0;
    for (int y = 200; y < 460; y += 2)
        for (int x = 840; x < 1040; x += 2)
            red += ahead.at(x, y)[0] > 180 && ahead.at(x, y)[1] < 90;
    EXPECT_GT(red, 200) << "the row inside its frame";
    for (int y = 150; y < 300; y += 2)
        EXPECT_FALSE(ahead.at(940, y)[0] > 180 && ahead.at(940, y)[1] < 90)
            << "the row past its frame at " << y;
}

TEST_F(WindowTest, ProgressThatCannotBeSavedIsShownOnScreen) {
    addCamera();
    // A red strip low in the middle of the picture.
    auto redStrip = [](const Pixels& p) {
        int red = 0;
        for (int y = 610; y < 660; ++y)
            for (int x = 440; x < 840; ++x)
                red += p.at(x, y)[0] > 120 && p.at(x, y)[1] < 60 && p.at(x, y)[2] < 60;
        return red;
    };
    EXPECT_EQ(redStrip(frame()), 0);

    const fs::path dir = fs::temp_directory_path() / ("lp_window_unsaved_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "blocker") << "x"; // a profile below a file cannot be written
    {
        lp::log::Capture quiet;
        lp::PrefStore store(dir / "blocker" / "profile");
        store.setInt("A", 1);
        EXPECT_FALSE(store.flush());
        lp::PlayerPrefs::install(&store);
        const int red = redStrip(frame());
        lp::PlayerPrefs::install(nullptr);
        EXPECT_GT(red, 2000);
    }
    fs::remove_all(dir);
    EXPECT_EQ(redStrip(frame()), 0);
}

TEST_F(WindowTest, ButtonsShowDisabledAndFilledImagesShowTheirAmount) {
    auto* on = addWidget("HornBtn", {-200, 0}, {120, 80});
    on->addComponent<lp::Image>()->sprite = "HornBtn";
    on->addComponent<lp::Button>();
    auto* off = addWidget("CameraBtn", {200, 0}, {120, 80});
    off->addComponent<lp::Image>()->sprite = "HornBtn";
    off->addComponent<lp::Button>()->interactable = false;
    auto* bar = addWidget("AccuracyFill", {0, -200}, {400, 30});
    auto* fill = bar->addComponent<lp::Image>();
    fill->sprite = "bar";
    fill->filled = true;
    fill->setFillAmount(0.25f);
    Pixels p = frame();

    // Same picture, one disabled: the disabled one is dimmer and greyer.
    auto sat = [&](lp::GameObject* o) {
        Box b = pixelsOf(o->getComponent<lp::RectTransform>()->canvasRect());
        const uint8_t* c = p.at((b.x0 + b.x1) / 2, b.y0 + 6);
        return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
    };
    EXPECT_GT(sat(on), sat(off) + 40);
    // A quarter-filled bar: coloured at its left end, empty at its right end.
    Box b = pixelsOf(bar->getComponent<lp::RectTransform>()->canvasRect());
    const uint8_t* left = p.at(b.x0 + 30, (b.y0 + b.y1) / 2);
    const uint8_t* right = p.at(b.x1 - 30, (b.y0 + b.y1) / 2);
    EXPECT_GT(left[0] + left[1] + left[2], right[0] + right[1] + right[2] + 150);
}

// A drive's command handler with a pause button wired as the HUD wires it.
class WindowDriveTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        addCamera();
        all = engine->createObject("AllScripts");
        general = all->addComponent<GeneralFunctions>();
        manager = all->addComponent<GamePlayManager>();
        pauseBtn = addWidget("PauseBtn", {560, 220}, {90, 60});
        pauseBtn->addComponent<lp::Image>()->sprite = "PauseBtn";
        pauseBtn->addComponent<lp::Button>()->onClick.push_back(
            lp::Binding{all, "buttonClicked", std::string("pauseBtn")});
        engine->step(1.0f / 60);
        ASSERT_EQ(GeneralFunctions::instance, general);
    }
    lp::GameObject* all = nullptr;
    lp::GameObject* pauseBtn = nullptr;
    GeneralFunctions* general = nullptr;
    GamePlayManager* manager = nullptr;
};

TEST_F(WindowDriveTest, ClickOnThePauseButtonThroughTheWindowPausesTheDrive) {
    clickThroughWindow(pauseBtn);
    EXPECT_TRUE(general->drivePaused());
    EXPECT_EQ(lp::Time::timeScale(), 0.0f);
}

TEST_F(WindowDriveTest, LosingFocusPausesOnceAndEscapeResumes) {
    window->injectFocusLost();
    window->pollEvents();
    engine->step(1.0f / 60);
    EXPECT_TRUE(general->drivePaused());
    EXPECT_EQ(lp::Time::timeScale(), 0.0f);
    EXPECT_FALSE(window->pauseDrive()); // already paused: no second pause
    // Escape is the back key, which the game maps to pause / resume.
    window->injectKey("Escape", true);
    window->pollEvents();
    engine->step(1.0f / 60);
    window->injectKey("Escape", false);
    window->pollEvents();
    engine->step(1.0f / 60);
    EXPECT_FALSE(general->drivePaused());
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
}

TEST_F(WindowDriveTest, LosingFocusLeavesAnEndedDriveAlone) {
    GameManager::isGameOver = true; // crashed, failed or completed: its own panel settles it
    window->injectFocusLost();
    window->pollEvents();
    engine->step(1.0f / 60);
    EXPECT_FALSE(general->drivePaused());
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
}

// The controller's buttons are the keys of the key table: Start is the back key (pause), A
// answers the pause panel with its resume button.
TEST_F(WindowDriveTest, ControllerStartPausesAndAResumes) {
    auto* resume = addWidget("ResumeBtn", {0, 0}, {120, 60});
    resume->addComponent<lp::Button>()->onClick.push_back(
        lp::Binding{all, "buttonClicked", std::string("resumeBtn")});
    engine->step(1.0f / 60);
    auto press = [&](const char* button) {
        window->injectButton(button, true);
        window->pollEvents();
        engine->step(1.0f / 60);
        window->injectButton(button, false);
        window->pollEvents();
        engine->step(1.0f / 60);
    };
    press("start");
    EXPECT_TRUE(general->drivePaused());
    press("a");
    EXPECT_FALSE(general->drivePaused());
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
}

TEST_F(WindowDriveTest, LeverKeysStepTheLeverAndTheBrakeKeyHoldsTheBrakeButton) {
    auto* lever = addWidget("Lever", {-560, -100}, {60, 300});
    auto* slider = lever->addComponent<lp::Slider>();
    slider->maxValue = 200;
    slider->wholeNumbers = true;
    auto* rec = all->addComponent<lp::testkit::Recorder>();
    slider->onValueChanged.push_back(lp::testkit::bindTo(all, "val"));
    manager->speedUpSlider = slider;
    auto* brake = addWidget("BreakBtn", {-420, -250}, {100, 70});
    auto* pad = brake->addComponent<lp::TouchPad>();
    pad->onFingerDown.push_back(lp::testkit::bindTo(all, "down"));
    pad->onFingerUp.push_back(lp::testkit::bindTo(all, "up"));
    engine->step(1.0f / 60);

    struct Case {
        const char* key;
        float expected;
    };
    const Case cases[] = {{"Up", 10}, {"W", 20}, {"Up", 30}, {"Down", 20}, {"S", 10}};
    for (const Case& c : cases) {
        window->injectKey(c.key, true);
        window->injectKey(c.key, false);
        window->pollEvents();
        engine->step(1.0f / 60);
        EXPECT_EQ(slider->value(), c.expected) << c.key;
    }
    EXPECT_EQ(rec->values, (std::vector<float>{10, 20, 30, 20, 10})); // the change event fired each time

    // A panel over the lever takes the touch, so the keys move it no more than a finger could.
    auto* cover = addWidget("Cover", {-560, -100}, {200, 400});
    cover->addComponent<lp::Image>();
    engine->step(1.0f / 60);
    window->injectKey("Up", true);
    window->injectKey("Up", false);
    window->pollEvents();
    engine->step(1.0f / 60);
    EXPECT_EQ(slider->value(), 10);
    cover->setActive(false);

    rec->calls.clear();
    window->injectKey("Space", true);
    window->pollEvents();
    engine->step(1.0f / 60);
    EXPECT_TRUE(pad->isTouching());
    window->injectKey("Space", false);
    window->pollEvents();
    engine->step(1.0f / 60);
    EXPECT_FALSE(pad->isTouching());
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down", "up"}));
}

TEST(WindowLetterbox, WindowPixelsMapToReferencePixels) {
    struct Case {
        int w, h;
        lp::Vec2 pixel, reference;
    };
    const Case cases[] = {
        {1280, 720, {0, 720}, {0, 0}},        // same size: y flips
        {1920, 1080, {960, 540}, {640, 360}}, // scaled up
        {1920, 720, {320, 720}, {0, 0}},      // bars left and right
        {1280, 1000, {0, 860}, {0, 0}},       // bars above and below
        {1280, 1000, {1280, 140}, {1280, 720}},
    };
    for (const Case& c : cases) {
        auto b = lp::window::Letterbox::fit(c.w, c.h);
        lp::Vec2 r = b.toReference(c.pixel.x, c.pixel.y, c.h);
        EXPECT_NEAR(r.x, c.reference.x, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.reference.y, 0.01) << c.w << "x" << c.h;
    }
}

TEST(WindowText, RichTextRunsAndColours) {
    auto runs = lp::window::parseRichText("<color=#ff0000>Over</color> Speeding <b>now</b> <x> 3<5",
                                          lp::Color::white(), 24);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "Over");
    EXPECT_EQ(runs[0].color, (lp::Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[1].text, " Speeding ");
    EXPECT_EQ(runs[1].color, lp::Color::white());
    EXPECT_TRUE(runs[2].bold);
    EXPECT_EQ(runs[3].text, " <x> 3<5"); // unknown tags and a lone '<' stay as text
    lp::Color c;
    EXPECT_TRUE(lp::window::parseTagColor("yellow", c));
    EXPECT_TRUE(lp::window::parseTagColor("#0f08", c));
    EXPECT_FLOAT_EQ(c.a, 8 / 15.0f);
    EXPECT_FALSE(lp::window::parseTagColor("#12345", c));
}

TEST(WindowSound, ClipNamesPickGenerators) {
    struct Case {
        const char* clip;
        const char* generator;
    };
    const Case cases[] = {{"horn", "horn"},
                          {"HornSound", "horn"},
                          {"engine", "engine"},
                          {"brake", "brake"},
                          {"blast", "explosion"},
                          {"Rain_Sound", "rain"},
                          {"Station_Sou", "murmur"},
                          {"Playarea_BG", "music"},
                          {"BT_Buy_Sound", "buy"},
                          {"Not_Enough_XP_Sound", "alarm"},
                          {"LVL_Complete", "complete"},
                          {"Reward_Sound", "reward"},
                          {"click", "click"},
                          {"zzz", "soft click"}};
    for (const Case& c : cases)
        EXPECT_EQ(lp::window::generatorFor(c.clip), c.generator) << c.clip;
    EXPECT_TRUE(lp::window::synthClip("engine").loops);
    EXPECT_FALSE(lp::window::synthClip("horn").loops);
}

// The mixer follows the scene's sources without a sound device.
TEST(WindowSound, MixerPlaysSourcesAtTheListenerVolume) {
    lp::Engine e;
    lp::AudioListener::setVolume(1);
    auto* o = e.createObject("HornSound");
    auto* src = o->addComponent<lp::AudioSource>();
    src->clip = "horn";
    lp::window::AudioMixer mixer;
    std::vector<float> buf(2048 * 2);
    auto loudness = [&] {
        mixer.update();
        mixer.mix(buf.data(), 2048);
        float peak = 0;
        for (float v : buf)
            peak = std::max(peak, std::abs(v));
        return peak;
    };
    EXPECT_EQ(loudness(), 0.0f); // nothing playing
    src->play();
    EXPECT_GT(loudness(), 0.05f);
    EXPECT_EQ(mixer.voiceCount(), 1);
    lp::AudioListener::setVolume(0); // the pause panel silences everything
    EXPECT_EQ(loudness(), 0.0f);
    lp::AudioListener::setVolume(1);
    src->stop();
    loudness();
    EXPECT_EQ(mixer.voiceCount(), 0);
}

// ---- the program itself, run as a child ----

struct Child {
    int exit = -1;
    long peakKb = 0; // peak resident size
    std::string err;
};

// Runs locopilot with `args` in an environment changed by `set` ("NAME=value") and `unset`, its
// standard error in a file; the peak resident size comes from the child's resource usage.
Child runProgram(const std::vector<std::string>& args, const std::vector<std::string>& set,
                 const std::vector<std::string>& unset) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("lp_window_child_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string errFile = (dir / "err.txt").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        std::string name = v.substr(0, v.find('='));
        bool drop = std::find(unset.begin(), unset.end(), name) != unset.end();
        for (const std::string& s : set)
            drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) env.push_back(v);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<std::string> argv = {LP_LOCOPILOT_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--profile");
    argv.push_back((dir / "profile").string());
    auto ptrs = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        for (std::string& s : v)
            p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> av = ptrs(argv), ev = ptrs(env);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Child c;
    pid_t pid = 0;
    if (posix_spawn(&pid, av[0], &fa, nullptr, av.data(), ev.data()) == 0) {
        int status = 0;
        rusage use{};
        if (wait4(pid, &status, 0, &use) == pid && WIFEXITED(status)) c.exit = WEXITSTATUS(status);
        c.peakKb = use.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&fa);
    std::ifstream in(errFile);
    c.err.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove_all(dir);
    return c;
}

TEST(WindowProgram, WithoutADisplayItSaysWhatToDoAndExits) {
    Child c = runProgram({"--frames", "120"}, {"SDL_AUDIODRIVER=dummy"},
                         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(c.exit, 2) << c.err;
    for (const char* advice : {"No display", "xvfb-run", "SDL_VIDEODRIVER=offscreen", "locopilot drive"})
        EXPECT_NE(c.err.find(advice), std::string::npos) << advice << " missing from:\n" << c.err;
}

// A font file that cannot be read as a font is refused with its name before any window opens,
// never handed on nor swapped for the default.
TEST(WindowProgram, AFontThatCannotBeReadIsRefused) {
    const std::string bad =
        (std::filesystem::temp_directory_path() / ("lp_bad_font_" + std::to_string(::getpid()) + ".ttf"))
            .string();
    for (const std::string& bytes : {std::string("\0\1\0\0\0\x0c not a font"), std::string()}) {
        std::ofstream(bad, std::ios::binary) << bytes;
        Child c = runProgram({"--font", bad, "--frames", "1"}, {"SDL_AUDIODRIVER=dummy"},
                             {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
        EXPECT_EQ(c.exit, 2) << c.err;
        EXPECT_EQ(c.err, "locopilot: --font: the font " + bad + " is not a font file that can be read\n");
    }
    std::filesystem::remove(bad);
    Child c = runProgram({"--font", bad}, {}, {});
    EXPECT_EQ(c.exit, 2) << c.err;
    EXPECT_EQ(c.err, "locopilot: --font: cannot open the font " + bad + "\n");
}

// The sanitizers' shadow memory and quarantine roughly double a program's resident size, and
// slow the frames several times over: there the check runs fewer frames against a higher bound
// (frames piling up in the driver still pass it within a few hundred frames). The normal build
// holds the real line: 2,000 frames under 300 MB.
#if defined(__SANITIZE_ADDRESS__)
#define LP_WINDOW_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LP_WINDOW_TEST_SANITIZED 1
#endif
#endif
#ifdef LP_WINDOW_TEST_SANITIZED
constexpr long kPeakLimitKb = 1200 * 1024;
constexpr const char* kPileUpFrames = "800";
#else
constexpr long kPeakLimitKb = 300 * 1024;
constexpr const char* kPileUpFrames = "2000";
#endif

// Off screen no display paces the frames: they must not pile up in the driver.
TEST(WindowProgram, OffScreenFramesDoNotPileUp) {
    const std::string shot =
        (std::filesystem::temp_directory_path() / ("lp_window_shot_" + std::to_string(::getpid()) + ".png"))
            .string();
    Child c = runProgram({"--level", "0", "--screenshot", shot, "--frames", kPileUpFrames},
                         {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LP_NUM_THREADS=2"}, {});
    std::filesystem::remove(shot);
    if (c.exit == 1 && c.err.find("cannot open the game window") != std::string::npos)
        GTEST_SKIP() << "no OpenGL window here: " << c.err;
    ASSERT_EQ(c.exit, 0) << c.err;
    EXPECT_LT(c.peakKb, kPeakLimitKb) << "peak resident size after " << kPileUpFrames << " frames, KB";
}

} // namespace

#endif // LP_HAVE_WINDOW
