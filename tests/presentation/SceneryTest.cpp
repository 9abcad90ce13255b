// The small moving things of the scenery, stepped frame by frame: sliding arrows, bobbing poles,
// spinning objects, engine liveries, effects that remove themselves, and the figures' mirroring
// and re-posing.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "presentation/Character_Animation.h"
#include "presentation/MoveObject.h"
#include "presentation/Move_Pole.h"
#include "presentation/Rotate_OBJ.h"
#include "presentation/Texture_Change.h"
#include "presentation/destroy_delay.h"
#include "state/Keys.h"

namespace {

constexpr float kStep = 1.0f / 60;

lp::Material mat(const char* name) {
    lp::Material m;
    m.name = name;
    return m;
}

struct Scene {
    lp::Engine e;
    Scene() {
        lp::registerEngineTypes();
        lp::registerGameTypes();
        // Clears the train selection that an earlier scene may have stored. A test that needs one
        // must set it after building its Scene.
        lp::PlayerPrefs::DeleteAll();
    }
    void run(float seconds) {
        // Rounds to the nearest frame, because seconds / kStep can fall just under a whole number
        // and truncating would lose a frame. 0.4 s gives 24 frames, and run(kStep) gives exactly
        // one.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i)
            e.step(kStep);
    }
};

TEST(SlidingObject, EasesOutAndBackAndFreezesWhenDisabled) {
    Scene s;
    lp::GameObject* arrow = s.e.createObject("NextArrow");
    arrow->transform().setLocalPosition({100, 5, 0});
    auto* m = arrow->addComponent<MoveObject>();
    s.run(0.4f);
    // 0.4 s easing at 5 a second covers about 88 % of the 20 units towards the far end.
    float x = arrow->transform().localPosition().x;
    // 88 % of 20 is 17.6, so x should be near 117.6, between the limits of 117 and 118.
    EXPECT_GT(x, 100 + 0.85f * 20);
    EXPECT_LT(x, 100 + 0.9f * 20);
    EXPECT_FLOAT_EQ(arrow->transform().localPosition().y, 5);
    // The direction has turned by now, and 0.8 s in all must bring it back under 103.
    s.run(0.4f);
    EXPECT_LT(arrow->transform().localPosition().x, 100 + 0.15f * 20); // and most of the way back
    // Disabling holds the object where it is and does not return it to its start.
    m->setEnabled(false);
    float frozen = arrow->transform().localPosition().x;
    s.run(1);
    EXPECT_FLOAT_EQ(arrow->transform().localPosition().x, frozen);
}

TEST(BobbingPole, RestsNearEachEndForASecond) {
    Scene s;
    lp::GameObject* pole = s.e.createObject("Pole");
    pole->transform().setLocalPosition({0, 3, 0});
    auto* p = pole->addComponent<Move_Pole>();
    // The travel is downwards: from 3 to 3 - 2 = 1.
    p->value = 2;
    // The three checks come at 0.9, 1.9 and 2.9 s, shortly before each one-second leg ends, when
    // the pole has had time to settle.
    s.run(0.9f);
    EXPECT_NEAR(pole->transform().localPosition().y, 3, 1e-3); // still at its start
    s.run(1.0f);
    EXPECT_NEAR(pole->transform().localPosition().y, 1, 0.01); // down by its travel
    s.run(1.0f);
    EXPECT_NEAR(pole->transform().localPosition().y, 3, 0.01);
}

TEST(SpinningObject, TurnsPerFrameOnlyWithADirectionAndRandomRotationStartsIt) {
    Scene s;
    // Replaces the random draw with its lower bound so that the timing is fixed. The hook is
    // static and shared by all these objects, so it is cleared at the end of the test.
    Rotate_OBJ::draw = [](int lo, int) { return lo; }; // every change after 2 s
    lp::GameObject* still = s.e.createObject("Still");
    auto* r1 = still->addComponent<Rotate_OBJ>();
    // Turning Left off leaves the object with no direction, and it must stay still.
    r1->Left = false;
    lp::GameObject* random = s.e.createObject("Random");
    auto* r2 = random->addComponent<Rotate_OBJ>();
    r2->Left = false;
    r2->Random_Rotation = true;
    // Moves the turning from z to y, so the later check reads the y angle.
    r2->Rot_Z = false;
    r2->Rot_Y = true;
    lp::GameObject* fan = s.e.createObject("Fan");
    fan->addComponent<Rotate_OBJ>()->Speed = 3;
    // One second is before the first random change, so only the fan has turned.
    s.run(1);
    EXPECT_TRUE(lp::approx(still->transform().localRotation().eulerAngles(), {0, 0, 0}, 1e-3f));
    EXPECT_TRUE(lp::approx(random->transform().localRotation().eulerAngles(), {0, 0, 0}, 1e-3f));
    EXPECT_NEAR(fan->transform().localRotation().eulerAngles().z, 180, 0.05); // 3 a frame, 60 frames
    s.run(1.5f);                                                              // past the first change at 2 s
    // The component set this flag itself: the test had turned it off. At 2.5 s it has had about
    // half a second to turn.
    EXPECT_TRUE(r2->Left);
    EXPECT_GT(random->transform().localRotation().eulerAngles().y, 1);
    Rotate_OBJ::draw = nullptr;
}

TEST(EngineLivery, TakesTheLiveryOfTheTrainInUse) {
    struct Case {
        int selected;
        bool extra;
        int draw;
        const char* livery; // expected in slot 1
    } cases[] = {{3, false, 0, "Livery3"}, {0, false, 0, "Livery1"}, {4, true, 2, "Livery2"}};
    // The three cases are a train with its own livery, a selection of 0 that falls back to the
    // first livery, and an extra engine that takes the drawn number and ignores the selected 4.
    // Numbers count from 1, so a draw of 2 means "Livery2".
    for (const Case& c : cases) {
        Scene s;
        // Must follow the Scene, whose constructor empties the preferences, and come before the
        // first frame, when the livery is applied.
        lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, c.selected);
        // Also checks the range asked for. The hook refers to this iteration's case, so it must
        // not be called after the loop; it is replaced on each pass and cleared below.
        Texture_Change::draw = [&](int lo, int hi) {
            EXPECT_EQ(lo, 1);
            EXPECT_EQ(hi, 4);
            return c.draw;
        };
        lp::GameObject* o = s.e.createObject("EngineModel");
        auto* r = o->addComponent<lp::Renderer>();
        r->materials = {mat("Glass"), mat("Body")};
        auto* t = o->addComponent<Texture_Change>();
        t->Extra_Engine = c.extra;
        for (const char* n : {"Livery1", "Livery2", "Livery3", "Livery4"})
            t->NEW_Matirial.push_back(mat(n));
        s.run(kStep);
        EXPECT_EQ(r->materials[1].name, c.livery) << c.selected;
        EXPECT_EQ(r->materials[0].name, "Glass");
    }
    Texture_Change::draw = nullptr;
    // A scene without the livery asked for: the model keeps its paint and the scene is named.
    Scene s;
    lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 4);
    lp::GameObject* o = s.e.createObject("ShowcaseTrain");
    auto* r = o->addComponent<lp::Renderer>();
    r->materials = {mat("Glass"), mat("Body")};
    // One livery for a selection of 4, so there is nothing to put in slot 1.
    o->addComponent<Texture_Change>()->NEW_Matirial = {mat("Livery1")};
    lp::log::Capture log(lp::log::Capture::Mode::Hold);
    s.run(kStep);
    EXPECT_EQ(r->materials[1].name, "Body");
    EXPECT_TRUE(log.contains("ShowcaseTrain")) << "warned";
    log.printHeld("Texture_Change on 'ShowcaseTrain': no livery 4 for material slot 1");
}

TEST(ShortLivedEffect, RemovesItselfAfterThreeSeconds) {
    Scene s;
    lp::GameObject* fx = s.e.createObject("Sparks");
    fx->addComponent<destroy_delay>();
    // The checks at 2.9 and 3.1 s fall on either side of the three-second limit.
    s.run(2.9f);
    EXPECT_NE(s.e.find("Sparks"), nullptr);
    s.run(0.2f);
    EXPECT_EQ(s.e.find("Sparks"), nullptr);
}

TEST(Figures, AWalkerIsMirroredGoingBackAndATrainSelectFigureResumesItsPose) {
    Scene s;
    lp::GameObject* w = s.e.createObject("Walker");
    // A scale other than 1 shows that mirroring flips only the sign of z and keeps its size.
    w->transform().setLocalScale({1.1f, 1.1f, 1.1f});
    w->addComponent<lp::Animation>()->clips = {lp::AnimationClip{"walking", 1, true, {}, {}}};
    w->addComponent<Character_Animation>()->Walk = true;
    s.run(1);
    EXPECT_TRUE(lp::approx(w->transform().localScale(), {1.1f, 1.1f, 1.1f}));
    s.run(9);
    EXPECT_TRUE(lp::approx(w->transform().localScale(), {1.1f, 1.1f, -1.1f})) << "mirrored on the way back";

    lp::GameObject* p = s.e.createObject("Passenger");
    auto* anim = p->addComponent<lp::Animation>();
    anim->clips = {lp::AnimationClip{"sitting", 1, true, {}, {}}, lp::AnimationClip{"wave", 1, true, {}, {}}};
    auto* c = p->addComponent<Character_Animation>();
    c->Setting = true;
    c->TrainSelectScreen = true;
    s.run(kStep);
    EXPECT_EQ(anim->currentClip(), "sitting");
    // Moves the figure off its pose first; otherwise the last check would pass even if nothing
    // were resumed.
    anim->play("wave");
    p->setActive(false);
    // No frame follows, so the pose must be restored by the activation itself.
    p->setActive(true);
    EXPECT_EQ(anim->currentClip(), "sitting");
}

} // namespace
