#pragma once
// Station zone: on entry the distance counter moves on to the next station and the coaches
// are set back behind the engine. At a station's stopping point ("TrainEndPoint") it saves
// the drive while the train stands still inside it, and hides the "stop here" marker.
#include <functional>

#include "platform/Behaviour.h"
#include "platform/Triggers.h"

class Train_NextStation : public lp::ComponentOf<Train_NextStation, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::GameObject* StopHERE_OBJ = nullptr; // the "stop here" marker at the stopping point

    void OnTriggerEnter(lp::Collider& other) override;
    void OnTriggerStay(lp::Collider& other) override;

    // Installed by the scene's coach checker (Train_Coach_CHECK), which moves each coach to
    // its position marker; in a scene without one the coach reset on entry is skipped.
    static inline std::function<void()> coachPositionReset;
};
