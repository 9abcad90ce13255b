// The train shop, the train card, the level picture and the store buttons, on small scenes built
// in code. The shop's whole flows through its real content are in tests/scenario/ShopScenarioTest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "menus/Engine_UPGRADE.h"
#include "menus/RateUS_Share.h"
#include "menus/Train_Img.h"
#include "menus/Train_Info.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

// These tests run the train shop, the train card and the level picture in a small engine, and the
// store buttons without one. A shop test usually stores starting values with firstRun(), then
// calls shop(), which adds a recording sound object, wires the dialogs and runs the start-up
// frame; that order matters because start-up reads the preferences. Button methods act at once on
// preferences and dialogs, while labels and button states follow in the next step. The chosen
// train is static and shared between engines, so the fixture sets it back to 1.
constexpr float kStep = 1.0f / 60;

// Stands in for the sound manager and free-coin timer on "SOUND": records what it is asked.
struct SoundCalls : lp::ComponentOf<SoundCalls, lp::Behaviour> {
    std::vector<std::string> calls;
    // The methods are registered under the names the shop calls on the sound object. Each one
    // ignores its argument and appends its own name, so the list gives the calls in order.
    static void registerType() {
        auto t = lp::Registry::add<SoundCalls>("TestShopSound");
        for (const char* m : {"BT_CLICK_Sound", "BT_BUY_CLICK_Sound", "BT_XP_NOT_Sound", "Game_PlaySound_Stop",
                              "FreeCoin_Disable", "NOT_XP_DIALOG_OPEN"})
            t.method(m, std::function<void(SoundCalls&, const lp::Arg&)>(
                            [name = std::string(m)](SoundCalls& s, const lp::Arg&) { s.calls.push_back(name); }));
    }
};

// Stores the ratings a new player starts with for types 1 to 4 and marks only type 1 as owned. It
// must run before shop(), whose start-up reads the selected train.
void firstRun(int coins) {
    const int speed[] = {100, 140, 180, 220}, brake[] = {5, 8, 10, 15}, control[] = {6, 8, 10, 12};
    for (int n = 1; n <= 4; ++n) {
        PlayerPrefs::SetInt(Keys::trainSpeed(n), speed[n - 1]);
        PlayerPrefs::SetInt(Keys::trainBrake(n), brake[n - 1]);
        PlayerPrefs::SetInt(Keys::trainControl(n), control[n - 1]);
        PlayerPrefs::SetInt(Keys::trainBuy(n), n == 1);
    }
    PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
    PlayerPrefs::SetInt(Keys::TOTAL_XP, coins);
}

class ShopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::Device::resetRecord();
        lp::registerEngineTypes();
        lp::registerGameTypes();
        SoundCalls::registerType();
        Engine_UPGRADE::TRAIN_INDEX = 1;
    }
    // A shop with its dialogs; start-up runs in the first frame.
    Engine_UPGRADE* shop() {
        // The sound object has to exist before the shop's first frame, since start-up already
        // calls it to stop the game sound.
        sound = engine.createObject("SOUND")->addComponent<SoundCalls>();
        auto* o = engine.createObject("ShopPanel");
        auto* s = o->addComponent<Engine_UPGRADE>();
        // The loop runs over the addresses of the shop's own pointer fields, so assigning through
        // them fills the component. Each dialog starts hidden, and a test can then tell which one
        // a button opened.
        for (auto** dialog : {&s->Buy_Canvas, &s->NotEnough_XP_can, &s->LVL_Require_XP_Canvas, &s->Setting_Canvas}) {
            *dialog = engine.createObject("Dialog");
            (*dialog)->setActive(false);
        }
        s->Train_Buy_TXT = engine.createObject("Price")->addComponent<lp::Label>();
        engine.step(kStep);
        return s;
    }
    int coins() { return PlayerPrefs::GetInt(Keys::TOTAL_XP); }

    lp::Engine engine;
    SoundCalls* sound = nullptr;
};

TEST_F(ShopTest, TheLimitsAreTheFirstRunRatingsPlusSixWholeSteps) {
    using R = Engine_UPGRADE::Rating;
    // Six steps of 10 for speed and of 1 for brake and control give the limits: type 1 may reach
    // speed 160, brake 11 and control 12.
    const int firstRun[4][3] = {{100, 5, 6}, {140, 8, 8}, {180, 10, 10}, {220, 15, 12}};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(Engine_UPGRADE::ratingLimit(n, R::Speed), firstRun[n - 1][0] + 60);
        EXPECT_EQ(Engine_UPGRADE::ratingLimit(n, R::Brake), firstRun[n - 1][1] + 6);
        EXPECT_EQ(Engine_UPGRADE::ratingLimit(n, R::Control), firstRun[n - 1][2] + 6);
    }
    // Opening the shop stores them, and keeps a limit already stored.
    PlayerPrefs::SetInt(Keys::trainSpeedMax(2), 170);
    // No ratings were stored in this test, so the limits come from the shop's own figures and not
    // from the player's current ratings.
    shop();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainSpeedMax(1)), 160);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainSpeedMax(2)), 170);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainControlMax(4)), 18);
    // The results fit a step that is the distance left divided by the upgrades left, in whole
    // numbers: 65 / 6 gives 10, then 55 / 5 gives 11, and the last step, 11 / 1, lands exactly on
    // the limit of 165.
    EXPECT_EQ(Engine_UPGRADE::upgradedRating(100, 165, 0), 110);
    EXPECT_EQ(Engine_UPGRADE::upgradedRating(110, 165, 1), 121);
    EXPECT_EQ(Engine_UPGRADE::upgradedRating(154, 165, 5), 165);
}

TEST_F(ShopTest, StartUpOpensEveryLevelAndCarriesTheOldProgressOverOnce) {
    firstRun(1000);
    PlayerPrefs::SetInt(Keys::UnlockedLevel, 4);
    shop();
    // The old level must be copied before the unlocked level is raised to 9; in the other order 9
    // would be stored as the player's progress.
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::LVL_COMPLETE), 4);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::LAST_VERSION_LEVEL_CHK), 100);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::UnlockedLevel), 9);
    EXPECT_EQ(sound->calls.front(), "Game_PlaySound_Stop");
    // A second opening copies nothing more.
    PlayerPrefs::SetInt(Keys::LVL_COMPLETE, 2);
    // The unlocked level is 9 by now, so without the stored marker of 100 this second start-up
    // would overwrite the 2 with 9.
    engine.createObject("ShopPanel")->addComponent<Engine_UPGRADE>();
    engine.step(kStep);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::LVL_COMPLETE), 2);
}

// Two presses within one frame pay each upgrade's own price (the price shown is a frame old).
TEST_F(ShopTest, TwoUpgradesInOneFramePayTheirOwnPrices) {
    firstRun(25000);
    Engine_UPGRADE* s = shop();
    // No step runs between the presses. The first costs 250 and the second 465, so 24285 coins
    // remain, and the speed goes from 100 over 110 to 120.
    s->BT_Upgrade_Speed();
    s->BT_Upgrade_Speed();
    EXPECT_EQ(coins(), 25000 - 250 - 465);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainSpeed(1)), 120);
    EXPECT_EQ(sound->calls.back(), "BT_BUY_CLICK_Sound");
}

TEST_F(ShopTest, GalleryStaysWithinTypesOneToThreeAndWritesTheSelection) {
    firstRun(25000);
    Engine_UPGRADE* s = shop();
    // At type 1 there is nothing before it, so the press must leave both the static index and the
    // stored selection at 1.
    s->BT_PREV();
    EXPECT_EQ(Engine_UPGRADE::TRAIN_INDEX, 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::SELECTED_TRAIN), 1);
    for (int i = 0; i < 3; ++i)
        s->BT_NEXT();
    EXPECT_EQ(Engine_UPGRADE::TRAIN_INDEX, 3);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::SELECTED_TRAIN), 3);
    // The price label is written by the frame, so it shows type 3's 2200 only after a step.
    engine.step(kStep);
    EXPECT_EQ(s->Train_Buy_TXT->text, "2200");
}

// A stored selection outside the gallery: 0 (an empty store) shows type 1; type 4, chosen on the
// inventory screen, has a price of its own instead of the last one shown (or none at all).
TEST_F(ShopTest, ASelectionOutsideTheGalleryHasATypeAndAPrice) {
    firstRun(25000);
    PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 0);
    Engine_UPGRADE* s = shop();
    EXPECT_EQ(Engine_UPGRADE::TRAIN_INDEX, 1);
    s->BT_Train_Buy(); // owned already: the not-enough dialog, as for any refused purchase
    EXPECT_TRUE(s->NotEnough_XP_can->activeSelf());
    // The stored selection was 0, so this makes sure that no ownership was written under a type
    // that does not exist.
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainBuy(0)), 0);

    // The index is set directly because the gallery buttons stop at type 3.
    Engine_UPGRADE::TRAIN_INDEX = 4;
    engine.step(kStep);
    EXPECT_EQ(s->Train_Buy_TXT->text, "2900");
    // Buying takes two presses: this one only opens the confirmation, and the claim takes the 2900
    // coins and marks the train as owned.
    s->BT_Train_Buy();
    EXPECT_TRUE(s->Buy_Canvas->activeSelf());
    s->BT_Train_Buy_Claim();
    EXPECT_EQ(coins(), 25000 - 2900);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainBuy(4)), 1);
}

TEST_F(ShopTest, EntryFeeIsPaidOnceAndAPaidLevelGoesOnToTheInventory) {
    firstRun(150);
    // This source accepts the name "Loading" and builds nothing. A drive started by mistake would
    // then become the current scene, which the check on the scene name can see.
    engine.addSceneSource([](lp::Engine&, const std::string& name, std::string&) { return name == "Loading"; });
    GameManager::levelNo = 3;
    Engine_UPGRADE* s = shop();
    s->RouteInfo_Can = engine.createObject("RouteInfo");
    s->Inventory_Screen = engine.createObject("InventoryScreen");
    s->Inventory_Screen->setActive(false);
    // The level's fee is not paid yet, so the start button shows the route information.
    s->LVL_START_BT();
    EXPECT_TRUE(s->RouteInfo_Can->activeSelf());
    s->BT_LVL_Require_XP();
    EXPECT_TRUE(s->LVL_Require_XP_Canvas->activeSelf());
    s->BT_LVL_Require_XP_Claim();
    // The fee is 100 coins, leaving 50 of the 150. The payment is stored under level 3 alone.
    EXPECT_EQ(coins(), 50);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::levelFreeEntry(3)), 1);
    s->BT_LVL_Require_XP_Claim(); // too few coins now: nothing
    EXPECT_EQ(coins(), 50);
    // Paid: on to the inventory, whose PLAY pays the fuel; the drive is not loaded from here.
    s->BT_LVL_Require_XP();
    // The step gives a requested scene change the chance to happen before the scene name is
    // checked.
    engine.step(kStep);
    EXPECT_NE(engine.sceneName(), "Loading");
    EXPECT_FALSE(s->RouteInfo_Can->activeSelf());
    EXPECT_TRUE(s->Inventory_Screen->activeSelf());
    EXPECT_EQ(coins(), 50);
}

TEST_F(ShopTest, EntryFeeWithTooFewCoinsShowsBothNotEnoughDialogs) {
    // One coin below the fee of 100, the closest balance that must be refused.
    firstRun(99);
    Engine_UPGRADE* s = shop();
    // Start-up has already recorded a call, and it is dropped so that the list can be compared as
    // a whole.
    sound->calls.clear();
    s->BT_LVL_Require_XP();
    EXPECT_FALSE(s->LVL_Require_XP_Canvas->activeSelf());
    EXPECT_TRUE(s->NotEnough_XP_can->activeSelf());
    EXPECT_EQ(sound->calls, (std::vector<std::string>{"BT_XP_NOT_Sound", "NOT_XP_DIALOG_OPEN"}));
}

TEST_F(ShopTest, FreeCoinsPayAndStartTheWaitThatDisablesTheButton) {
    firstRun(0);
    Engine_UPGRADE* s = shop();
    s->FreeXP_BT = engine.createObject("FreeXP")->addComponent<lp::Button>();
    s->BT_FreeXP();
    EXPECT_EQ(coins(), 500);
    // The shop pays the coins itself but leaves the wait to the sound object. The recorder starts
    // none, so the test writes the remaining seconds in its place.
    EXPECT_EQ(sound->calls.back(), "FreeCoin_Disable");
    PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, 1800); // what the timer writes
    // The button's state is read from the stored wait in each of these frames: off while 1800
    // seconds remain, on again at 0.
    engine.step(kStep);
    EXPECT_FALSE(s->FreeXP_BT->interactable);
    PlayerPrefs::SetFloat(Keys::FREECOIN_ENABLE_TIME, 0);
    engine.step(kStep);
    EXPECT_TRUE(s->FreeXP_BT->interactable);
}

TEST_F(ShopTest, SettingsPanelHidesOnceItHasScaledOut) {
    Engine_UPGRADE* s = shop();
    s->Setting_Canvas->setActive(true);
    s->BT_Setting_OUT_Animation();
    for (int i = 0; i < 20; ++i)
        engine.step(kStep);
    EXPECT_TRUE(s->Setting_Canvas->activeSelf()); // 0.33 s
    // Six more frames bring the total to 26, about 0.43 s, so the panel must hide between 0.33 s
    // and there.
    for (int i = 0; i < 6; ++i)
        engine.step(kStep);
    EXPECT_FALSE(s->Setting_Canvas->activeSelf());
}

TEST_F(ShopTest, TrainCardShowsTopSpeedAndTimeToItOfTheChosenType) {
    PlayerPrefs::SetInt(Keys::trainSpeed(4), 220);
    PlayerPrefs::SetInt(Keys::trainSpeed(2), 140);
    auto* o = engine.createObject("Info");
    auto* info = o->addComponent<Train_Info>();
    info->Speed_Info_TXT = engine.createObject("Speed")->addComponent<lp::Label>();
    info->Accelerator_TXT = engine.createObject("Reach")->addComponent<lp::Label>();
    info->Speed_Fillbar = engine.createObject("SpeedBar")->addComponent<lp::Image>();
    info->acceleratorFillbar = engine.createObject("ReachBar")->addComponent<lp::Image>();
    // Only the first mark is on, matching type 1, so that both the new mark going on and the old
    // one going off can be seen.
    for (int i = 0; i < 4; ++i) {
        info->Selected_Obj.push_back(engine.createObject("Mark"));
        info->Selected_Obj.back()->setActive(i == 0);
    }
    engine.step(kStep);
    // Start-up stores the seconds to top speed for each type, 16 to 19, without any being set by
    // the test.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainReachTop(n)), 15 + n);
    info->select_BT(4);
    engine.step(kStep);
    EXPECT_EQ(info->Speed_Info_TXT->text, "220 km");
    EXPECT_EQ(info->Accelerator_TXT->text, "19 sec.");
    // Type 4 fills both bars completely: 220 km and 19 seconds are the full scale.
    EXPECT_FLOAT_EQ(info->Speed_Fillbar->fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(info->acceleratorFillbar->fillAmount, 1.0f);
    EXPECT_TRUE(info->Selected_Obj[3]->activeSelf());
    EXPECT_FALSE(info->Selected_Obj[0]->activeSelf());
    // The button takes the type counted from 1 while the marks are counted from 0, so type 2
    // lights mark 1.
    info->select_BT(2);
    engine.step(kStep);
    EXPECT_EQ(info->Speed_Info_TXT->text, "140 km");
    EXPECT_TRUE(info->Selected_Obj[1]->activeSelf());
    EXPECT_FALSE(info->Selected_Obj[3]->activeSelf());
}

TEST_F(ShopTest, LevelPictureFollowsTheLevelAndKeepsItsOwnBeyondTheList) {
    auto* o = engine.createObject("Picture");
    auto* image = o->addComponent<lp::Image>();
    image->sprite = "own";
    o->addComponent<Train_Img>()->Train_Engine_IMG = {"a", "b", "c"};
    GameManager::levelNo = 2;
    engine.step(kStep);
    // The level number is used directly as the index, so level 2 shows the third picture.
    EXPECT_EQ(image->sprite, "c");
    GameManager::levelNo = 7;
    engine.step(kStep);
    // Level 7 has no entry in a list of three, so the picture last set stays and nothing beyond
    // the list is read.
    EXPECT_EQ(image->sprite, "c");
}

TEST_F(ShopTest, RateMoreGamesAndShareUseTheStorePages) {
    lp::Device::setIdentity("com.example.train", "Rail Works & Co");
    GameManager::initialise("com.example.train", "store.test");
    // The component is used without an engine or a first frame, so its buttons must work from the
    // identity and store host set above.
    RateUS_Share share;
    share.User_RateUS_Click();
    share.User_MoreGame_Click();
    share.User_Share_TextURL();
    // Three presses but two opened pages: sharing hands over a text and opens nothing. The count
    // is asserted first because the next lines index into the list.
    ASSERT_EQ(lp::Device::openedURLs().size(), 2u);
    EXPECT_EQ(lp::Device::openedURLs()[0], "https://store.test/store/apps/details?id=com.example.train");
    // The developer name must be percent-encoded, since a bare "&" would end the id parameter
    // after "Rail Works".
    EXPECT_EQ(lp::Device::openedURLs()[1], "https://store.test/store/apps/developer?id=Rail%20Works%20%26%20Co");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::RATE_CLICK), 1);
    ASSERT_EQ(lp::Device::sharedTexts().size(), 1u);
    EXPECT_EQ(lp::Device::sharedTexts()[0],
              "Download Loco Pilot from https://store.test/store/apps/details?id=com.example.train&hl=en");
}

} // namespace
