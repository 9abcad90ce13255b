#pragma once
// Train_Location: the route progress bar of the driving screen.
//
// The bar's left edge moves out to the left as the route is driven: over the whole route it
// travels 2 × Move_Value. Once a second the target is worked out again from the distance
// counter (km driven of the route's km); every frame the edge eases a part Δt of the way
// there, so it glides rather than jumps.
//
// The left edge is the bar's lower-left offset: where its lower-left corner lies from its
// anchor point. Moving it keeps the upper-right corner where it is, so the bar grows as the
// edge moves out; a bar anchored at its parent's lower-right corner fills from right to left.
#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

class Train_Location : public lp::ComponentOf<Train_Location, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::RectTransform* Track_Slider = nullptr; // the bar whose left edge moves
    float Move_Value = 0;                      // half the edge's travel over the whole route, UI units
    float Total_KM = 0;                        // length of the route in km, taken at the start
    float Current_Value = 0;                   // travel for the distance driven so far
    float TEMP = 0;                            // target offset of the left edge (2 × Current_Value)
    bool Loc = false;                          // the bar follows its target (from the first refresh)

    void Start() override;
    void Update() override;

    // Once a second: the target again from the distance driven; restarts itself.
    lp::Routine Track_Refresh();

    // The lower-left corner of a rectangle relative to its anchor point, and setting it while
    // the upper-right corner stays.
    static lp::Vec2 offsetMin(const lp::RectTransform& rect);
    static void setOffsetMin(lp::RectTransform& rect, lp::Vec2 offset);

  private:
    void recompute();
};
