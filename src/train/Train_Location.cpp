/*
 * Turns the distance counter's kilometres into a target offset and eases the bar's left edge
 * toward it. Start and the self-restarting Track_Refresh set the target through recompute; Update
 * only reads it, and does nothing until the first refresh sets Loc or while no slider is bound.
 */
#include "train/Train_Location.h"

#include "drive/Station_Distance_Count.h"
#include "platform/Engine.h"
#include "platform/Registry.h"

void Train_Location::Start() {
    Total_KM = Station_Distance_Count::TOTAL_Dist;
    recompute();
    StartCoroutine("Track_Refresh");
    Loc = false;
}

void Train_Location::recompute() {
    // A route of no length (no distance counter in the scene) leaves the bar at its start.
    Current_Value = Total_KM > 0 ? Station_Distance_Count::Current_Dist_KM * Move_Value / Total_KM : 0.0f;
    // With Move_Value 100 and 5 of 10 km driven, Current_Value is 50 and TEMP 100.
    TEMP = 2 * Current_Value;
}

lp::Routine Train_Location::Track_Refresh() {
    co_await lp::WaitForSeconds(1);
    Loc = true;
    if (!(Total_KM > 0)) Total_KM = Station_Distance_Count::TOTAL_Dist; // the counter started later
    recompute();
    StartCoroutine("Track_Refresh");
}

void Train_Location::Update() {
    if (!Loc || !Track_Slider) return;
    // Clamped so that a frame longer than a second lands on the target instead of overshooting.
    const float f = lp::clamp01(lp::Time::deltaTime());
    const lp::Vec2 from = offsetMin(*Track_Slider);
    const lp::Vec2 to{-TEMP, 0};
    setOffsetMin(*Track_Slider, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
}

lp::Vec2 Train_Location::offsetMin(const lp::RectTransform& r) {
    return {r.position.x - r.pivot.x * r.size.x, r.position.y - r.pivot.y * r.size.y};
}

void Train_Location::setOffsetMin(lp::RectTransform& r, lp::Vec2 min) {
    // Read before size changes, or the fixed corner would be lost. With pivot.x 0.5, position.x 0
    // and width 100, moving min.x from -50 to -70 gives width 120 and position.x -10, so the right
    // edge stays at 50.
    const lp::Vec2 max{r.position.x + (1 - r.pivot.x) * r.size.x, r.position.y + (1 - r.pivot.y) * r.size.y};
    r.size = {max.x - min.x, max.y - min.y};
    r.position = {min.x + r.pivot.x * r.size.x, min.y + r.pivot.y * r.size.y};
}

// ---- Scene binding ----

void Train_Location::bind() {
    lp::Registry::add<Train_Location>("Train_Location")
        .field("Track_Slider", &Train_Location::Track_Slider)
        .field("Move_Value", &Train_Location::Move_Value)
        .field("Total_KM", &Train_Location::Total_KM)
        .field("Current_Value", &Train_Location::Current_Value)
        .field("TEMP", &Train_Location::TEMP)
        .field("Loc", &Train_Location::Loc)
        .routine("Track_Refresh", &Train_Location::Track_Refresh);
}
