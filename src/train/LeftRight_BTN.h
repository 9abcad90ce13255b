#pragma once
// The turn lever of the driving screen: three positions, straight (0), left (1) and right (2),
// kept in the saved key "TURN_GEAR". While it stands left or right it takes the next turn of
// that side in the first frame a junction window of that side is open. Its two buttons move it:
// from straight to their side, and from either side back to straight (never over to the other
// side). The track zones set it back to straight ten seconds after each junction zone.
//
// The two turn steps are shared with the automatic turn zone (AUTO_Turn), which takes its turn
// without writing the branch keys.
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class RawImage;
} // namespace lp

class LeftRight_BTN : public lp::ComponentOf<LeftRight_BTN, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // The lever of the current driving screen (the last one created), null without one.
    static inline LeftRight_BTN* instance = nullptr;

    static constexpr int kStraight = 0, kLeft = 1, kRight = 2;

    bool BTN_PRESS = false;            // a pointer is held down on the lever
    lp::RawImage* GEAR_RAW = nullptr;  // the lever's picture
    std::vector<std::string> Gear_Img; // pictures: 0 straight, 1 left, 2 right (texture names)

    ~LeftRight_BTN() override;
    void Awake() override;
    void Update() override;

    void BT_Left_Turn();
    void BT_Right_Turn();
    void Point_Down();
    void Point_UP();

    // The next turn of a side, inside its open junction window (GeneralFunctions): the deeper
    // turns of a side only after the one before them. `writeKeys` records the branch taken in
    // its key ("FIRST_RT", ...) for a resumed drive. True when a turn was taken.
    static bool takeRightTurn(bool writeKeys);
    static bool takeLeftTurn(bool writeKeys);
};
