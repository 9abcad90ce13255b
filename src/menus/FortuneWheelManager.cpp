/*
 * Runs one spin of the prize wheel from button press to paid prize. TurnWheel spends a spin, picks
 * a sector and sets the final angle; Update then eases the wheel there and, when the time is up,
 * reduces the angle, looks up the prize and starts showPrize, which starts payPrize. Between the
 * wheel stopping and the payment the prize is held in unpaid_, so that OnDisable can settle it if
 * the routines are cut short.
 */
#include "menus/FortuneWheelManager.h"

#include <cmath>

#include "drive/SceneCalls.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"

namespace {

int spinsLeft() {
    return lp::PlayerPrefs::GetInt(Keys::TOTAL_SPIN);
}

} // namespace

// Worked values: t = 0 gives 0, t = 0.5 gives 0.125 * (10 - 6) = 0.5, and t = 1 gives 10 - 9 = 1.
float FortuneWheelManager::smootherstep(float t) {
    return t * t * t * (10 + t * (6 * t - 15));
}

float FortuneWheelManager::pickSectorAngle() {
    _sectorsAngles = sectorAngles();
    // Both bounds are inclusive, hence size - 1: eight angles give indices 0 to 7. How the
    // distribution maps engine output is left to the standard library, so one seed may pick other
    // sectors on another library.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(_sectorsAngles.size()) - 1);
    return _sectorsAngles[static_cast<size_t>(pick(rng_))];
}

const std::vector<float>& FortuneWheelManager::sectorAngles() {
    static const std::vector<float> angles{45, 90, 135, 180, 225, 270, 315, 360};
    return angles;
}

// Expects the negative remainder left by Update. Sector 45 ends at -1845, which is -45 after five
// full turns are taken off, and pays 2000; sector 360 ends at -2160, which leaves 0 and pays 300.
int FortuneWheelManager::prizeForAngle(int a) {
    switch (a) {
    case -45:
        return 2000;
    case -90:
        return 1800;
    case -135:
        return 1400;
    case -180:
        return 1200;
    case -225:
        return 1000;
    case -270:
        return 800;
    case -315:
        return 500;
    default:
        return 300; // 0 (the 360 sector) and anything else
    }
}

void FortuneWheelManager::Awake() {
    if (seed != 0) {
        rng_.seed(static_cast<uint32_t>(seed));
    } else {
        // Repeatable for a given profile, different as the player's balance moves on.
        std::seed_seq s{static_cast<uint32_t>(lp::PlayerPrefs::GetInt(Keys::TOTAL_XP)),
                        static_cast<uint32_t>(spinsLeft()), 0x5713u};
        rng_.seed(s);
    }
}

void FortuneWheelManager::Start() {
    PreviousCoinsAmount = CurrentCoinsAmount;
    if (CurrentCoinsText) CurrentCoinsText->text = std::to_string(CurrentCoinsAmount);
    refreshButton();
}

// Starts a spin if one is left. The spin is spent here, at the start, and _isStarted is set before
// refreshButton so that the button goes off and the caption changes at once.
void FortuneWheelManager::TurnWheel() {
    if (spinsLeft() <= 0) return;
    // A press while the wheel turns is no new spin (the button is off then, but a key or a
    // bound call could still reach here).
    if (_isStarted) return;
    _currentLerpRotationTime = 0;
    const float angle = pickSectorAngle();
    _isStarted = true;
    PreviousCoinsAmount = CurrentCoinsAmount;
    // Sector 90 gives -1890. The wheel starts from _startAngle, where the last spin came to rest,
    // so the distance turned differs a little from spin to spin.
    _finalAngle = -(angle + kFullTurns);
    lp::PlayerPrefs::SetInt(Keys::TOTAL_SPIN, spinsLeft() - 1);
    refreshButton();
}

// Derives the button, its opacity and the captions afresh from the saved values. Update calls it
// before its early return, so a spin or coins gained elsewhere show up while the wheel is at rest
// too.
void FortuneWheelManager::refreshButton() {
    const int left = spinsLeft();
    const bool ready = !_isStarted && left > 0;
    if (TurnButton) {
        TurnButton->interactable = ready;
        if (auto* img = TurnButton->gameObject().getComponent<lp::Image>())
            img->color = {1, 1, 1, ready ? 1.0f : 0.5f};
    }
    if (SpinsLeftText) {
        if (_isStarted)
            SpinsLeftText->text = "SPINNING...";
        else if (left <= 0)
            SpinsLeftText->text = "NO SPINS LEFT";
        else
            SpinsLeftText->text = "SPIN (" + std::to_string(left) + " left)";
    }
    if (BalanceText) BalanceText->text = std::to_string(lp::PlayerPrefs::GetInt(Keys::TOTAL_XP));
}

void FortuneWheelManager::Update() {
    refreshButton();
    if (!_isStarted) return;
    _currentLerpRotationTime += lp::Time::deltaTime();
    if (_currentLerpRotationTime > kSpinSeconds) {
        _isStarted = false;
        // Holding the time at the limit makes t exactly 1 below, so this last frame sets
        // _finalAngle itself and does not use _startAngle, which the next line overwrites.
        _currentLerpRotationTime = kSpinSeconds;
        // fmod keeps the sign of its first argument: -1890 becomes -90. That is the same pose on
        // screen, the key for the prize table and the start of the next spin, so it must come
        // before GiveAwardByAngle.
        _startAngle = std::fmod(_finalAngle, 360.0f);
        GiveAwardByAngle();
        // CurrentCoinsAmount already holds the new prize, because GiveAwardByAngle has just passed
        // it through RewardCoins.
        StartCoroutine(showPrize(CurrentCoinsAmount), "showPrize");
        refreshButton();
    }
    const float t = _currentLerpRotationTime / kSpinSeconds;
    // At t = 1 the weight is exactly 1 and the wheel rests on the final angle.
    const float s = smootherstep(t);
    setWheelAngle(t >= 1 ? _finalAngle : _startAngle + (_finalAngle - _startAngle) * s);
}

void FortuneWheelManager::setWheelAngle(float degrees) {
    angle_ = degrees;
    if (Circle) Circle->transform().setLocalEulerAngles({0, 0, degrees});
}

void FortuneWheelManager::GiveAwardByAngle() {
    RewardCoins(prizeForAngle(static_cast<int>(_startAngle)));
}

// Shows the prize and books it in unpaid_; the saved balance is not touched until payPrize or
// OnDisable adds it.
void FortuneWheelManager::RewardCoins(int prize) {
    CurrentCoinsAmount = prize;
    if (CoinsDeltaText) {
        CoinsDeltaText->text = "+" + std::to_string(prize);
        CoinsDeltaText->gameObject().setActive(true);
    }
    if (CurrentCoinsText) CurrentCoinsText->text = std::to_string(prize);
    unpaid_ += prize;
}

// Waits, plays the reward effect, then hands the same amount to payPrize. The two waits add up to
// two seconds, well within the six of another spin.
lp::Routine FortuneWheelManager::showPrize(int prize) {
    co_await lp::WaitForSeconds(kPrizeShowSeconds);
    if (CoinsDeltaText) CoinsDeltaText->gameObject().setActive(false);
    SceneCalls::sound("BT_GetReward_Sound");
    if (Get_REWARD_Anim) {
        if (auto* label = Get_REWARD_Anim->gameObject().getComponent<lp::Label>())
            label->text = "+" + std::to_string(prize);
        Get_REWARD_Anim->play();
    }
    if (Coin_Particle) Coin_Particle->play();
    StartCoroutine(payPrize(prize), "payPrize");
}

lp::Routine FortuneWheelManager::payPrize(int prize) {
    co_await lp::WaitForSeconds(kPaySeconds);
    // There is no wait between adding the coins and lowering unpaid_, so OnDisable finds a prize
    // either fully paid or fully owed.
    SavedNumbers::addInt(Keys::TOTAL_XP, prize);
    unpaid_ -= prize;
}

void FortuneWheelManager::OnDisable() {
    // Closing the wheel (or leaving the home scene) stops its routines: a prize already shown
    // is paid now rather than lost with them.
    StopCoroutine("showPrize");
    StopCoroutine("payPrize");
    // Both routines are stopped by now, so the amount cannot be paid twice. Closing 1.5 seconds
    // after a 1400 prize adds 1400 here, and the zero below makes a second disable add nothing.
    if (unpaid_ > 0) SavedNumbers::addInt(Keys::TOTAL_XP, unpaid_);
    unpaid_ = 0;
    if (CoinsDeltaText) CoinsDeltaText->gameObject().setActive(false);
}

// ---- Scene binding ----

void FortuneWheelManager::bind() {
    using F = FortuneWheelManager;
    lp::Registry::add<F>("FortuneWheelManager")
        .field("TurnButton", &F::TurnButton)
        .field("Circle", &F::Circle)
        .field("CoinsDeltaText", &F::CoinsDeltaText)
        .field("CurrentCoinsText", &F::CurrentCoinsText)
        .field("Get_REWARD_Anim", &F::Get_REWARD_Anim)
        .field("Coin_Particle", &F::Coin_Particle)
        .field("SpinsLeftText", &F::SpinsLeftText)
        .field("BalanceText", &F::BalanceText)
        .field("CurrentCoinsAmount", &F::CurrentCoinsAmount)
        .field("PreviousCoinsAmount", &F::PreviousCoinsAmount)
        .field("seed", &F::seed)
        .method("TurnWheel", &F::TurnWheel)
        .method("GiveAwardByAngle", &F::GiveAwardByAngle)
        .method("RewardCoins", &F::RewardCoins);
}
