// The interface's small effects, stepped frame by frame: the button pulse and the pulse that
// slides, the label that types itself, the fading and blinking image or label, and the arrow
// whose look cycles; and which of them go on while the game is frozen.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "presentation/ArrowAnimation.h"
#include "presentation/AutoType.h"
#include "presentation/Image_Open_Close.h"
#include "presentation/Scalling.h"
#include "presentation/Scalling_Move.h"

namespace {

// Sixty frames make one second, so frame counts below convert directly: 15 frames are 0.25 s and
// 12 are 0.2 s.
constexpr float kStep = 1.0f / 60;

struct Effects : ::testing::Test {
    lp::Engine e;
    void SetUp() override {
        lp::registerEngineTypes();
        lp::registerGameTypes();
        // Stored preferences outlive an engine, so each test starts by emptying them.
        lp::PlayerPrefs::DeleteAll();
    }
    // The time scale is global, not part of the engine, so a test that ends frozen would stop the
    // clock for the next one.
    void TearDown() override { lp::Time::setTimeScale(1); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            e.step(kStep);
    }
    // Frames still run at scale 0, but scaled time stands still. Effects that go on regardless
    // must not depend on it.
    void freeze() { lp::Time::setTimeScale(0); }
};

lp::Material frame(const char* name) {
    lp::Material m;
    m.name = name;
    return m;
}

TEST_F(Effects, APulseFromRestGrowsFirstThenSwingsBetweenItsBoundsAndGoesOnWhenFrozen) {
    lp::GameObject* b = e.createObject("HornBtn");
    auto* pulse = b->addComponent<Scalling>();
    // The first frame only sets the direction and leaves the scale at 1. Growth shows from the
    // second.
    frames(1);
    EXPECT_TRUE(pulse->growing()) << "1 <= 1.05: the first frame turns to growing";
    EXPECT_FLOAT_EQ(b->transform().localScale().x, 1);
    frames(1);
    EXPECT_GT(b->transform().localScale().x, 1);
    // 2.5 % of the gap a frame: it passes 1.2 and turns back, then 1.05 and turns again.
    float lo = 2, hi = 0;
    freeze();
    for (int i = 0; i < 600; ++i) {
        e.step(kStep);
        const float x = b->transform().localScale().x;
        // The pulse starts at 1, below its lower bound of 1.05. The first 101 frames are left out
        // so that this start does not count as the low point.
        lo = i > 100 ? std::min(lo, x) : lo;
        hi = std::max(hi, x);
        EXPECT_FLOAT_EQ(b->transform().localScale().z, x);
    }
    // The pulse turns only once it has passed a bound, so its extremes lie slightly beyond 1.2 and
    // 1.05 and need the tolerance.
    EXPECT_NEAR(hi, 1.2f, 0.01f);
    EXPECT_NEAR(lo, 1.05f, 0.01f);
}

TEST_F(Effects, ThePulseThatSlidesSwellsTowardsItsStartAndShrinksTowardsItsOtherEnd) {
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "Left" : "right");
        lp::GameObject* arrow = e.createObject("Arrow");
        arrow->setActive(false); // set up as a scene file would, before it wakes
        arrow->transform().setLocalPosition({100, 7, 0});
        auto* m = arrow->addComponent<Scalling_Move>();
        m->Left = left;
        m->right = !left;
        m->Distance = 30;
        // Waking comes after the position, direction and distance are set, because the start and
        // end are worked out from them.
        arrow->setActive(true);
        frames(1);
        EXPECT_FLOAT_EQ(m->startX(), 100);
        // Left puts the other end at the higher x, 100 + 30 = 130, and right at 100 - 30 = 70.
        EXPECT_FLOAT_EQ(m->endX(), left ? 130 : 70);
        float farthest = 0;
        for (int i = 0; i < 400; ++i) {
            e.step(kStep);
            // The absolute distance lets the same check serve both directions.
            farthest = std::max(farthest, std::fabs(arrow->transform().localPosition().x - 100));
        }
        // It gets some way towards its other end and never past it.
        EXPECT_GT(farthest, 5);
        EXPECT_LT(farthest, 30);
        EXPECT_FLOAT_EQ(arrow->transform().localPosition().y, 7);
    }
}

TEST_F(Effects, ATypedLabelShowsACharacterAboutEveryTwoFramesAndKeepsTypingWhenFrozen) {
    lp::GameObject* hint = e.createObject("Hint");
    hint->setActive(false);
    auto* label = hint->addComponent<lp::Label>();
    // The letter is three UTF-8 bytes but counts as one typed character, making seven in all. The
    // last hex escape ends at "!" because that is not a hex digit; a following letter from a to f
    // would be read as part of it.
    label->text = "Horn \xE0\xA4\xB9!"; // "Horn ह!": a Devanagari letter is never cut in half
    lp::GameObject* wait = e.createObject("TapToContinue");
    wait->setActive(false);
    hint->addComponent<AutoType>()->Wait_Obj = wait;
    freeze();
    // Waking types the first character and shows the wait object at once, before a frame has run.
    hint->setActive(true);
    EXPECT_EQ(label->text, "H");
    EXPECT_TRUE(wait->activeSelf());
    frames(2);
    EXPECT_EQ(label->text, "Ho");
    frames(8);
    // One character at waking and one for each two frames since: 1 + 10/2 = 6, the whole letter
    // included.
    EXPECT_EQ(label->text, "Horn \xE0\xA4\xB9");
    EXPECT_TRUE(wait->activeSelf());
    frames(4);
    EXPECT_EQ(label->text, "Horn \xE0\xA4\xB9!");
    // The wait object goes only once typing is finished, some frames after the sixth character.
    EXPECT_FALSE(wait->activeSelf());

    // Hidden mid-way, it keeps what was typed; shown again, it types that afresh.
    hint->setActive(false);
    label->text = "Signal ahead";
    hint->setActive(true);
    frames(3);
    hint->setActive(false);
    EXPECT_EQ(label->text, "Si");
    hint->setActive(true);
    frames(4);
    // Each showing takes its full text from the label itself. The label held "Si" when hidden, so
    // the rest of "Signal ahead" is gone and four frames add nothing.
    EXPECT_EQ(label->text, "Si");
}

TEST_F(Effects, AnEmptyTypedLabelShowsAndHidesItsWaitObjectInOneStep) {
    lp::GameObject* hint = e.createObject("Hint");
    hint->setActive(false);
    hint->addComponent<lp::Label>();
    lp::GameObject* wait = e.createObject("TapToContinue");
    hint->addComponent<AutoType>()->Wait_Obj = wait;
    wait->setActive(false);
    // No frame is stepped afterwards: with nothing to type, the whole sequence finishes during
    // activation.
    hint->setActive(true);
    EXPECT_FALSE(wait->activeSelf());
    EXPECT_EQ(hint->getComponent<lp::Label>()->text, "");
}

TEST_F(Effects, AFadeFollowsTheScaledClockAndABlinkHidesHalfOfEverySecond) {
    lp::GameObject* notice = e.createObject("Notice");
    notice->setActive(false);
    auto* raw = notice->addComponent<lp::RawImage>();
    auto* fade = notice->addComponent<Image_Open_Close>();
    fade->RAW_IMG = false;
    fade->TXT = false;
    fade->RAW_IMG_ON_OFF = true; // blinks even with neither fade chosen
    notice->setActive(true);
    // The checks fall at 0.25, 0.75, 1.25 and 1.75 s, in the middle of each half-second, so small
    // rounding in the clock cannot change the result. The image shows in the first half of a
    // second and hides in the second.
    frames(15);
    EXPECT_TRUE(raw->enabled());
    EXPECT_FLOAT_EQ(raw->color.a, 1) << "no fade chosen";
    frames(30); // 0.75 s
    EXPECT_FALSE(raw->enabled());
    frames(30);
    EXPECT_TRUE(raw->enabled());
    frames(30);
    EXPECT_FALSE(raw->enabled());
    freeze();
    frames(120);
    EXPECT_FALSE(raw->enabled()) << "the blink holds while the game is frozen";

    lp::Time::setTimeScale(1);
    lp::GameObject* text = e.createObject("Tip");
    auto* label = text->addComponent<lp::Label>();
    auto* t = text->addComponent<Image_Open_Close>();
    t->RAW_IMG = false;
    t->TXT = true;
    frames(1);
    // Read from the same scaled clock as the fade, straight after the frame. The value runs from 0
    // to 1 and back over two seconds, so a time of 1.75 gives an alpha of 0.25.
    const float p = lp::pingPong(static_cast<float>(lp::Time::time()), 1);
    EXPECT_FLOAT_EQ(label->color.a, p);
    EXPECT_EQ(label->color.r, 1);
    EXPECT_EQ(label->color.g, 1);
    EXPECT_EQ(label->color.b, 0);
    freeze();
    frames(30);
    EXPECT_FLOAT_EQ(label->color.a, p) << "the fade holds while the game is frozen";
}

TEST_F(Effects, AnArrowCyclesItsFramesEveryFifthOfASecondAndHoldsWhenFrozen) {
    lp::GameObject* arrow = e.createObject("StopArrow");
    auto* r = arrow->addComponent<lp::Renderer>();
    r->materials = {frame("Arrow_Body"), frame("Arrow_Base")};
    auto* a = arrow->addComponent<ArrowAnimation>();
    a->NEW_Matirial = {frame("Arrow_Frame_0"), frame("Arrow_Frame_1"), frame("Arrow_Frame_2")};
    frames(1);
    EXPECT_EQ(r->materials[1].name, "Arrow_Frame_0");
    EXPECT_EQ(r->materials[0].name, "Arrow_Body");
    // A change is due every 12 frames. This stops at frame 12 in all, and the next check comes at
    // 14, clear of the exact moment of change.
    frames(11);
    EXPECT_EQ(a->frame(), 0);
    frames(2);
    EXPECT_EQ(a->frame(), 1);
    EXPECT_EQ(r->materials[1].name, "Arrow_Frame_1");
    frames(12);
    EXPECT_EQ(r->materials[1].name, "Arrow_Frame_2");
    frames(12);
    EXPECT_EQ(r->materials[1].name, "Arrow_Frame_0") << "wraps after the last frame";
    freeze();
    frames(60);
    // Sixty running frames would have made five changes and left it on frame 2, so 0 shows that
    // the cycle really stood still.
    EXPECT_EQ(a->frame(), 0);
    lp::Time::setTimeScale(1);
    arrow->setActive(false);
    frames(30);
    arrow->setActive(true);
    // The 30 hidden frames add no change. Thirteen visible ones are just over one interval, enough
    // for a single step from frame 0 to 1.
    frames(13);
    EXPECT_EQ(a->frame(), 1) << "shown again, it cycles on";

    // With one frame it keeps showing it.
    lp::Time::setTimeScale(1);
    lp::GameObject* single = e.createObject("OneFrameArrow");
    auto* r1 = single->addComponent<lp::Renderer>();
    r1->materials = {frame("Arrow_Frame_0")};
    auto* a1 = single->addComponent<ArrowAnimation>();
    // This renderer has only slot 0, while the arrow above was changed in slot 1 without setting a
    // position.
    a1->Matirial_POS = 0;
    a1->NEW_Matirial = {frame("Arrow_Lit")};
    // Long enough for five changes, each of which must wrap back to the only frame.
    frames(60);
    EXPECT_EQ(a1->frame(), 0);
    EXPECT_EQ(r1->materials[0].name, "Arrow_Lit");
}

} // namespace
