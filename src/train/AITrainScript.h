#pragma once
// AITrainScript: the mover of a computer-driven train, of the boat and of the aeroplane. Track
// zones start and stop it (GamePlayManager::aiTrainTravels / aiTrainTravels2, the zones
// "BoatStart" and "PlaneStart"); it then runs along `path` at a fixed pace, independent of
// the player's speed (75 scene units a second on a list of 4 waypoints or fewer, 35 on a
// longer one), takes its coaches along (AI_Coach) and stands at the end of its list. The
// end of the drive (GameManager::isGameOver) stops it for good.
//
// A computer train also works a signal: its lamp Signal_Obj blinks between lamp material 0
// and material 1 every 0.5 s until the train clears the signal for the player
// (signalOnForUserTrain), then between 0 and 2; clearing also switches the signal's red lamp
// object off and its green lamp object on (which the missed-signal zone tests).
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Media.h"
#include "platform/Routine.h"

namespace lp {
class GameObject;
}

class AITrainScript : public lp::ComponentOf<AITrainScript, lp::Behaviour> {
  public:
    static void bind();

    static inline AITrainScript* instance = nullptr; // the mover created last

    std::vector<lp::Vec3> path;             // the mover's route
    lp::GameObject* redLight = nullptr;     // red lamp of the signal this train works (may be absent)
    lp::GameObject* greenLight = nullptr;   // its green lamp (may be absent)
    bool isAITrainStart = false;            // the mover runs
    int currentPoint = 0;                   // index of the target waypoint
    float reachDistance = 7;                // a waypoint this near counts as reached
    lp::GameObject* Look_Obj = nullptr;     // helper for the facing (may be absent)
    float TurnSpeed = 3;                    // rate of the facing interpolation, per second
    std::vector<lp::GameObject*> Coach;     // the train's coaches, each with an AI_Coach
    lp::GameObject* Signal_Obj = nullptr;   // the lamp whose material blinks (may be absent)
    std::vector<lp::Material> mats;         // Signal_Obj's materials, element 0 replaced by the blinker
    std::vector<lp::Material> Sig_NEW_Matirial; // lamp materials 0, 1 (before clearing), 2 (after)
    int signal_index = 1;                   // which of them alternates with material 0

    static constexpr float kFastPace = 75;  // on a list of 4 waypoints or fewer
    static constexpr float kPace = 35;      // on a longer list

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Clears the signal for the player's train.
    void signalOnForUserTrain();
    // Turns towards element currentPoint of the list.
    void M_path();
    // The lamp blinker, repeating for the life of the mover.
    lp::Routine Matirial_DELAY();

  private:
    void setCoaches(bool run);
    void showLamp(int index);
};
