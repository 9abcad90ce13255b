// The turn controls: the three-position turn lever taking the next turn of its side as soon as
// a junction window opens, the automatic turn zone, and the turn lock at a closed window.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drive/GeneralFunctions.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Triggers.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "train/AUTO_Turn.h"
#include "train/LeftRight_BTN.h"
#include "train/STOP_TURN.h"

namespace {

constexpr float kStep = 1.0f / 60;

const char* const kBranchKeys[] = {Keys::FIRST_RT, Keys::SECOND_RT, Keys::THIRD_RT, Keys::FORTH_RT,
                                   Keys::FIRST_LT, Keys::SECOND_LT, Keys::THIRD_LT};

// A driving screen reduced to the command handler (its junction windows), the turn lever with
// its three pictures, the two turn buttons, and a train volume to move through zones.
struct TurnScene {
    lp::Engine e;
    GeneralFunctions* gf = nullptr;
    LeftRight_BTN* lever = nullptr;
    lp::RawImage* picture = nullptr;

    TurnScene() {
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::registerEngineTypes();
        lp::registerGameTypes();
        gf = e.createObject("AllScripts")->addComponent<GeneralFunctions>();
        for (const char* b : {"LBtn", "RBtn"}) {
            lp::GameObject* o = e.createObject(b);
            o->addComponent<lp::Image>();
            o->addComponent<lp::Button>();
        }
        lp::GameObject* l = e.createObject("TurnLever");
        picture = e.createObject("GEAR_RAW")->addComponent<lp::RawImage>();
        lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, 2); // left over from an earlier drive
        lever = l->addComponent<LeftRight_BTN>();
        lever->GEAR_RAW = picture;
        lever->Gear_Img = {"gear_straight", "gear_left", "gear_right"};
        e.step(kStep);
    }

    int gear() const { return lp::PlayerPrefs::GetInt(Keys::TURN_GEAR); }
    std::vector<int> keys() const {
        std::vector<int> v;
        for (const char* k : kBranchKeys)
            v.push_back(lp::PlayerPrefs::GetInt(k));
        return v;
    }
    lp::GameObject* body(const std::string& name) {
        lp::GameObject* o = e.createObject(name);
        o->transform().setPosition({0, 0, -500});
        o->addComponent<lp::Rigidbody>();
        o->addComponent<lp::BoxCollider>()->size = {1, 1, 1};
        return o;
    }
    template <class T> T* zone(const std::string& name) {
        lp::GameObject* o = e.createObject(name);
        o->addComponent<lp::BoxCollider>()->size = {10, 10, 10};
        return o->addComponent<T>();
    }
    // Into the zone at the origin and out again.
    void pass(lp::GameObject* who) {
        who->transform().setPosition({0, 0, 0});
        e.step(kStep);
        who->transform().setPosition({0, 0, -500});
        e.step(kStep);
    }
    bool buttonsLocked() const {
        bool locked = true;
        for (const char* b : {"LBtn", "RBtn"}) {
            lp::GameObject* o = e.find(b);
            locked = locked && !o->getComponent<lp::Button>()->interactable &&
                     !o->getComponent<lp::Image>()->raycastTarget;
        }
        return locked;
    }
};

} // namespace

TEST(TurnLever, StartsStraightAndItsButtonsGoToASideAndBackNeverAcross) {
    TurnScene s;
    EXPECT_EQ(s.gear(), 0) << "a new driving screen starts with the lever straight";
    EXPECT_EQ(s.picture->texture, "gear_straight");

    struct Case {
        void (LeftRight_BTN::*press)();
        int gear;
        const char* picture;
    };
    const Case cases[] = {
        {&LeftRight_BTN::BT_Left_Turn, 1, "gear_left"},   {&LeftRight_BTN::BT_Right_Turn, 0, "gear_straight"},
        {&LeftRight_BTN::BT_Right_Turn, 2, "gear_right"}, {&LeftRight_BTN::BT_Left_Turn, 0, "gear_straight"},
        {&LeftRight_BTN::BT_Right_Turn, 2, "gear_right"}, {&LeftRight_BTN::BT_Right_Turn, 0, "gear_straight"},
    };
    for (const Case& c : cases) {
        (s.lever->*c.press)();
        s.e.step(kStep);
        EXPECT_EQ(s.gear(), c.gear);
        EXPECT_EQ(s.picture->texture, c.picture);
    }
}

TEST(TurnLever, TakesTheNextTurnOfItsSideInTheFirstFrameAWindowOpens) {
    TurnScene s;
    s.lever->BT_Right_Turn();
    for (int i = 0; i < 30; ++i)
        s.e.step(kStep);
    EXPECT_FALSE(GameManager::isFirstRightTurn) << "no window open: nothing";

    // A deeper window of the side without the turn before it: nothing.
    s.gf->isSecondRight = true;
    s.e.step(kStep);
    EXPECT_FALSE(GameManager::isSecondRightTurn);
    EXPECT_TRUE(s.gf->isSecondRight);
    s.gf->isSecondRight = false;

    // A window of the other side: nothing.
    s.gf->isFirstLeft = true;
    s.e.step(kStep);
    EXPECT_FALSE(GameManager::isFirstLeftTurn);
    s.gf->isFirstLeft = false;

    s.gf->isFirstRight = true;
    s.e.step(kStep);
    EXPECT_TRUE(GameManager::isFirstRightTurn);
    EXPECT_FALSE(s.gf->isFirstRight) << "the window closes with the turn";
    EXPECT_EQ(s.keys(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.gear(), 2) << "the lever stays where it was set";

    // The lever still stands right: the second right turn is taken as its window opens.
    s.gf->isSecondRight = true;
    s.e.step(kStep);
    EXPECT_TRUE(GameManager::isSecondRightTurn);
    EXPECT_EQ(s.keys(), (std::vector<int>{1, 1, 0, 0, 0, 0, 0}));

    // Left: the first, then the second; the third needs the second.
    s.lever->BT_Right_Turn(); // back to straight
    s.lever->BT_Left_Turn();
    s.gf->isThirdLeft = true;
    s.e.step(kStep);
    EXPECT_FALSE(GameManager::isThirdLeftTurn);
    s.gf->isFirstLeft = true;
    s.e.step(kStep);
    s.gf->isSecondLeft = true;
    s.e.step(kStep);
    s.e.step(kStep);
    EXPECT_TRUE(GameManager::isFirstLeftTurn && GameManager::isSecondLeftTurn &&
                GameManager::isThirdLeftTurn);
    EXPECT_EQ(s.keys(), (std::vector<int>{1, 1, 0, 0, 1, 1, 1}));
}

TEST(AutoTurnZone, TakesItsSideWithoutWritingBranchKeysAndOnlyForTheTrain) {
    struct Case {
        bool left, right;
        bool firstLeft, firstRight; // flags expected after the train passes
    };
    const Case cases[] = {
        {true, false, true, false},
        {false, true, false, true},
        {true, true, false, true}, // both set: only the right turn
        {false, false, false, false},
    };
    for (const Case& c : cases) {
        TurnScene s;
        auto* z = s.zone<AUTO_Turn>("AutoTurn");
        z->Left_TURN = c.left;
        z->Right_TURN = c.right;
        s.gf->isFirstLeft = s.gf->isFirstRight = true;
        s.pass(s.body("Coach"));
        EXPECT_FALSE(GameManager::isFirstLeftTurn || GameManager::isFirstRightTurn) << "not the train";
        s.pass(s.body("Train"));
        EXPECT_EQ(GameManager::isFirstLeftTurn, c.firstLeft);
        EXPECT_EQ(GameManager::isFirstRightTurn, c.firstRight);
        EXPECT_EQ(s.gf->isFirstLeft, !c.firstLeft) << "the window of the turn taken closes";
        EXPECT_EQ(s.keys(), std::vector<int>(7, 0)) << "an automatic turn writes no branch key";
    }
}

TEST(TurnLockZone, LocksBothTurnButtonsOnlyAtAClosedWindow) {
    {
        TurnScene s;
        s.zone<STOP_TURN>("SecondRight");
        s.gf->isSecondRight = true;
        s.pass(s.body("Train"));
        EXPECT_FALSE(s.buttonsLocked()) << "window open: nothing";
    }
    {
        TurnScene s;
        s.zone<STOP_TURN>("SecondRight");
        s.pass(s.body("Coach"));
        EXPECT_FALSE(s.buttonsLocked()) << "not the train";
        s.pass(s.body("Train"));
        EXPECT_TRUE(s.buttonsLocked());
    }
    {
        TurnScene s;
        s.zone<STOP_TURN>("Junction");
        s.pass(s.body("Train"));
        EXPECT_FALSE(s.buttonsLocked()) << "a zone named after no window does nothing";
    }
}
