// The level map, the route screen and the pre-drive inventory on small scenes built in code. Their
// flows through the real home scene are in tests/scenario/HomeRoutesScenarioTest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "menus/Dialog_Close.h"
#include "menus/FirstTime_Inventory_Demo.h"
#include "menus/Level_Manager.h"
#include "menus/RouteTable.h"
#include "menus/Route_Select_Info.h"
#include "menus/Route_Select_Inventory.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

// These tests run the level map, route screen, inventory, walkthrough and dialog components inside
// a small engine and check what they leave in preferences, static fields and widgets. Each test
// stores its preferences, builds objects, fills the component's public fields by hand and then
// steps the engine, because start-up work runs in the first step after a component is added. Later
// changes to the level number are picked up by another step, while button methods are called
// directly. Preferences, the game manager, the route table and the inventory's static figures
// outlive an engine, so the fixture resets them before each test.
constexpr float kStep = 1.0f / 60;

class RouteMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        RouteTable::clear();
        lp::registerEngineTypes();
        lp::registerGameTypes();
        // The static train type and route length would otherwise carry over from the previous
        // test, and a test that never creates the route screen reads them as they stand.
        Route_Select_Inventory::TRAIN_INDEX = 1;
        Route_Select_Inventory::Total_Route_KM = 0;
    }
    void TearDown() override {
        RouteTable::clear();
        // Two tests fix the clock to a local variable of their own; passing null ends that, so
        // later tests do not run on a borrowed weekday.
        lp::Device::setFixedTime(nullptr);
    }
    // An object wanted hidden is switched off right after creation, before any step has run. Names
    // may repeat, as with the ten "Star" objects of the level map, so tests hold on to the
    // returned pointers instead of searching by name.
    lp::GameObject* make(const std::string& name, bool active = true) {
        lp::GameObject* o = engine.createObject(name);
        o->setActive(active);
        return o;
    }
    // A level map of ten cards: star pictures, locks, star rows, buttons, highlights, thresholds.
    Level_Manager* levelMap() {
        auto* m = make("LevelMap")->addComponent<Level_Manager>();
        // The position in this list is the number of stars, so a level with 3 stars shows
        // "stars_3".
        m->totalStar_Img = {"stars_0", "stars_1", "stars_2", "stars_3"};
        for (int i = 0; i < Level_Manager::kCards; ++i) {
            m->starLevel.push_back(make("Star")->addComponent<lp::Image>());
            m->Lock_Obj.push_back(make("Lock"));
            m->Star_Obj.push_back(make("Stars"));
            m->SelectedLvl_Obj.push_back(make("Frame", false));
            lp::GameObject* card = make("Card");
            card->addComponent<lp::RectTransform>();
            m->LVL_BTN.push_back(card->addComponent<lp::Button>());
            m->NeedStar_TXT.push_back(make("Need")->addComponent<lp::Label>());
        }
        m->Total_Star_TXT = make("Total")->addComponent<lp::Label>();
        auto* strip = make("Strip")->addComponent<lp::RectTransform>();
        // The strip is wider than 2560 by exactly the distance it can slide. With the travel of
        // 5482 that the slide test expects, it is 8042 wide.
        strip->size = {2560 + Level_Manager::kStripTravel, 480};
        m->Level_Panel = strip;
        // The step comes after all fields are filled, since the cards take their pictures and
        // locks in it. For the same reason a test must store stars and the unlocked level before
        // it calls levelMap().
        engine.step(kStep);
        return m;
    }
    lp::Engine engine;
};

// ---- Level map ----

TEST_F(RouteMapTest, CardsShowStoredStarsLocksAndThresholds) {
    // The unlocked level counts from 0, so a stored 2 opens three cards: 0, 1 and 2.
    PlayerPrefs::SetInt(Keys::UnlockedLevel, 2);
    GameManager::setStarCalculate(0, 3);
    GameManager::setStarCalculate(1, 1);
    Level_Manager* m = levelMap();
    EXPECT_EQ(m->starLevel[0]->sprite, "stars_3");
    EXPECT_EQ(m->starLevel[1]->sprite, "stars_1");
    EXPECT_EQ(m->starLevel[5]->sprite, "stars_0"); // never driven: no stars, adds nothing
    EXPECT_EQ(m->Achive_Star, 4);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::ALL_LVL_STAR), 4);
    // The total is 3 + 1 = 4 stars out of 30, which is ten cards with three stars each.
    EXPECT_EQ(m->Total_Star_TXT->text, "4/30");
    for (int i = 0; i < Level_Manager::kCards; ++i) {
        const bool open = i <= 2;
        EXPECT_EQ(m->Lock_Obj[i]->activeSelf(), !open) << i;
        EXPECT_EQ(m->Star_Obj[i]->activeSelf(), open) << i;
        EXPECT_EQ(m->LVL_BTN[i]->interactable, open) << i;
    }
    // Start-up writes each threshold to the preferences as well as to its label, so both are
    // compared with the same table.
    const int need[] = {0, 2, 4, 7, 8, 10, 13, 17, 21, 25};
    for (int i = 0; i < Level_Manager::kCards; ++i) {
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::lvlNeedStar(i)), need[i]);
        EXPECT_EQ(m->NeedStar_TXT[i]->text, std::to_string(need[i]));
    }
    // The highlight follows the selected level.
    EXPECT_TRUE(m->SelectedLvl_Obj[0]->activeSelf());
    // The highlight is refreshed by the frame, not by the assignment, so a step is needed before
    // it moves from card 0 to card 2.
    GameManager::levelNo = 2;
    engine.step(kStep);
    EXPECT_FALSE(m->SelectedLvl_Obj[0]->activeSelf());
    EXPECT_TRUE(m->SelectedLvl_Obj[2]->activeSelf());
}

TEST_F(RouteMapTest, SlideTargetsAndTheRightEdgeFollowTheLevel) {
    struct Case {
        int level;
        float left, right;
    };
    // The two edges always differ by the travel: for level 4, -2433 + 5482 = 3049. Level 9 rests
    // at the far end, where the right edge is 0, and level 10, past the last card, falls back to
    // the start.
    for (const Case c : {Case{0, 0, 5482}, Case{1, -333, 5149}, Case{4, -2433, 3049}, Case{8, -5233, 249},
                         Case{9, -5482, 0}, Case{10, 0, 5482}}) {
        EXPECT_EQ(Level_Manager::slideTarget(c.level), c.left) << c.level;
        EXPECT_EQ(Level_Manager::slideTarget(c.level) + Level_Manager::kStripTravel, c.right) << c.level;
    }
    Level_Manager* m = levelMap();
    GameManager::levelNo = 4;
    m->Unlock_Animation();
    EXPECT_TRUE(m->isnextpress);
    // The right edge already reads 3049 straight after the call, before any frame has run. The
    // left edge is checked only after the loop.
    EXPECT_EQ(m->rightOffset(), 3049);
    // The limit of 600 frames, ten seconds, turns a slide that never arrives into a failed check
    // instead of an endless loop.
    for (int i = 0; i < 600 && m->isnextpress; ++i)
        engine.step(kStep);
    EXPECT_FALSE(m->isnextpress);
    // Arrival is declared within 10 units of the target, so the left edge need not land exactly on
    // -2433.
    EXPECT_NEAR(m->leftOffset(), -2433, 10);
    // The strip keeps its width: the right edge stays a whole travel beyond the left one.
    EXPECT_EQ(m->rightOffset(), -2433 + Level_Manager::kStripTravel);
}

TEST_F(RouteMapTest, ArrivalIsTestedBeforeTheStepWhichIsStillTaken) {
    float x = 10, y = 4;
    EXPECT_TRUE(Level_Manager::slideStep(x, y, 0)); // exactly 10 away: arrived
    EXPECT_FLOAT_EQ(x, 9);                          // and moved 10 % of the way once more
    EXPECT_FLOAT_EQ(y, 3.6f);
    // Here x is 10.5 away, just outside the limit, so the call reports no arrival although y is
    // well within 10. The step is taken all the same: 10.5 less a tenth is 9.45.
    x = 10.5f;
    EXPECT_FALSE(Level_Manager::slideStep(x, y, 0));
    EXPECT_FLOAT_EQ(x, 9.45f);
}

// ---- Route screen ----

TEST_F(RouteMapTest, TheRouteBandSetsTrainTypeLengthAndColour) {
    // Only level 0 gets an entry in the route table. Level 4, used further down, has none and so
    // shows the length given by the scene.
    RouteTable::set(0, {"CST - KASARA", 121});
    auto* info = make("Routes")->addComponent<Route_Select_Info>();
    auto* bg = make("Background")->addComponent<lp::Image>();
    info->Inventaty_BG = {bg};
    info->Satabdi_RouteKM_String = {0, 0, 33}; // the route file's length wins over the scene's
    info->Duranto_RouteKM_String = {148, 172, 196};
    info->Satabdi_RouteName_TXT = {make("Name")->addComponent<lp::Label>()};
    info->Satabdi_RouteKM_TXT = {make("Km")->addComponent<lp::Label>()};
    engine.step(kStep);
    EXPECT_EQ(info->Satabdi_RouteName_TXT[0]->text, "CST - KASARA");
    EXPECT_EQ(info->Satabdi_RouteKM_TXT[0]->text, "121 km");
    EXPECT_EQ(Route_Select_Inventory::Total_Route_KM, 121);
    EXPECT_EQ(Route_Select_Inventory::TRAIN_INDEX, 1);

    // Level 4 belongs to type 2 and takes the second of that type's lengths, 172. The lists are
    // indexed by the level's place within its type, not by the level number itself.
    GameManager::levelNo = 4;
    engine.step(kStep);
    EXPECT_EQ(info->TrainType_Index, 2);
    EXPECT_EQ(Route_Select_Inventory::TRAIN_INDEX, 2);
    EXPECT_EQ(Route_Select_Inventory::Total_Route_KM, 172);
    // Colours are held from 0 to 1, so the expected channels are written as 8-bit values divided
    // by 255.
    EXPECT_FLOAT_EQ(bg->color.r, 254.0f / 255);
    EXPECT_FLOAT_EQ(bg->color.g, 187.0f / 255);

    // Beyond level 11 nothing changes.
    GameManager::levelNo = 12;
    // The figures of level 4 must survive this step: the type stays 2, the length 172 and the
    // background keeps its colour.
    engine.step(kStep);
    EXPECT_EQ(Route_Select_Inventory::TRAIN_INDEX, 2);
    EXPECT_EQ(Route_Select_Inventory::Total_Route_KM, 172);
    EXPECT_FLOAT_EQ(bg->color.r, 254.0f / 255);
}

TEST_F(RouteMapTest, AllRoutesOffHidesEveryGroupForOneFrame) {
    auto* info = make("Routes")->addComponent<Route_Select_Info>();
    for (int i = 0; i < 4; ++i)
        info->Train_Route_Obj.push_back(make("Group"));
    // The flag is stored before the first step, so that all four groups are on show when the
    // button is pressed.
    PlayerPrefs::SetInt(Keys::All_Route_Enable, 1);
    engine.step(kStep);
    for (lp::GameObject* g : info->Train_Route_Obj)
        EXPECT_TRUE(g->activeSelf());
    // The press turns the stored 1 into 0 and hides the groups at once. The next frame then shows
    // the group of the current type, type 1 at level 0.
    info->All_Route_Diaplay();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::All_Route_Enable), 0);
    for (lp::GameObject* g : info->Train_Route_Obj)
        EXPECT_FALSE(g->activeSelf());
    engine.step(kStep);
    EXPECT_TRUE(info->Train_Route_Obj[0]->activeSelf()); // the current type's group is back
    EXPECT_FALSE(info->Train_Route_Obj[1]->activeSelf());
    EXPECT_EQ(Route_Select_Info::scrollTarget(7), -1356);
    EXPECT_EQ(Route_Select_Info::scrollTarget(12), 0);
}

TEST_F(RouteMapTest, TheOneGroupShownSlidesToTheFrontAndAllFourStayPut) {
    auto* info = make("Routes")->addComponent<Route_Select_Info>();
    info->Level_Panel = make("Strip")->addComponent<lp::RectTransform>();
    engine.step(kStep);
    GameManager::levelNo = 7;
    // The all-routes flag is absent here, which counts as off, so one group is shown and the strip
    // may slide.
    info->Unlock_Animation();
    EXPECT_TRUE(info->isnextpress);
    for (int i = 0; i < 300; ++i)
        engine.step(kStep);
    EXPECT_FALSE(info->isnextpress);
    // Unlike the level map, this strip ends exactly on its target, so the check allows no
    // tolerance.
    EXPECT_EQ(info->Level_Panel->position.x, -1356);
    info->All_Route_Diaplay(); // all four shown: back to the start
    for (int i = 0; i < 300; ++i)
        engine.step(kStep);
    EXPECT_EQ(info->Level_Panel->position.x, 0);
}

// ---- Inventory ----

TEST_F(RouteMapTest, WhatIsMissingReadsItsPartsInOrder) {
    using R = Route_Select_Inventory::Readiness;
    // The first flag says that the previous route is still to be completed, and it overrides the
    // rest, as the last case shows. The other four stand for fuel, engine, repair and wash, where
    // true means missing; {false, true, false, true, false} therefore names Fuel and Repair.
    struct Case {
        R r;
        const char* text;
    };
    const Case cases[] = {
        {{false, true, true, true, true}, "please buy Fuel/Engine/Repair/Wash before proceed"},
        {{false, false, false, false, true}, "please buy Wash before proceed"},
        {{false, true, false, true, false}, "please buy Fuel/Repair before proceed"},
        {{false, false, true, false, true}, "please buy Engine/Wash before proceed"},
        {{true, true, true, true, true}, "please complete the previous route."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Route_Select_Inventory::missingText(c.r), c.text);
}

TEST_F(RouteMapTest, FirstRunValuesAreWrittenOnceAndTheDailyRewardWaitsForANewDay) {
    lp::LocalDateTime tuesday;
    tuesday.weekday = 2;
    // The clock is fixed before the component exists, because its start-up turns weekday 2 into
    // "Tuesday" and compares that with the stored reward day.
    lp::Device::setFixedTime(&tuesday);
    auto* inv = make("Inventory")->addComponent<Route_Select_Inventory>();
    inv->Daily_Reward_Canvas = make("Daily", false);
    engine.step(kStep);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 25000);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainBuy(1)), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainCoach(4)), 6);
    EXPECT_EQ(inv->Current_Day, "Tuesday");
    EXPECT_TRUE(inv->Daily_Reward_Canvas->activeSelf()); // "ACCEPT_DAY" absent
    // A second opening on the day of the last reward writes nothing and shows no reward.
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 100);
    PlayerPrefs::SetString(Keys::ACCEPT_DAY, "Tuesday");
    // A new component repeats the start-up on filled preferences. If the first-run values were
    // written again, the 100 coins would be back at 25000.
    auto* again = make("Inventory")->addComponent<Route_Select_Inventory>();
    again->Daily_Reward_Canvas = make("Daily", false);
    engine.step(kStep);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 100);
    EXPECT_FALSE(again->Daily_Reward_Canvas->activeSelf());
}

TEST_F(RouteMapTest, CoachAtTheLimitShowsNotEnoughAndChangesNothing) {
    auto* inv = make("Inventory")->addComponent<Route_Select_Inventory>();
    inv->NotEnough_XP_can = make("NotEnough", false);
    inv->Coach_Conform_Can = make("Confirm", false);
    engine.step(kStep); // first-run values: type 1 has 2 of 8 coaches, 25000 coins
    // This follows the first step on purpose: start-up writes the first-run coaches, and the limit
    // has to stand in place of those 2.
    PlayerPrefs::SetInt(Keys::trainCoach(1), 8);
    inv->BT_Coach_TrainIndex_Check(1);
    inv->BT_Coach_BUY_Conform_Open();
    EXPECT_TRUE(inv->NotEnough_XP_can->activeSelf());
    EXPECT_FALSE(inv->Coach_Conform_Can->activeSelf());
    // The purchase is called directly, without the confirmation having opened, to show that it
    // checks the limit itself and takes no coins.
    inv->BT_Coach_BUY();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainCoach(1)), 8);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 25000);
}

TEST_F(RouteMapTest, FinalPlayWithTheBalanceBelowTheFuelStartsNothing) {
    auto* inv = make("Inventory")->addComponent<Route_Select_Inventory>();
    inv->NotEnough_XP_can = make("NotEnough", false);
    Route_Select_Inventory::Total_Route_KM = 121;
    engine.step(kStep);
    engine.step(kStep); // the figures of the route: 2 coaches × 15 × 121 = 3630
    // The price has to be right before the balances around it mean anything, so a wrong figure
    // stops the test here.
    ASSERT_EQ(inv->fuelPrice(), 3630);
    // One coin short of 3630: the press must leave both the balance and the drive record alone.
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 3629);
    inv->BT_Final_Play();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 3629);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK), 0);
    EXPECT_TRUE(inv->NotEnough_XP_can->activeSelf());
    // Exactly the price: paid, and the drive recorded.
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 3630);
    inv->BT_Final_Play();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::LAST_FUEL_VALUE), 3630);
}

TEST_F(RouteMapTest, WalkthroughWaitsForTheDailyRewardAndNeverReturnsOnceFinished) {
    lp::LocalDateTime monday;
    monday.weekday = 1;
    lp::Device::setFixedTime(&monday);
    // First launch: no reward taken yet, so nothing on creation; Tutorial_Start shows it.
    auto* demo = make("Demo")->addComponent<FirstTime_Inventory_Demo>();
    demo->Tutorial_Obj = make("Walkthrough", false);
    engine.step(kStep);
    EXPECT_FALSE(demo->Tutorial_Obj->activeSelf());
    // On a first launch start-up leaves the walkthrough hidden, so this call is what brings it up.
    demo->Tutorial_Start();
    EXPECT_TRUE(demo->Tutorial_Obj->activeSelf());
    demo->Complete_Inventory_Demo();
    // The stored 100 marks the walkthrough as finished. It is kept in the preferences, so it also
    // binds the second component created below.
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::FirstTime_Inventory_Demo), 100);
    // Finished: neither the reward day nor Tutorial_Start brings it back.
    PlayerPrefs::SetString(Keys::ACCEPT_DAY, "Monday");
    auto* later = make("Demo")->addComponent<FirstTime_Inventory_Demo>();
    later->Tutorial_Obj = make("Walkthrough", false);
    engine.step(kStep);
    later->Tutorial_Start();
    EXPECT_FALSE(later->Tutorial_Obj->activeSelf());
}

// ---- Dialogs ----

TEST_F(RouteMapTest, ADialogScalesOutBeforeItIsHiddenEvenWithTheGameStill) {
    lp::GameObject* dialog = make("Dialog");
    auto* close = dialog->addComponent<Dialog_Close>();
    // The card is a child of the dialog: the animation plays on the card, while the dialog around
    // it is what gets hidden.
    lp::GameObject* card = engine.createObject("Card", dialog);
    auto* ani = card->addComponent<lp::Animation>();
    lp::AnimationClip out;
    out.name = "ScaleOut_Ani";
    out.length = 0.2f;
    ani->clips.push_back(out);
    close->Card_Ani = ani;
    engine.step(kStep);
    // With the time scale at 0 the wait before hiding has to run on unscaled time, or the dialog
    // would stay open for as long as the game is paused.
    lp::Time::setTimeScale(0);
    close->Close();
    EXPECT_TRUE(ani->isPlaying("ScaleOut_Ani"));
    EXPECT_TRUE(dialog->activeSelf());
    for (int i = 0; i < 6; ++i)
        engine.step(kStep);
    EXPECT_TRUE(dialog->activeSelf()); // 0.1 s in
    // Twelve more frames make 18 in all, 0.3 s, which is past the clip's 0.2 s.
    for (int i = 0; i < 12; ++i)
        engine.step(kStep);
    EXPECT_FALSE(dialog->activeSelf());
    // The time scale is static and the fixture does not reset it, so it is put back here for the
    // tests that follow.
    lp::Time::setTimeScale(1);
    // Without a card to animate it closes at once.
    close->Card_Ani = nullptr;
    dialog->setActive(true);
    // No step follows this call: with no animation to wait for, the dialog must be hidden by the
    // time it returns.
    close->Close();
    EXPECT_FALSE(dialog->activeSelf());
}

} // namespace
