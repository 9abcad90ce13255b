// The look keys drag the look-around pad as a finger would: Q and E turn the cab camera of a
// drive and the camera round the train in the train-selection view, and do nothing while a
// panel covers the pad.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Controls.h"
#include "app/GameSetup.h"
#include "app/LevelStart.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "menus/Route_Select_Inventory.h"
#include "platform/PlayerPrefs.h"
#include "platform/Widgets.h"
#include "state/Keys.h"

namespace {

struct Session {
    std::unique_ptr<lp::app::GameSession> s;
    explicit Session(const std::string& scene) {
        lp::app::SessionOptions o;
        o.memoryProfile = true;
        std::string error;
        s = lp::app::makeSession(o, &error);
        EXPECT_TRUE(s) << error;
        if (scene == "level0") lp::app::beginLevelDrive(0, lp::app::defaultContentRoot());
        // Today's daily reward is taken: no daily popup over the train-selection view.
        lp::PlayerPrefs::SetString(Keys::ACCEPT_DAY, Route_Select_Inventory::today());
        EXPECT_TRUE(s->engine.loadSceneNow(scene, &error)) << error;
        step();
    }
    ~Session() {
        if (s) s->engine.quit();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            s->engine.step(1.0f / 60);
    }
    void tap(const std::string& key) {
        s->input->keyDown(key);
        step();
        s->input->keyUp(key);
        step();
    }
    float yaw(const std::string& object) {
        return s->engine.findIncludingInactive(object)->transform().localRotation().eulerAngles().y;
    }
};

TEST(LookKeys, TurnTheCabCameraOfADrive) {
    Session d("level0");
    ASSERT_NE(d.s->engine.find(lp::app::kLookPad), nullptr);
    const std::string cab = "DriveCam0";
    const float perPress = 6 * lp::app::kLookKeyDrag * 0.02f; // the pad's sensitivity, 6 degrees a unit
    d.tap("E");
    d.tap("E");
    EXPECT_NEAR(d.yaw(cab), 2 * perPress, 0.05);
    d.tap("Q");
    EXPECT_NEAR(d.yaw(cab), perPress, 0.05);
    // A panel over the pad: the keys do nothing.
    lp::GameObject* cover = d.s->engine.createObject("Cover");
    auto* rt = cover->addComponent<lp::RectTransform>();
    rt->size = {400, 400};
    cover->addComponent<lp::Image>();
    d.step();
    d.tap("E");
    EXPECT_NEAR(d.yaw(cab), perPress, 0.05);
}

TEST(LookKeys, TurnTheCameraRoundTheTrainInTheTrainSelection) {
    Session h("HomeScene");
    if (!h.s->engine.find(lp::app::kLookPad)) GTEST_SKIP() << "no train-selection view";
    const float before = h.yaw("SelectCamera");
    h.tap("E");
    h.step(60); // the turn coasts to a stop
    const float after = h.yaw("SelectCamera");
    float turned = std::fmod(after - before + 720.0f, 360.0f);
    EXPECT_GT(turned, 3.0f);
    EXPECT_LT(turned, 90.0f);
}

} // namespace

// The pause panel's key list names the look keys with the others.
TEST(LookKeys, AreListedOnThePausePanel) {
    const std::vector<std::string> help = lp::app::keyHelp();
    for (const char* line : {"Q\tlook left", "E\tlook right"})
        EXPECT_NE(std::find(help.begin(), help.end(), line), help.end()) << line;
}
