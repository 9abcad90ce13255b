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
#include "platform/PlayerPrefs.h"
#include "state/Keys.h"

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

TEST_F(ControlsTest, EveryObjectOfTheTableIsInTheDrivingHud) {
    for (const lp::app::KeyBinding& b : lp::app::keyBindings())
        for (const std::string& name : b.objects)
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

// While paused the controller's Y and X are the music and sound switches; a brake held into the
// pause is still let go as the brake.
TEST_F(ControlsTest, PausedControllerButtonsSwitchMusicAndSoundAndAHeldBrakeIsLetGo) {
    untilOpeningPanel();
    tap("Return");
    auto button = [&](const char* b, bool down) {
        std::string key = lp::app::keyForButtonEvent(b, down);
        if (down)
            session->input->keyDown(key);
        else
            session->input->keyUp(key);
        return step();
    };
    button("x", true); // the brake held...
    EXPECT_TRUE(lp::Input::pointerHeld());
    ASSERT_TRUE(tap(lp::app::keyForButton("start")).drive.paused); // ...into the pause
    button("x", false);
    EXPECT_FALSE(lp::Input::pointerHeld()) << "let go as the brake";

    ASSERT_EQ(lp::PlayerPrefs::GetInt(Keys::MusicOnOff), 0);
    ASSERT_EQ(lp::PlayerPrefs::GetInt(Keys::SoundOnOff), 0);
    button("y", true);
    button("y", false);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::MusicOnOff), 1);
    button("x", true);
    lp::game::View v = button("x", false);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::SoundOnOff), 1);
    EXPECT_TRUE(v.drive.paused) << "the switches do not resume the drive";
    // Driving again, Y is the horn: the music setting stays.
    tap("Return");
    button("y", true);
    button("y", false);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::MusicOnOff), 1);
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

// Left / A and Right / D (LB / RB) throw the HUD's turn lever as its buttons do: to a side, and
// from either side back to straight; Enter continues on a first-drive hint.
TEST_F(ControlsTest, TurnKeysThrowTheTurnLeverAndEnterContinuesOnAHint) {
    untilOpeningPanel();
    tap("Return");
    ASSERT_TRUE(step().drive.turnLever.present);
    const std::pair<const char*, int> presses[] = {{"Right", 2}, {"A", 0}, {"Left", 1}, {"D", 0}, {"D", 2}};
    for (auto [key, position] : presses)
        EXPECT_EQ(tap(key).drive.turnLever.position, position) << key;

    // The braking hint of level 0 freezes the game until its continue button.
    lp::GameObject* hint = session->engine.findIncludingInactive("Tutorial_Obj_Braking");
    ASSERT_TRUE(hint);
    hint->setActive(true);
    lp::Time::setTimeScale(0);
    tap("Return");
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_EQ(lp::Time::timeScale(), 1.0f);
}
