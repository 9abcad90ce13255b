// The computer-driven mover and its coaches: pace by list length, the reach distance, the end
// of the drive, the unnumbered stop that leaves the coaches running, the lamp blinker and the
// cleared signal.
#include <gtest/gtest.h>

#include <vector>

#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "state/GameManager.h"
#include "train/AITrainScript.h"
#include "train/AI_Coach.h"

using lp::Vec3;

namespace {

// The tests tell materials apart by name alone, so nothing else is filled in.
lp::Material named(const char* name) {
    lp::Material m;
    m.name = name;
    return m;
}

// Each test builds its own scene. The saved preferences and the static GameManager fields outlive
// an Engine, so they are cleared before the types are registered, and GameManager is reset again
// while the engine still exists, because members are destroyed after the destructor body.
struct MoverScene {
    lp::Engine e;
    MoverScene() {
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::registerEngineTypes();
        lp::registerGameTypes();
    }
    ~MoverScene() { GameManager::resetAll(); }
    // A mover at the origin on a straight list of `points` waypoints, 100 apart along z.
    AITrainScript* mover(int points, int coaches = 0) {
        lp::GameObject* o = e.createObject("AITrain");
        auto* m = o->addComponent<AITrainScript>();
        for (int i = 1; i <= points; ++i)
            m->path.push_back({0, 0, 100.0f * static_cast<float>(i)});
        for (int c = 0; c < coaches; ++c) {
            lp::GameObject* co = e.createObject("AICoach");
            // Coaches stand behind the mover, which starts at z 0: the first at -20, the second at
            // -40.
            co->transform().setPosition({0, 0, -20.0f * static_cast<float>(c + 1)});
            auto* coach = co->addComponent<AI_Coach>();
            // All coaches share this list whatever their starting place. The last two waypoints
            // lie far ahead, so there is still track in front of them during these short drives.
            coach->path = {{0, 0, 30}, {0, 0, 60}, {0, 0, 90}, {0, 0, 2000}, {0, 0, 4000}};
            m->Coach.push_back(co);
        }
        return m;
    }
    static AI_Coach* coach(AITrainScript* m, size_t i) { return m->Coach[i]->getComponent<AI_Coach>(); }
    float z(const lp::Component* c) const { return c->transform().position().z; }
};

} // namespace

TEST(ComputerTrain, PaceDependsOnTheLengthOfItsListNotOnThePlayersSpeed) {
    // In a 0.02 s step, 1.5 units means 75 units per second for four waypoints, and 0.7 means 35
    // for five. GameManager::speed is 120 in both runs, so it cannot explain the difference.
    for (auto [points, perFrame] : {std::pair{4, 1.5f}, std::pair{5, 0.7f}}) {
        MoverScene s;
        GameManager::speed = 120;
        AITrainScript* m = s.mover(points);
        s.e.step(0.02f); // created stopped
        EXPECT_FALSE(m->isAITrainStart);
        EXPECT_FLOAT_EQ(s.z(m), 0);
        m->isAITrainStart = true;
        s.e.step(0.02f);
        EXPECT_NEAR(s.z(m), perFrame, 1e-4) << points << " waypoints";
    }
}

TEST(ComputerTrain, ATargetSevenUnitsAwayCountsAsReachedAndTheMoverStandsAtTheEnd) {
    MoverScene s;
    AITrainScript* m = s.mover(2);
    // Replaces the list that mover() built. The first waypoint is exactly 7 from the origin, the
    // second 13 further on.
    m->path = {{0, 0, 7}, {0, 0, 20}};
    s.e.step(0.02f);
    m->isAITrainStart = true;
    s.e.step(0.001f); // barely moves, but 7 away is reached
    EXPECT_EQ(m->currentPoint, 1);
    // Four seconds of driving, after which currentPoint equals the list size, one past the last
    // valid index. Reach is 7 and the last waypoint is at 20, so the mover must stand at 13 or
    // beyond.
    for (int i = 0; i < 200; ++i)
        s.e.step(0.02f);
    EXPECT_EQ(m->currentPoint, 2);
    const float z = s.z(m);
    EXPECT_LE(20 - z, 7.0f) << "it stands within reach of its last waypoint";
    s.e.step(0.5f);
    EXPECT_FLOAT_EQ(s.z(m), z) << "and moves no further";
}

TEST(ComputerTrain, CoachesRunWithTheTrainKeepGoingAfterAnUnnumberedStopAndStopAtTheEnd) {
    MoverScene s;
    AITrainScript* m = s.mover(8, 2);
    s.e.step(0.02f);
    EXPECT_FALSE(MoverScene::coach(m, 0)->isAIStart);
    m->isAITrainStart = true;
    // The second step gives coaches that were started during the first one time to move before
    // their position is read.
    s.e.step(0.1f);
    s.e.step(0.1f);
    EXPECT_TRUE(MoverScene::coach(m, 0)->isAIStart);
    EXPECT_TRUE(MoverScene::coach(m, 1)->isAIStart);
    const float coachZ = s.z(MoverScene::coach(m, 0));
    EXPECT_GT(coachZ, -20);
    m->isAITrainStart = false; // the unnumbered stop zone halts the train only
    const float trainZ = s.z(m);
    s.e.step(0.1f);
    EXPECT_FLOAT_EQ(s.z(m), trainZ);
    EXPECT_GT(s.z(MoverScene::coach(m, 0)), coachZ) << "its coaches run on";
    // Jumps to the end instead of driving there. isAITrainStart is still false here, so the end of
    // the list must switch the coaches off even while the train is halted.
    m->currentPoint = static_cast<int>(m->path.size()); // the end of the train's list
    s.e.step(0.1f);
    EXPECT_FALSE(MoverScene::coach(m, 0)->isAIStart);
}

TEST(ComputerTrain, GameOverStopsTheTrainAndItsCoachesForGood) {
    MoverScene s;
    AITrainScript* m = s.mover(8, 1);
    s.e.step(0.02f);
    m->isAITrainStart = true;
    s.e.step(0.1f);
    GameManager::isGameOver = true;
    s.e.step(0.1f);
    EXPECT_FALSE(m->isAITrainStart);
    EXPECT_FALSE(MoverScene::coach(m, 0)->isAIStart);
    // Positions are read after the game-over step, so movement within that frame does not count.
    // The next ten steps, one second in all, must add nothing.
    const float trainZ = s.z(m), coachZ = s.z(MoverScene::coach(m, 0));
    for (int i = 0; i < 10; ++i)
        s.e.step(0.1f);
    EXPECT_FLOAT_EQ(s.z(m), trainZ);
    EXPECT_FLOAT_EQ(s.z(MoverScene::coach(m, 0)), coachZ);
}

TEST(ComputerTrain, TheLampBlinksBetweenMaterialZeroAndOneThenTwoOnceTheSignalIsCleared) {
    MoverScene s;
    lp::GameObject* lamp = s.e.createObject("Lamp");
    auto* r = lamp->addComponent<lp::Renderer>();
    r->materials = {named("Lens"), named("Frame")};
    lp::GameObject* red = s.e.createObject("Red");
    lp::GameObject* green = s.e.createObject("Green");
    green->setActive(false);
    lp::GameObject* o = s.e.createObject("AITrain");
    o->setActive(false); // the scene's references are set before it wakes
    auto* m = o->addComponent<AITrainScript>();
    m->Signal_Obj = lamp;
    m->redLight = red;
    m->greenLight = green;
    m->Sig_NEW_Matirial = {named("Dark"), named("Red"), named("Green")};
    o->setActive(true);
    // Looks the material up afresh on each call, so it sees replacements made by the blinker.
    auto lens = [&] { return r->materials.at(0).name; };
    std::vector<std::string> seen;
    for (int i = 0; i < 10; ++i) { // 0.25 s steps: a change every second step
        s.e.step(0.25f);
        // Samples after 0.5, 1.0, 1.5, 2.0 and 2.5 s, one reading for each change.
        if (i % 2 == 1) seen.push_back(lens());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Dark", "Red", "Dark", "Red", "Dark"}));
    EXPECT_EQ(r->materials.at(1).name, "Frame") << "only element 0 is replaced";

    lp::log::Capture log;
    m->signalOnForUserTrain();
    EXPECT_TRUE(log.contains("Green_Light"));
    EXPECT_FALSE(red->activeSelf());
    EXPECT_TRUE(green->activeSelf());
    // The last sample was Dark, so Red would come next. Clearing the signal puts Green in its
    // place, and the blinking goes on between Green and Dark.
    s.e.step(0.25f);
    s.e.step(0.25f);
    EXPECT_EQ(lens(), "Green") << "the next change shows the cleared material";
    s.e.step(0.5f);
    EXPECT_EQ(lens(), "Dark");
}

// No lamp object, lights or materials are assigned, so the call has to manage without them and
// must not leave the blink routine running.
TEST(ComputerTrain, WithoutLampsClearingTheSignalOnlySetsTheIndex) {
    MoverScene s;
    AITrainScript* m = s.mover(3);
    s.e.step(0.02f);
    m->signalOnForUserTrain();
    EXPECT_EQ(m->signal_index, 2);
    EXPECT_FALSE(m->isRoutineRunning("Matirial_DELAY"));
}
