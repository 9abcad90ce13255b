#pragma once
// Complete_Dialog: the completion panel of a drive. Each time it is shown it lights one to three
// stars by the drive's accuracy. Its double-reward button asks for a rewarded video; once the
// video has been watched to its end the drive's reward (GameManager::Lvl_XP) is paid a second
// time, once.
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class GameObject;
class Button;
} // namespace lp

class Complete_Dialog : public lp::ComponentOf<Complete_Dialog, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    std::vector<lp::GameObject*> Fill_Star_Obj; // the three filled stars, in order
    lp::Button* BT_DoubleXP = nullptr;          // the double-reward button

    void OnEnable() override; // the panel is shown: Star_Calculation
    // While the panel is up: a watched video ("VIDEO_COMPLETE_CHECK_NEW" = 1) that this panel
    // asked for completes the double reward.
    void Update() override;

    void Star_Calculation();
    // Bound to the double-reward button: click sound, then a rewarded video is requested.
    void BT_Double_XP();
    // Completion of the double-reward offer: pays GameManager::Lvl_XP into "TOTAL_XP" once per
    // drive and clears the video flag; the button stops pulsing and is no longer interactable.
    void BT_Double_XP_Completed();

    // Stars a finished drive earns: 3 from accuracy 80, 2 from 60, otherwise 1.
    static int starsForAccuracy(int accuracy);

    bool doubleRewardPaid() const { return paid_; }
    bool videoRequested() const { return videoRequested_; }

  private:
    bool videoRequested_ = false;
    bool paid_ = false;
};
