#pragma once
// LastSave_Station: where the train stands when a driving scene starts, one per driving scene.
//
// A drive is saved at each station where the train stands at the stopping point
// ("SAVE_LAST_STOP" holds the station's index, 0 when there is nothing to resume). When the
// scene starts, the train is put at the placement point of that station (element 0, the start
// of the route, on a fresh drive), TrainScript::SavePoint becomes the waypoint index at which
// the engine and the coaches continue, and a resumed drive gets its drive time back from the
// controller. It starts after the controller, which prepares the drive and sets the timer to 0.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"

class LastSave_Station : public lp::ComponentOf<LastSave_Station, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    std::vector<lp::GameObject*> Station_POINT; // placement point per station index (0: the start)
    lp::GameObject* Train_OBJ = nullptr;        // the train that is placed
    int Save_Index = 0;                         // station index read from "SAVE_LAST_STOP"
    std::vector<int> MAPPATH_Index;             // per station index, the waypoint to continue from

    void Start() override; // the placement
};
