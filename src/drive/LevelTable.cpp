/*
 * Keeps the routes in a compile-time table whose index is the level number, so a lookup is one
 * range check and one array access. The pointer from find refers to that constant table and stays
 * valid for the whole run. applyToGameManager then copies everything but the level number into
 * GameManager's static fields.
 */
#include "drive/LevelTable.h"

#include "state/GameManager.h"

namespace LevelTable {

namespace {

// The suburban lines of Mumbai keep their station names in capitals.
constexpr std::array<LevelDetails, kLevels> kRows{{
    {0, "CST", "KASARA", "05:00", 10, 0, 2},
    {1, "CHURCHGATE", "ANDHERI", "01:30", 7, 1, 5},
    {2, "GOREGAON", "VIRAR", "05:30", 7, 0, 7},
    {3, "Pune", "Bhusaval", "04:50", 3, 1, 5},
    {4, "Bhusaval", "Howrah", "04:40", 4, 2, 8},
    {5, "Howrah", "Pune", "05:28", 6, 3, 9},
    {6, "Delhi", "Ahmedabad", "05:58", 3, 1, 5},
    {7, "Ahmedabad", "Mumbai", "05:37", 4, 2, 7},
    {8, "Mumbai", "Delhi", "06:26", 6, 2, 8},
    {9, "Chennai", "Nagpur", "07:10", 3, 2, 2},
    {10, "Nagpur", "Nizamuddin", "05:37", 4, 1, 2},
    {11, "Nizamuddin", "Chennai", "06:26", 6, 2, 2},
}};

// find trusts position, so a misplaced row would silently give another level's route. A forgotten
// row also stops the build: the zero-filled last entry has levelNo 0, not 11.
static_assert(
    [] {
        for (int i = 0; i < kLevels; ++i)
            if (kRows[i].levelNo != i) return false;
        return true;
    }(),
    "level rows must be in level order");

} // namespace

const std::array<LevelDetails, kLevels>& rows() {
    return kRows;
}

const LevelDetails* find(int levelNo) {
    // Both -1 and 12 give nullptr, so test the result before using it.
    if (levelNo < 0 || levelNo >= kLevels) return nullptr;
    return &kRows[levelNo];
}

void applyToGameManager(const LevelDetails& row) {
    GameManager::fromStationName = row.fromStationName;
    GameManager::toStationName = row.toStationName;
    GameManager::totalTimeDisplay = row.totalTimeDisplay;
    GameManager::totalStartion = row.totalStartion;
    GameManager::totalSignal = row.totalSignal;
    GameManager::totalHorn_Wiper = row.totalHorn_Wiper;
}

} // namespace LevelTable
