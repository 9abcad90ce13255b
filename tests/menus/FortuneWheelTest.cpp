// The fortune wheel on its own panel (content/prefabs/home_wheel.json), stepped frame by frame:
// the fairness of the pick, the spin's length and resting angle, the prize and when it is paid,
// the art that the pointer meets, and a spin with none left.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "menus/FortuneWheelManager.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/SceneFile.h"
#include "platform/Widgets.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

constexpr float kStep = 1.0f / 60;

// Stands in for the sound manager on "SOUND": counts the reward sounds.
struct RewardSound : lp::ComponentOf<RewardSound, lp::Behaviour> {
    int played = 0;
    static void registerType() {
        lp::Registry::add<RewardSound>("TestWheelSound").method("BT_GetReward_Sound", &RewardSound::play);
    }
    void play() { ++played; }
};

class Wheel : public ::testing::Test {
  protected:
    lp::Engine e;
    lp::GameObject* root = nullptr;
    FortuneWheelManager* wheel = nullptr;
    RewardSound* sound = nullptr;

    void SetUp() override {
        PlayerPrefs::DeleteAll();
        lp::registerEngineTypes();
        lp::registerGameTypes();
        RewardSound::registerType();
        PlayerPrefs::SetInt(Keys::TOTAL_XP, 1000);
        PlayerPrefs::SetInt(Keys::TOTAL_SPIN, 3);
        sound = e.createObject("SOUND")->addComponent<RewardSound>();
        root = lp::SceneFiles::instantiatePrefab(e, LP_CONTENT_DIR, "prefabs/home_wheel.json");
        ASSERT_NE(root, nullptr);
        wheel = root->getComponent<FortuneWheelManager>();
        ASSERT_NE(wheel, nullptr);
        root->setActive(true);
        wheel->reseed(7);
        e.step(kStep);
    }
    lp::GameObject* find(const std::string& path) const {
        lp::Transform* t = root->transform().find(path);
        return t ? &t->gameObject() : nullptr;
    }
    lp::Button* button() const { return find("WheelCard/TurnButton")->getComponent<lp::Button>(); }
    // Steps until the wheel stops; the number of frames it turned.
    int spinToRest() {
        int frames = 0;
        while (wheel->spinning() && frames < 2000) {
            e.step(kStep);
            ++frames;
        }
        return frames;
    }
    void run(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i)
            e.step(kStep);
    }
};

TEST(WheelPick, TenThousandSpinsLandOnEverySectorAboutEqually) {
    lp::Engine e;
    lp::registerEngineTypes();
    lp::registerGameTypes();
    auto* w = e.createObject("Wheel")->addComponent<FortuneWheelManager>();
    w->reseed(20261224);
    std::map<float, int> counts;
    const int spins = 10000;
    for (int i = 0; i < spins; ++i)
        ++counts[w->pickSectorAngle()];
    ASSERT_EQ(counts.size(), 8u);
    EXPECT_EQ(counts.begin()->first, 45);
    EXPECT_EQ(counts.rbegin()->first, 360);
    // Chi-square with 7 degrees of freedom: 24.32 is its 0.1 % upper point. The seed is fixed,
    // so the figure is the same on every run.
    const double expected = spins / 8.0;
    double chi2 = 0;
    for (const auto& [angle, n] : counts)
        chi2 += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chi2, 24.32);
}

TEST(WheelEasing, SmootherstepStartsAndEndsAtRest) {
    EXPECT_EQ(FortuneWheelManager::smootherstep(0), 0);
    EXPECT_EQ(FortuneWheelManager::smootherstep(1), 1);
    EXPECT_FLOAT_EQ(FortuneWheelManager::smootherstep(0.5f), 0.5f);
    const float h = 0.01f; // the slope there is about 10 h², where a plain ease would be 1 or more
    EXPECT_LT(FortuneWheelManager::smootherstep(h) / h, 2e-3f);
    EXPECT_LT((1 - FortuneWheelManager::smootherstep(1 - h)) / h, 2e-3f);
}

TEST(WheelPrizes, TheTableByReducedAngle) {
    const std::pair<int, int> table[] = {{-45, 2000}, {-90, 1800}, {-135, 1400}, {-180, 1200}, {-225, 1000},
                                         {-270, 800}, {-315, 500}, {0, 300},     {-10, 300},   {45, 300}};
    for (auto [angle, prize] : table)
        EXPECT_EQ(FortuneWheelManager::prizeForAngle(angle), prize) << angle;
}

TEST_F(Wheel, ASpinTakesOneSpinLastsSixSecondsRestsOnItsSectorAndPaysTwoSecondsLater) {
    wheel->TurnWheel();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_SPIN), 2) << "the spin is taken before the wheel moves";
    EXPECT_TRUE(wheel->spinning());
    EXPECT_FALSE(button()->interactable);
    const float finalAngle = wheel->finalAngle();
    // A second call while it turns (the button is off then) neither takes a spin nor turns anew.
    run(1);
    wheel->TurnWheel();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_SPIN), 2);
    EXPECT_EQ(wheel->finalAngle(), finalAngle);
    EXPECT_GT(wheel->spinTime(), 0.9f);
    const float sector = -finalAngle - 1800;
    EXPECT_EQ(std::fmod(sector, 45.0f), 0);
    EXPECT_GE(sector, 45);
    EXPECT_LE(sector, 360);

    const int frames = spinToRest() + 60;
    EXPECT_NEAR(frames, 360, 1);
    EXPECT_EQ(wheel->wheelAngle(), finalAngle) << "exactly on the final angle";
    EXPECT_EQ(wheel->startAngle(), std::fmod(finalAngle, 360.0f));
    const float turned = lp::widgetAngle(*find("WheelCard/Circle"));
    EXPECT_NEAR(std::remainder(turned - finalAngle, 360.0f), 0, 1e-3);

    const int prize = FortuneWheelManager::prizeForAngle(static_cast<int>(wheel->startAngle()));
    EXPECT_EQ(wheel->CurrentCoinsAmount, prize);
    lp::GameObject* delta = find("WheelCard/CoinsDeltaText");
    EXPECT_TRUE(delta->activeSelf());
    EXPECT_EQ(delta->getComponent<lp::Label>()->text, "+" + std::to_string(prize));
    EXPECT_TRUE(button()->interactable) << "a new spin is possible as soon as the wheel stops";

    run(1.05f);
    EXPECT_FALSE(delta->activeSelf());
    EXPECT_EQ(sound->played, 1);
    EXPECT_EQ(find("WheelCard/Get_REWARD_Anim")->getComponent<lp::Label>()->text,
              "+" + std::to_string(prize));
    EXPECT_TRUE(find("WheelCard/Get_REWARD_Anim")->getComponent<lp::Animation>()->isPlaying());
    EXPECT_TRUE(find("WheelCard/Coin_Particle")->getComponent<lp::ParticleSystem>()->isPlaying());
    run(0.85f);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 1000) << "not yet: 1.9 s after the stop";
    run(0.15f);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 1000 + prize);
    run(3);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 1000 + prize) << "paid once";
}

TEST_F(Wheel, TheSecondSpinStartsFromTheFirstsReducedAngleAndStillLastsSixSeconds) {
    wheel->TurnWheel();
    spinToRest();
    const float reduced = wheel->startAngle();
    EXPECT_GT(reduced, -360);
    EXPECT_LE(reduced, 0);
    wheel->TurnWheel();
    e.step(kStep);
    // One frame in, the wheel has barely left the first spin's resting place.
    EXPECT_NEAR(wheel->wheelAngle(), reduced, 0.01f);
    EXPECT_LT(wheel->finalAngle(), -1800);
    EXPECT_NEAR(spinToRest() + 1, 360, 1);
    EXPECT_EQ(wheel->wheelAngle(), wheel->finalAngle());
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_SPIN), 1);
}

TEST_F(Wheel, WithNoSpinsLeftTheButtonIsHalfTransparentAndPressingDoesNothing) {
    PlayerPrefs::SetInt(Keys::TOTAL_SPIN, 0);
    e.step(kStep);
    EXPECT_FALSE(button()->interactable);
    EXPECT_FLOAT_EQ(find("WheelCard/TurnButton")->getComponent<lp::Image>()->color.a, 0.5f);
    EXPECT_EQ(find("WheelCard/TurnButton/SpinsLeftText")->getComponent<lp::Label>()->text, "NO SPINS LEFT");
    button()->click();
    wheel->TurnWheel();
    run(1);
    EXPECT_FALSE(wheel->spinning());
    EXPECT_EQ(wheel->wheelAngle(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_SPIN), 0);

    PlayerPrefs::SetInt(Keys::TOTAL_SPIN, 2);
    e.step(kStep);
    EXPECT_TRUE(button()->interactable);
    EXPECT_FLOAT_EQ(find("WheelCard/TurnButton")->getComponent<lp::Image>()->color.a, 1);
    EXPECT_EQ(find("WheelCard/TurnButton/SpinsLeftText")->getComponent<lp::Label>()->text, "SPIN (2 left)");
}

TEST_F(Wheel, ClosingThePanelBeforeThePrizeIsPaidStillPaysItOnce) {
    wheel->TurnWheel();
    spinToRest();
    const int prize = wheel->CurrentCoinsAmount;
    run(0.5f);
    root->setActive(false); // closed half a second after the stop
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 1000 + prize);
    root->setActive(true);
    run(3);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 1000 + prize);
}

// The pointer meets the sector whose prize is paid: for every resting angle, the prize label
// nearest the pointer, as the window turns it with the wheel, prints the prize the table pays.
TEST_F(Wheel, ThePrizeUnderThePointerIsThePrizePaid) {
    lp::GameObject* circle = find("WheelCard/Circle");
    const lp::Rect pointer = find("WheelCard/Wheel_Pointer")->getComponent<lp::RectTransform>()->canvasRect();
    const lp::Vec2 tip{pointer.x + pointer.w * 0.5f, pointer.y};
    for (float sector : FortuneWheelManager::sectorAngles()) {
        SCOPED_TRACE(sector);
        const float rest = -(sector + FortuneWheelManager::kFullTurns);
        circle->transform().setLocalEulerAngles({0, 0, rest});
        std::string nearest;
        float best = 1e9f;
        for (lp::GameObject* child : circle->transform().children()) {
            const lp::Label* label = child->getComponent<lp::Label>();
            if (!label) continue;
            const lp::Vec2 c =
                lp::canvasTurn(*child).apply(child->getComponent<lp::RectTransform>()->canvasRect().center());
            const float d = std::hypot(c.x - tip.x, c.y - tip.y);
            if (d < best) best = d, nearest = label->text;
        }
        EXPECT_EQ(nearest, std::to_string(FortuneWheelManager::prizeForAngle(
                               static_cast<int>(std::fmod(rest, 360.0f)))));
    }
}

} // namespace
