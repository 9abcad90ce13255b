#pragma once
// FortuneWheelManager: the fortune wheel of the home scene. One free spin ("TOTAL_SPIN") turns
// the wheel five full turns plus one of eight sectors, 45 degrees apart, over six seconds with a
// smooth start and stop; a second after it stops the prize shows its reward effect, and a second
// later it is added to the coin balance.
//
// The wheel turns in the negative direction (clockwise on screen) to −(sector + 1800) degrees,
// so the sector whose angle is A comes to rest under a pointer at twelve o'clock when its art
// sits A degrees counter-clockwise from twelve o'clock on the wheel at rest (sectorAtPointer()).
//
// The sector is picked by a standard engine kept by the wheel: seeded from `seed` when that is
// set (tests, repeatable runs), otherwise from the player's saved coins and spins, so that the
// same profile spins the same way in a headless replay.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class GameObject;
class Button;
class Label;
class Animation;
class ParticleSystem;
} // namespace lp

class FortuneWheelManager : public lp::ComponentOf<FortuneWheelManager, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    static constexpr float kSpinSeconds = 6;
    static constexpr float kFullTurns = 1800; // five turns, degrees
    static constexpr float kPrizeShowSeconds = 1;
    static constexpr float kPaySeconds = 1;

    // ---- Set in the scene ----
    lp::Button* TurnButton = nullptr;         // starts a spin; carries an image
    lp::GameObject* Circle = nullptr;         // the wheel, turned about its depth axis
    lp::Label* CoinsDeltaText = nullptr;      // "+prize", shown when the wheel stops
    lp::Label* CurrentCoinsText = nullptr;    // the prize of the last spin
    lp::Animation* Get_REWARD_Anim = nullptr; // the reward effect; its object carries a label
    lp::ParticleSystem* Coin_Particle = nullptr;
    lp::Label* SpinsLeftText = nullptr; // the spin button's caption with the spins left (optional)
    lp::Label* BalanceText = nullptr;   // the coin balance on the wheel's own coin pill (optional)
    int CurrentCoinsAmount = 0;
    int PreviousCoinsAmount = 0;
    int seed = 0; // 0: seeded from the player's saved coins and spins

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // ---- Bound to buttons ----
    void TurnWheel();

    void GiveAwardByAngle();
    void RewardCoins(int prize);

    // The prize for a wheel angle reduced modulo 360 and truncated toward zero (−45 → 2000, ...;
    // any angle not in the table pays 300).
    static int prizeForAngle(int reducedAngle);
    // The sector angles in the order the random pick indexes them.
    static const std::vector<float>& sectorAngles();
    // The wheel's easing over the spin: t³(10 + t(6t − 15)), zero speed at both ends.
    static float smootherstep(float t);
    // One random sector angle, each of the eight equally likely (what a spin turns to).
    float pickSectorAngle();
    // Restarts the random pick from `s`.
    void reseed(uint32_t s) { rng_.seed(s); }

    // ---- Read by the game's view ----
    bool spinning() const { return _isStarted; }
    float wheelAngle() const { return angle_; } // degrees, as last set on the wheel
    float spinTime() const { return _currentLerpRotationTime; }
    float startAngle() const { return _startAngle; }
    float finalAngle() const { return _finalAngle; }

  private:
    lp::Routine showPrize(int prize);
    lp::Routine payPrize(int prize);
    void setWheelAngle(float degrees);
    void refreshButton();

    bool _isStarted = false;
    std::vector<float> _sectorsAngles;
    float _finalAngle = 0;
    float _startAngle = 0;
    float _currentLerpRotationTime = 0;
    float angle_ = 0;
    int unpaid_ = 0; // prizes shown and not yet added to the balance
    std::mt19937 rng_;
};
