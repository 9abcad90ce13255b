#pragma once
// First-drive hints. The zone's own name says which hint it carries; the first time the
// player's train enters it (once per installation: a key remembers it) its panel Tutorial_Obj
// is shown. Most hints freeze the game (time scale 0) until the panel's continue button calls
// Game_Start_Continue; the turn notice and the signal notice stay up for 3 s of game time while
// the game runs on, and the drag hint stays until its panel is closed.
//
//   zone name              key                              shown
//   "Break_Tutorial"       "First_Tutorial_BREAK"           frozen
//   "DragScreen_Tutorial"  "First_Tutorial_TOUCH_SC"        running, until closed
//   "FirstRight"           "First_Tutorial_TURN"            frozen
//   "LeftTurnAhead"        "First_Tutorial_TURN_NOTIFY"     running, 3 s
//   "AITrainStart"         "First_Tutorial_Signal"          frozen
//   "Horn_Bonus_Tutorial"  "First_Tutorial_ACCU_BONUS"      frozen
//   "Rain_Bonus_Tutorial"  "First_Tutorial_Rain_BONUS"      frozen
//   "Signal_Notify"        "First_Tutorial_Signal_Notify"   running, 3 s
#include <string>

#include "platform/Behaviour.h"
#include "platform/Routine.h"
#include "platform/Triggers.h"

class FirstTime_Tutorial : public lp::ComponentOf<FirstTime_Tutorial, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    static constexpr double kNoticeSeconds = 3;

    lp::GameObject* Tutorial_Obj = nullptr; // the hint panel of this zone

    // How a hint is shown.
    enum class Show { Frozen, Running, Notice };
    // The hint of a zone name: its key and how it is shown; false for any other name.
    static bool hintOf(const std::string& zoneName, const char*& key, Show& show);

    void OnTriggerEnter(lp::Collider& other) override;
    void OnDestroy() override;
    ~FirstTime_Tutorial() override;

    // The continue button of a freezing panel: the game runs again.
    void Game_Start_Continue();
    // Hides Tutorial_Obj after 3 s of game time.
    lp::Routine Delay_False_Obj();

    // The back key over a hint: closes the freezing panel that is up (and lets the game run),
    // else the drag hint, which waits to be closed; the 3 s notices go by themselves. False when
    // no such panel is up.
    static bool closeShownHint();
    // A freezing hint's panel is up: the game stays frozen until its button, pause or not.
    static bool freezingHintUp();

  private:
    lp::ObjectRef shown_; // the panel this zone put up (for the back key)
    Show show_ = Show::Frozen;
};
