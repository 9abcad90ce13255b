#pragma once
// TrainDetectingScript: the track event dispatcher. It sits on the invisible trigger zones
// along a route and on the bodies of other trains and obstacles. What a zone does is
// decided by the zone's own object name ("120" is a speed-limit sign, "TrainEndPoint" the
// stopping point of a station, "FirstRight" a junction window, ...), and it reacts when
// the player's train volume "Train" (or, for crashes, the engine body "Engine_New", and
// for the signal zone a computer train "AITrain") enters, stays in or leaves it.
#include <functional>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Routine.h"
#include "platform/Triggers.h"

class TrainDetectingScript : public lp::ComponentOf<TrainDetectingScript, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // The train has been registered as standing in this stopping point; keeps the station
    // stop from starting twice during one stand.
    bool isStopFlag = false;

    void OnTriggerEnter(lp::Collider& other) override;
    void OnTriggerStay(lp::Collider& other) override;
    void OnTriggerExit(lp::Collider& other) override;

    // Horn and wiper bonus windows: the button pulses for 4 s, then is set back to scale 1.
    lp::Routine waitForHornBtnPulse();
    lp::Routine waitForWiperBtnPulse();
    // Ten seconds after a junction zone the turn lever returns to straight ("TURN_GEAR" 0).
    lp::Routine waitForTurnGearReset();


  private:
    lp::Routine buttonPulse(const char* buttonName);
};
