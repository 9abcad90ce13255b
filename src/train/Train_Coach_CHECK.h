#pragma once
// Train_Coach_CHECK: the coaches of the player's train, one per driving scene.
//
// When it is created it switches on as many coach objects as the selected train has coaches
// ("TRAIN_n_COACH" of the train type in "SELECTED_TRAIN"); the others stay off, as the scene
// wrote them. Coach_POS_Reset sets every coach back on its position marker, which the scene
// keeps in line behind the engine: the station stop and every station zone call it, so the
// spacing of the train is exact again at each station.
#include <cstddef>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"

class Train_Coach_CHECK : public lp::ComponentOf<Train_Coach_CHECK, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // The live coach checker of the current driving scene (null outside a drive).
    static inline Train_Coach_CHECK* instance = nullptr;

    std::vector<lp::GameObject*> Coach_Obj;     // the coach objects, front to back (8)
    std::vector<lp::GameObject*> Coach_POS_Obj; // one position marker per coach, same order (8)

    // Markers needed before the coaches are snapped to them.
    static constexpr std::size_t kCoachSlots = 8;

    ~Train_Coach_CHECK() override;

    void Awake() override; // the instance, the station zones' hook, the coaches switched on
    void OnDestroy() override;

    // Moves each of the eight coach objects, switched on or not, to its marker (position
    // only). Nothing happens while the eighth marker is missing.
    void Coach_POS_Reset();

    // Coaches the selected train has: "TRAIN_n_COACH" of the type in "SELECTED_TRAIN".
    static int selectedCoachCount();

  private:
    void release();
};
