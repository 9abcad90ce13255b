#pragma once
// The speed schedule of a route: at each distance of Speed_Change_Timing (km driven, in
// ascending order) a new band of limits begins, Speed_MIN_VAL to Speed_MAX_VAL at the same
// index. Every frame the next entry is applied once the distance counter has reached it: the
// current limits are set, and the band after it is announced as the next one (the last entry
// announces nothing, so the next band shown stays the one in force). At most one entry is
// applied per frame, so a resumed drive catches up on the entries it has passed one per frame.
//
// The three lists go together: an entry without both limit values ends the schedule there,
// with a warning.
#include <vector>

#include "platform/Behaviour.h"

class STARTING_SpeedLimit_MIN_MAX : public lp::ComponentOf<STARTING_SpeedLimit_MIN_MAX, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    std::vector<int> Speed_Change_Timing; // km at which each band begins, ascending
    std::vector<int> Speed_MIN_VAL;       // lower limit of each band
    std::vector<int> Speed_MAX_VAL;       // upper limit of each band

    void Awake() override;
    void Update() override;

    // Index of the next entry to apply (0 when created).
    int indexNo() const { return INDEX_NO; }

  private:
    // Number of entries that have both limits; warns once when the lists do not match.
    size_t usableEntries();

    int INDEX_NO = 0;
    bool warned_ = false;
};
