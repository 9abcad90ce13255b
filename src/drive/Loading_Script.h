#pragma once
// Loading_Script: the loading screen between the home scene and a drive. On start it picks where
// the player is going from the hand-over flags and GameManager::levelNo, begins loading that scene
// in the background with its activation held back, and shows a progress bar, a blinking signal
// and a random tip. The bar is a counter of about 99 frames, not a measure of the real load: the
// destination replaces the loading screen once the counter is full.
//
// Destination, first match:
//   "NEXT_LVL_CLICK" is 1   -> "HomeScene" (the flag is left for the home scene, which opens
//                              its route screen and clears it)
//   "HOME_BTN_CLICK" is 1   -> "HomeScene" (the flag is cleared here)
//   levelNo 0 to 8          -> "level" + levelNo
//   any other level         -> "HomeScene" (levels 9 to 11 have no driving scene)
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Routine.h"

namespace lp {
struct AsyncLoad;
class Image;
class Label;
class RawImage;
} // namespace lp

class Loading_Script : public lp::ComponentOf<Loading_Script, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    std::shared_ptr<lp::AsyncLoad> async; // the background load of the destination
    lp::Image* Fill_Bar = nullptr;        // progress bar (a filled picture)
    float counter = 0;                    // shown progress, 0 to 99
    lp::Label* Count_TXT = nullptr;       // the progress as "N %"
    lp::RawImage* Signal_Raw = nullptr;   // the blinking signal
    std::vector<std::string> Signal_Img;  // its four frames (texture names), shown in turn
    int sig_index = 0;                    // next frame to show
    lp::Label* Tips_TXT = nullptr;        // this loading screen's tip

    // The tips, by draw.
    static constexpr std::array<const char*, 4> kTips = {
        "blow horn at signal or direction and get 200 coins instant",
        "focus your eyes on speed limit and increase accuracy",
        "maintain your acuuracy above 90 and get more coins",
        "turn on wiper in rain and get 200 coins instant",
    };
    // The counter value at which the destination is let in.
    static constexpr float kFullCounter = 99;
    // Scenes a level number can lead to: level0 ... level8.
    static constexpr int kLastDrivingLevel = 8;

    // Where the loading screen goes now (reads the flags and GameManager::levelNo, and clears
    // "HOME_BTN_CLICK" when that is the flag that decides).
    static std::string chooseDestination();
    // A tip number, 0 to 3, each equally likely. `tipDraw`, when set, replaces the random draw
    // (tests and replays that want the same tip every time).
    static int drawTip();
    static inline std::function<int()> tipDraw;

    void Start() override;
    void Update() override;

    // One step of the counter per wait of 0.003 s (in practice one frame); lets the destination in
    // when the counter is full. Started again by name until then.
    lp::Routine progressCounter();
    // The next signal frame every 0.3 s, for ever (started again by name).
    lp::Routine signalAnimation();

  private:
    void letDestinationIn();
};
