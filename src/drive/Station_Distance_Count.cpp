/*
 * Converts the train's straight-line distance to the next station into kilometres driven. Start
 * totals the route and skips stretches already driven, Distatane_DIFF fixes the scale for the
 * current stretch, and Update applies that scale each frame. ROUTE_KM_TOTAL must already exclude
 * the current stretch when Update reads it.
 */
#include "drive/Station_Distance_Count.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>

#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Watch.h"
#include "platform/Widgets.h"
#include "state/Keys.h"

void Station_Distance_Count::Awake() {
    instance = this;
}

void Station_Distance_Count::Start() {
    instance = this;
    NextStation = 0;
    TotalStation = static_cast<int>(Station.size());
    ROUTE_KM_TOTAL = std::accumulate(STATION_KM.begin(), STATION_KM.end(), 0.0f);
    // Taken before any stretch is skipped, so a resumed drive counts the skipped kilometres as
    // driven.
    TOTAL_Dist = ROUTE_KM_TOTAL;
    // A resumed drive starts at its saved station: the stretches before it are already driven.
    // Any saved number skips from none to all of the stretches.
    const int64_t saved = lp::PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP);
    // A saved 3 skips two stretches and leaves NextStation at 2; 0 and 1 both skip none.
    const int64_t skipped = std::clamp<int64_t>(saved - 1, 0, static_cast<int64_t>(STATION_KM.size()));
    for (int64_t i = 0; i < skipped; ++i)
        Distatane_DIFF_STATION();
    // Must follow the loop, because it measures the scale against the station the loop ended on.
    Distatane_DIFF();
}

void Station_Distance_Count::Update() {
    if (!Distance_TXT || !Train || !stationKnown(NextStation)) return;
    distance = distanceToStation(NextStation);
    // With stretches of 10 and 20 km, heading for station 1 at 0.02 km per unit and 500 units
    // away: 30 - (0 + 10) = 20 km.
    const float driven = TOTAL_Dist - (ROUTE_KM_TOTAL + distance * KM_Dist);
    // On a curve the straight-line distance can grow while the train moves forward; the maximum
    // hides that dip.
    TEMP_DIST = std::max(TEMP_DIST, driven);
    Current_Dist_KM = TEMP_DIST;
    Distance_TXT->text = std::to_string(std::lround(Current_Dist_KM)) + " km";
}

Station_Distance_Count::~Station_Distance_Count() {
    // The check keeps a newer instance registered when an older one is destroyed after it.
    if (instance == this) instance = nullptr;
}

void Station_Distance_Count::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Station_Distance_Count::Distatane_DIFF() {
    if (NextStation < 0 || NextStation >= static_cast<int>(STATION_KM.size())) return;
    const float km = STATION_KM[static_cast<size_t>(NextStation)];
    if (Train && stationKnown(NextStation)) {
        distance = distanceToStation(NextStation);
        // A train standing exactly at the station gives no scale: the previous one is kept.
        if (distance > 0) KM_Dist = km / distance;
    }
    // Runs even without a train, and each call subtracts again, so call it once per stretch.
    ROUTE_KM_TOTAL -= km;
}

// Leaves KM_Dist alone, so Distatane_DIFF has to follow the last skip.
void Station_Distance_Count::Distatane_DIFF_STATION() {
    if (NextStation < 0 || NextStation >= static_cast<int>(STATION_KM.size())) return;
    ROUTE_KM_TOTAL -= STATION_KM[static_cast<size_t>(NextStation)];
    ++NextStation;
}

bool Station_Distance_Count::stationKnown(int index) const {
    return index >= 0 && index < static_cast<int>(Station.size());
}

// Checks neither index nor Train; callers test both first.
float Station_Distance_Count::distanceToStation(int index) const {
    return lp::distance(Station[static_cast<size_t>(index)], Train->transform().position());
}

// ---- Scene binding ----

void Station_Distance_Count::bind() {
    lp::Registry::add<Station_Distance_Count>("Station_Distance_Count")
        .field("Station", &Station_Distance_Count::Station)
        .field("Train", &Station_Distance_Count::Train)
        .field("Distance_TXT", &Station_Distance_Count::Distance_TXT)
        .field("distance", &Station_Distance_Count::distance)
        .field("KM_Dist", &Station_Distance_Count::KM_Dist)
        .field("ROUTE_KM_TOTAL", &Station_Distance_Count::ROUTE_KM_TOTAL)
        .field("STATION_KM", &Station_Distance_Count::STATION_KM)
        .field("TEMP_DIST", &Station_Distance_Count::TEMP_DIST)
        .method("Distatane_DIFF", &Station_Distance_Count::Distatane_DIFF)
        .method("Distatane_DIFF_STATION", &Station_Distance_Count::Distatane_DIFF_STATION);
    // These values are static, so they are registered by address and not as fields of an instance.
    lp::Watch::addInt("Station_Distance_Count.NextStation", &Station_Distance_Count::NextStation);
    lp::Watch::addInt("Station_Distance_Count.TotalStation", &Station_Distance_Count::TotalStation);
    lp::Watch::addFloat("Station_Distance_Count.Current_Dist_KM", &Station_Distance_Count::Current_Dist_KM);
    lp::Watch::addFloat("Station_Distance_Count.TOTAL_Dist", &Station_Distance_Count::TOTAL_Dist);
}
