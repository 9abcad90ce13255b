#pragma once
// Counter: the two free-reward waits, on the persistent object "SOUND" so that they count on
// across scene changes. The long wait ("FREECOIN_ENABLE_TIME", 1800 s) blocks the free spin and
// the shop's free coins; the short wait ("FREECOIN_ENABLE_TIME_2", 300 s) blocks the
// inventory's free coins. Each falls by 1 per second of game time. The store holds the truth:
// on quit the closing time goes into "EXIT_TIME", and the first frame of the next run takes
// the time spent away off both waits.
//
// A clock that was set back while the game was closed leaves the waits as they were, and a
// missing or unreadable closing time takes nothing off: a wait only ever shortens, and stays
// between 0 and its full length.
#include <string>

#include "platform/Behaviour.h"
#include "platform/Services.h"

class Counter : public lp::ComponentOf<Counter, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    static constexpr float kLongWait = 1800; // seconds: free spin, shop's free coins
    static constexpr float kShortWait = 300; // seconds: inventory's free coins

    static float timeLeft_Tap10X;  // the long wait as read on creation
    static float FreeCoin_Time;    // the short wait as read on creation
    lp::LocalDateTime CurrentDate; // "now" when the time away was taken off

    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;

    void FreeCoin_Disable();          // starts the long wait
    void FreeCoin_Disable_5_Min();    // starts the short wait
    void FreeCoin_Wait_Enable();      // counts the long wait on from timeLeft_Tap10X
    void FreeCoin_Wait_Enable_5min(); // counts the short wait on from FreeCoin_Time

    // "EXIT_TIME": the time as 100-nanosecond ticks since 0001-01-01 in universal time, marked
    // as a local time by the top bit (so the number is negative), written in decimal.
    static std::string encodeExitTime(long long unixSeconds);
    // False for text that is not such a number.
    static bool decodeExitTime(const std::string& text, long long& unixSeconds);
    // What is left of a wait of `full` seconds that had `left` when the game closed, after
    // `secondsAway` (whole seconds count; a negative time away counts as none).
    static float afterTimeAway(float left, double secondsAway, float full);

  private:
    lp::Routine longCountdown();
    lp::Routine shortCountdown();
    void startCountdown(bool longWait);
};
