#pragma once
// Which of the eight waypoint lists a train follows, from the route's turn code and the
// branch flags of GameManager.
//
// A turn code ("1L2R3R", "100", "1L_Turn") names the route's turns in order; taking a turn
// sets its branch flag. The stage of a drive is the number of the code's turns taken so far,
// and each stage has its list: for "1L2R3R" firstLeftPath, then firstRightPath after the
// first (left) turn, secondRightPath after the second, and path once all are taken.
//
// The table is the data of the routes built so far, one row per code, and a few rows do not
// follow that naming pattern: "1L" is keyed on the first right flag, "1L2R" follows its first
// two lists in the opposite order to "1L2R_TURN", and "1L2R3R4R" stops following any list
// while the fourth right flag is set. Codes are matched exactly, case included.
//
// The engine follower and every coach call selectBranch once per frame with the same code and
// flags, so the whole train changes list together.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The follower's waypoint lists. There is no fourth left list.
enum class PathId : std::uint8_t {
    path,
    firstRightPath,
    firstLeftPath,
    secondRightPath,
    secondLeftPath,
    thirdLeftPath,
    thirdRightPath,
    fourthRightPath,
};
inline constexpr int kPathCount = 8;

// The eight branch flags, named as the GameManager fields they mirror.
enum class BranchFlag : std::uint8_t {
    isFirstRightTurn,
    isSecondRightTurn,
    isThridRightTurn,
    isFourthRightTurn,
    isFirstLeftTurn,
    isSecondLeftTurn,
    isThirdLeftTurn,
    isFourthLeftTurn,
};
inline constexpr int kBranchFlagCount = 8;

// A copy of the branch flags, as the selection reads them.
struct BranchFlags {
    bool isFirstRightTurn = false;
    bool isSecondRightTurn = false;
    bool isThridRightTurn = false;
    bool isFourthRightTurn = false;
    bool isFirstLeftTurn = false;
    bool isSecondLeftTurn = false;
    bool isThirdLeftTurn = false;
    bool isFourthLeftTurn = false;

    bool get(BranchFlag flag) const;
    void set(BranchFlag flag, bool value = true);

    // The flags GameManager holds right now.
    static BranchFlags fromGameManager();
};

// The outcome of one frame's selection.
//  - follow:  aim along `path` (and run that list's facing operation).
//  - advance: move nothing this frame, then add 1 to currentPoint. Given when the flags skip
//             a turn of the code (a later turn taken while an earlier one is not), and by
//             "1L2R3R4R" while the fourth right flag is set.
//  - hold:    move nothing and leave currentPoint as it is. Given for a code not in the table,
//             so a train with an unknown code never moves.
struct BranchChoice {
    enum class Kind : std::uint8_t { follow, advance, hold };

    Kind kind = Kind::hold;
    PathId path = PathId::path; // meaningful only for follow

    static constexpr BranchChoice follow(PathId p) { return {Kind::follow, p}; }
    static constexpr BranchChoice advance() { return {Kind::advance, PathId::path}; }
    static constexpr BranchChoice hold() { return {Kind::hold, PathId::path}; }

    bool follows() const { return kind == Kind::follow; }
    friend bool operator==(const BranchChoice&, const BranchChoice&) = default;
};

inline constexpr int kMaxTurns = 5;

// One turn code: its flags in the order of its turns and the list of each stage
// (lists[k] is followed once the first k turns are taken; lists[turns] is always path).
struct TurnCodeRow {
    std::string_view code;
    int turns;
    std::array<BranchFlag, kMaxTurns> flags;
    std::array<PathId, kMaxTurns + 1> lists;
    // While this flag-outside-the-code is set, the code yields advance whatever its stage
    // ("1L2R3R4R" and the fourth right flag).
    bool advanceOnFourthRight = false;
};

// Every turn code the routes use, in a fixed order.
std::span<const TurnCodeRow> turnCodeTable();
// The row of a code (exact, case-sensitive match), or nullptr.
const TurnCodeRow* findTurnCode(std::string_view turnCode);
bool isKnownTurnCode(std::string_view turnCode);

// The list to follow this frame. For an unknown code: hold.
BranchChoice selectBranch(std::string_view turnCode, const BranchFlags& flags);
// The same for a row already found (a follower may look its code up once).
BranchChoice selectBranch(const TurnCodeRow& row, const BranchFlags& flags);
// The same with the flags GameManager holds now.
BranchChoice selectBranch(std::string_view turnCode);

// Names as the follower's fields and GameManager's fields spell them ("firstLeftPath",
// "isThridRightTurn"), for traces and content messages.
const char* pathName(PathId path);
const char* flagName(BranchFlag flag);
