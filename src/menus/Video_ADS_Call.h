#pragma once
// Video_ADS_Call: pays the reward of a rewarded video once the advertising service reports it
// watched to its end ("VIDEO_COMPLETE_CHECK_NEW" = 1). "WATCH_VIDEO_CALL" says which reward the
// video was asked for: 1 free coins (+1000, then the 5-minute wait), 2 a free spin (+1 spin,
// then the 30-minute wait), 3 coins at any time (+1000). On the persistent object "SOUND", so
// a video watched in any scene is paid.
//
// Each watched video pays once: the request is cleared as it is paid. A completion that comes
// with no request of ours (the completion panel's double reward asks with "WATCH_VIDEO_CALL" 0
// and pays itself) is left to the panel that asked, and a completion left over from an earlier
// run, whose video nobody is waiting for, is cleared when the game starts and pays nothing.
#include "platform/Behaviour.h"

class Video_ADS_Call : public lp::ComponentOf<Video_ADS_Call, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    static constexpr int kVideoCoins = 1000;

    void Awake() override;
    void Update() override;

    void Video_To_FreeCoin();         // asks for a video that pays 1000 coins
    void Video_To_FreeSpin();         // asks for a video that pays a free spin
    void Video_To_FreeCoin_AnyTime(); // asks for a video that pays 1000 coins, no wait

  private:
    static void request(float which);
};
