// The key table on the real driving HUD: keys and controller buttons press the widgets of the
// panels that wait for the player, the lever keys move the lever, and an input file's key line
// acts exactly as the window's key does (both reach the game through the input step).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Controls.h"
#include "app/GameSetup.h"
#include "app/LevelStart.h"
#include "app/Runner.h"
#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Object.h"

namespace {

class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lp::app::SessionOptions o;
        o.memoryProfile = true;
        std::string error;
        session = lp::app::makeSession(o, &error);
        ASSERT_TRUE(session) << error;
        lp::app::beginLevelDrive(0, lp::app::defaultContentRoot());
        ASSERT_TRUE(session->engine.loadSceneNow("level0", &error)) << error;
    }
    void TearDown() override {
        if (session) session->engine.quit();
    }

    lp::game::View step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            session->engine.step(1.0f / 60);
        return lp::game::readView();
    }
    // A key tapped as the window sends it: down in one frame, up in the next.
    lp::game::View tap(const std::string& key) {
        session->input->keyDown(key);
        step();
        session->input->keyUp(key);
        return step();
    }
    bool up(const std::string& name) {
        lp::GameObject* o = session->engine.find(name);
        return o && o->activeInHierarchy();
    }
    // Until the start signal turns green and the first drive's opening panel shows.
    void untilOpeningPanel() {
        for (int i = 0; i < 60 * 8 && !up("StartTutorialPanel"); ++i)
            step();
        ASSERT_TRUE(up("StartTutorialPanel"));
    }

    std::unique_ptr<lp::app::GameSession> session;
};

TEST_F(ControlsTest, EveryObjectOfTheTableIsInTheDrivingHudOrTheHomeScene) {
    std::vector<std::string> notInDrive;
    for (const lp::app::KeyBinding& b : lp::app::keyBindings())
        for (const std::string& name : b.objects)
            if (!session->engine.findIncludingInactive(name)) notInDrive.push_back(name);
    std::string error;
    ASSERT_TRUE(session->engine.loadSceneNow("HomeScene", &error)) << error;
    for (const std::string& name : notInDrive)
        EXPECT_TRUE(session->engine.findIncludingInactive(name)) << name;
}

TEST_F(ControlsTest, ControllerButtonsStandForKeys) {
    const std::pair<const char*, const char*> cases[] = {
        {"a", "Return"}, {"b", "Escape"}, {"start", "Escape"}, {"x", "Space"},
        {"y", "H"},      {"dpup", "Up"},  {"dpdown", "Down"},  {"guide", ""}};
    for (auto [button, key] : cases)
        EXPECT_EQ(lp::app::keyForButton(button), key) << button;
}

// Enter, the keypad's Enter and the controller's A close the opening panel with its OK.
struct Confirm {
    const char* name;
    std::string key;
};
class OpeningPanelKey : public ControlsTest, public ::testing::WithParamInterface<Confirm> {};

TEST_P(OpeningPanelKey, ClosesTheOpeningPanelAndStartsTheClock) {
    untilOpeningPanel();
    const int before = step(60).drive.driveSeconds;
    EXPECT_EQ(step(90).drive.driveSeconds, before); // the clock waits for the player
    tap(GetParam().key);
    EXPECT_FALSE(up("StartTutorialPanel"));
    EXPECT_GT(step(150).drive.driveSeconds, before);
}

INSTANTIATE_TEST_SUITE_P(Keys, OpeningPanelKey,
                         ::testing::Values(Confirm{"Enter", "Return"}, Confirm{"KeypadEnter", "Keypad Enter"},
                                           Confirm{"ControllerA", lp::app::keyForButton("a")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, BackKeyPausesAndEnterResumes) {
    untilOpeningPanel();
    tap("Return");
    lp::game::View v = tap(lp::app::keyForButton("start"));
    ASSERT_TRUE(v.drive.paused);
    ASSERT_TRUE(up("ResumeBtn"));
    v = tap("Return");
    EXPECT_FALSE(v.drive.paused);
    EXPECT_FALSE(up("PausePanel"));
}

TEST_F(ControlsTest, LeverKeysFromAnInputFileMoveTheLeverAsTheWindowKeysDo) {
    untilOpeningPanel();
    tap("Return");
    lp::app::InputScript script;
    std::string error;
    ASSERT_TRUE(lp::app::parseInputScript("{\"t\": 0, \"key\": \"Up\"}\n{\"t\": 0.1, \"key\": \"W\"}\n"
                                          "{\"t\": 0.2, \"key\": \"Down\"}\n{\"t\": 0.3, \"key\": \"Up\"}\n",
                                          "keys.jsonl", script, error))
        << error;
    lp::app::InputPlayer player(script);
    const double t0 = session->engine.unscaledTime();
    lp::game::View before = lp::game::readView();
    std::vector<float> moves; // each change of the lever, in steps of the lever before it
    for (int i = 0; i < 30; ++i) {
        player.beforeFrame(*session->input, session->engine.unscaledTime() + 1.0 / 60 - t0);
        lp::game::View v = this->step();
        if (v.drive.lever.value != before.drive.lever.value)
            moves.push_back((v.drive.lever.value - before.drive.lever.value) /
                            lp::app::leverStep(before.drive.lever));
        before = v;
    }
    EXPECT_TRUE(player.missed().empty());
    EXPECT_EQ(moves, (std::vector<float>{1, 1, -1, 1}));
    // Repeats of a held key step on, each press in the same step adding up; to the scripts
    // the key stays down.
    const float step = lp::app::leverStep(before.drive.lever), from = before.drive.lever.value;
    session->input->keyDown("Up");
    session->input->keyDown("Up", true);
    session->input->keyDown("Up", true);
    EXPECT_EQ(this->step().drive.lever.value, from + 3 * step);
    EXPECT_TRUE(lp::Input::getKey("Up"));
}

} // namespace
