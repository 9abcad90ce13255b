#pragma once
// Daily_Reward_FREE: the seven-day board of daily rewards. Once per day (a day is told by its
// weekday name: a reward is there whenever today's name differs from "ACCEPT_DAY") the player
// takes the coins of the cycle day "INC_VALUE" (1 to 7, then 1 again): 500 × day. The board
// highlights today's box, ticks the days already taken in this cycle ("TICK_VAL") and swaps
// its claim button for its close button and a note once today's reward is taken. The daily
// popup (Daily_Reward) shares the cycle and pays its own amount.
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class GameObject;
class Image;
class Label;
class ParticleSystem;
} // namespace lp

class Daily_Reward_FREE : public lp::ComponentOf<Daily_Reward_FREE, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // ---- Set in the scene ----
    std::vector<lp::GameObject*> BT_Selected_Reward; // highlight of each day's box (day − 1)
    std::vector<lp::GameObject*> TICK_IMG;           // tick of each day's box
    lp::GameObject* RWD_TXT = nullptr;               // "come back tomorrow"
    lp::GameObject* CLIMB_BT = nullptr;              // claim
    lp::GameObject* CLOSE_BT = nullptr;              // close
    std::vector<lp::Image*> RWD_BOX_BG;              // each day's box background
    lp::ParticleSystem* Coin_Particle = nullptr;     // coin burst on a claim
    lp::Label* Day_TXT = nullptr;
    lp::Label* Reward_Value_TXT = nullptr;

    // ---- State ----
    std::string Current_Day, Accept_Day;
    int Increse_Val = 1;   // cycle day, a copy of "INC_VALUE"
    int xpRewardValue = 1; // coins of the day

    static constexpr int kDays = 7;
    // Coins the board pays on cycle day d (1 to 7).
    static int rewardFor(int day) { return 500 * day; }

    void Awake() override;
    void Update() override;

    // Takes today's reward. Nothing when it is already taken today.
    void BT_RewardAccept();

  private:
    bool available() const;
};
