#pragma once
// The route details of every level, by level number: departure and destination stations, the
// target time, the number of station stops, of signals and of horn and wiper bonus windows.
// GeneralFunctions::nextLeveldetails copies the row of the selected level into GameManager.
#include <array>

struct LevelDetails {
    int levelNo;
    const char* fromStationName;
    const char* toStationName;
    const char* totalTimeDisplay; // "mm:ss"
    int totalStartion;            // station stops
    int totalSignal;
    int totalHorn_Wiper; // horn and wiper bonus windows
};

namespace LevelTable {

inline constexpr int kLevels = 12; // levels 0 to 11

// Every row, level 0 first.
const std::array<LevelDetails, kLevels>& rows();

// The row of that level, or nullptr for a level number outside the table.
const LevelDetails* find(int levelNo);

// Copies the row's stations, target time and counts into GameManager, as the route screen does
// for the level about to be driven.
void applyToGameManager(const LevelDetails& row);

} // namespace LevelTable
