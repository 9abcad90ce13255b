#pragma once
// Daily_Reward: the daily popup ("DailyXP_Canvas"), shown on creation when today's reward is
// not taken yet. It shares the seven-day cycle of the board (Daily_Reward_FREE) and pays
// 250 × day + 250 coins, a second after the press (the reward effect plays meanwhile). The
// script sits on an object that stays up when the popup is hidden, so the payment is made even
// though the popup closes at once; leaving the scene or the game before then pays it at once.
#include <string>

#include "platform/Behaviour.h"

namespace lp {
class Animation;
class GameObject;
class Label;
} // namespace lp

class Daily_Reward : public lp::ComponentOf<Daily_Reward, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // ---- Set in the scene ----
    lp::Label* XP_REWARD_TXT = nullptr;
    lp::Label* Get_REWARD_Anim_TXT = nullptr;
    lp::Animation* Get_REWARD_Anim = nullptr; // the reward effect
    lp::GameObject* DailyXP_Canvas = nullptr; // the popup
    lp::GameObject* Notice_Badge = nullptr;   // shown while today's reward waits (on the opener)

    // ---- State ----
    std::string Current_Day, Accept_Day;
    int Increse_Val = 1;
    int xpRewardValue = 1;

    static constexpr float kPayDelay = 1; // seconds of game time from the press to the coins
    static constexpr int kAbsentBalance = 1000;
    static constexpr float kEffectLength = 1.4f; // seconds the reward effect stays up
    // Coins the popup pays on cycle day d (1 to 7).
    static int rewardFor(int day) { return 250 * day + 250; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // Takes today's reward. Nothing when it is already taken today.
    void BT_RewardAccept();

  private:
    int pending_ = 0; // coins claimed and not yet paid
    lp::Routine payLater();
    lp::Routine hideEffect();
    void payPending();
};
