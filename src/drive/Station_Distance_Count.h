#pragma once
// Station_Distance_Count: the distance counter of a drive. It knows the route's stations and the
// length in km of each stretch, and turns the straight-line distance from the train to the next
// station into kilometres driven. The shown distance never goes back during a drive.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace lp {
class GameObject;
class Label;
} // namespace lp

class Station_Distance_Count : public lp::ComponentOf<Station_Distance_Count, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    static inline Station_Distance_Count* instance = nullptr;

    std::vector<lp::Vec3> Station;           // the stations of the route, in order (world positions)
    lp::GameObject* Train = nullptr;         // the lead train
    lp::Label* Distance_TXT = nullptr;       // optional: shows the distance driven
    static inline int NextStation = 0;       // station the train is heading for
    static inline int TotalStation = 0;      // number of stations
    float distance = 0;                      // straight-line distance to the next station (scene units)
    float KM_Dist = 0;                       // km per scene unit on the current stretch
    float ROUTE_KM_TOTAL = 0;                // km of the route beyond the next station
    std::vector<float> STATION_KM;           // element i: length of the stretch that ends at station i
    static inline float Current_Dist_KM = 0; // km driven so far; never decreases during a drive
    float TEMP_DIST = 0;                     // largest distance shown so far
    static inline float TOTAL_Dist = 0;      // length of the whole route in km

    // The engine tears a scene down without OnDestroy: the instance is cleared here as well.
    ~Station_Distance_Count() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Begins the stretch to NextStation (the station zone calls it after advancing NextStation).
    // When the train stands exactly at the station the previous scale is kept.
    void Distatane_DIFF();
    // Skips one stretch (resuming a drive from a save point).
    void Distatane_DIFF_STATION();

  private:
    bool stationKnown(int index) const;
    float distanceToStation(int index) const;
};
