/*
 * Picks a train's waypoint list from a fixed table of turn codes. A call by code alone first
 * copies GameManager's flags, then finds the row and counts how many of its turns are taken
 * without a gap; that count indexes the row's lists. Nothing is kept between calls, so the result
 * depends on the code and the flags alone. A new row needs its flags in turn order and one more
 * list than it has turns.
 */
#include "train/BranchTable.h"

#include "state/GameManager.h"

namespace {

using enum PathId;
using enum BranchFlag;

// One row per turn code. Flags: the flag each turn sets, in the order the turns come.
// Lists: the list of each stage, ending with path.
constexpr TurnCodeRow kTable[] = {
    {"100", 0, {}, {path}},
    // Keyed on the first right flag: the first left flag does nothing on this route.
    {"1L", 1, {isFirstRightTurn}, {firstLeftPath, path}},
    {"1L_Turn", 1, {isFirstLeftTurn}, {firstLeftPath, path}},
    {"1R_Turn", 1, {isFirstRightTurn}, {firstRightPath, path}},
    {"1L2L", 2, {isFirstLeftTurn, isSecondLeftTurn}, {firstLeftPath, secondLeftPath, path}},
    // Its first two lists are the other way round from "1L2R_TURN".
    {"1L2R", 2, {isFirstLeftTurn, isFirstRightTurn}, {firstRightPath, firstLeftPath, path}},
    {"1L2R_TURN", 2, {isFirstLeftTurn, isFirstRightTurn}, {firstLeftPath, firstRightPath, path}},
    {"1R2L", 2, {isFirstRightTurn, isFirstLeftTurn}, {firstRightPath, firstLeftPath, path}},
    {"1R2R", 2, {isFirstRightTurn, isSecondRightTurn}, {firstRightPath, secondRightPath, path}},
    {"1L2L3L",
     3,
     {isFirstLeftTurn, isSecondLeftTurn, isThirdLeftTurn},
     {firstLeftPath, secondLeftPath, thirdLeftPath, path}},
    {"1L2L3R",
     3,
     {isFirstLeftTurn, isSecondLeftTurn, isFirstRightTurn},
     {firstLeftPath, secondLeftPath, firstRightPath, path}},
    {"1L2R3L",
     3,
     {isFirstLeftTurn, isFirstRightTurn, isSecondLeftTurn},
     {firstLeftPath, firstRightPath, secondLeftPath, path}},
    {"1L2R3R",
     3,
     {isFirstLeftTurn, isFirstRightTurn, isSecondRightTurn},
     {firstLeftPath, firstRightPath, secondRightPath, path}},
    {"1R2L3R",
     3,
     {isFirstRightTurn, isFirstLeftTurn, isSecondRightTurn},
     {firstRightPath, firstLeftPath, secondRightPath, path}},
    {"1R2R3R",
     3,
     {isFirstRightTurn, isSecondRightTurn, isThridRightTurn},
     {firstRightPath, secondRightPath, thirdRightPath, path}},
    {"1L2L3R4R",
     4,
     {isFirstLeftTurn, isSecondLeftTurn, isFirstRightTurn, isSecondRightTurn},
     {firstLeftPath, secondLeftPath, firstRightPath, secondRightPath, path}},
    {"1L2R3L4L",
     4,
     {isFirstLeftTurn, isFirstRightTurn, isSecondLeftTurn, isThirdLeftTurn},
     {firstLeftPath, firstRightPath, secondLeftPath, thirdLeftPath, path}},
    {"1L2R3L4R",
     4,
     {isFirstLeftTurn, isFirstRightTurn, isSecondLeftTurn, isSecondRightTurn},
     {firstLeftPath, firstRightPath, secondLeftPath, secondRightPath, path}},
    // A fourth right turn does not belong to this route: with it set the train stops following.
    {"1L2R3R4R",
     4,
     {isFirstLeftTurn, isFirstRightTurn, isSecondRightTurn, isThridRightTurn},
     {firstLeftPath, firstRightPath, secondRightPath, thirdRightPath, path},
     true},
    {"1R2L3L4L",
     4,
     {isFirstRightTurn, isFirstLeftTurn, isSecondLeftTurn, isThirdLeftTurn},
     {firstRightPath, firstLeftPath, secondLeftPath, thirdLeftPath, path}},
    // Stages 1 to 3 take the lists named after the next turn, as every other code does.
    {"1R2L3R4L",
     4,
     {isFirstRightTurn, isFirstLeftTurn, isSecondRightTurn, isSecondLeftTurn},
     {firstRightPath, firstLeftPath, secondRightPath, secondLeftPath, path}},
    {"1R2R3L4R",
     4,
     {isFirstRightTurn, isSecondRightTurn, isFirstLeftTurn, isThridRightTurn},
     {firstRightPath, secondRightPath, firstLeftPath, thirdRightPath, path}},
    {"1R2R3R4R",
     4,
     {isFirstRightTurn, isSecondRightTurn, isThridRightTurn, isFourthRightTurn},
     {firstRightPath, secondRightPath, thirdRightPath, fourthRightPath, path}},
    {"1L2R3R4R5R",
     5,
     {isFirstLeftTurn, isFirstRightTurn, isSecondRightTurn, isThridRightTurn, isFourthRightTurn},
     {firstLeftPath, firstRightPath, secondRightPath, thirdRightPath, fourthRightPath, path}},
    {"1R2R3L4L5R",
     5,
     {isFirstRightTurn, isSecondRightTurn, isFirstLeftTurn, isSecondLeftTurn, isThridRightTurn},
     {firstRightPath, secondRightPath, firstLeftPath, secondLeftPath, thirdRightPath, path}},
};

} // namespace

// The labels need the BranchFlag:: prefix: inside this struct a bare isFirstRightTurn means the
// bool member, which hides the enumerator of the same name and is no constant for a case label.
bool BranchFlags::get(BranchFlag flag) const {
    switch (flag) {
    case BranchFlag::isFirstRightTurn:
        return this->isFirstRightTurn;
    case BranchFlag::isSecondRightTurn:
        return this->isSecondRightTurn;
    case BranchFlag::isThridRightTurn:
        return this->isThridRightTurn;
    case BranchFlag::isFourthRightTurn:
        return this->isFourthRightTurn;
    case BranchFlag::isFirstLeftTurn:
        return this->isFirstLeftTurn;
    case BranchFlag::isSecondLeftTurn:
        return this->isSecondLeftTurn;
    case BranchFlag::isThirdLeftTurn:
        return this->isThirdLeftTurn;
    case BranchFlag::isFourthLeftTurn:
        return this->isFourthLeftTurn;
    }
    // Reached only by a value outside the enumeration, which reads as a turn not taken.
    return false;
}

// Changes this copy only; GameManager's own flags stay as they are. A value outside the
// enumeration changes nothing.
void BranchFlags::set(BranchFlag flag, bool value) {
    switch (flag) {
    case BranchFlag::isFirstRightTurn:
        this->isFirstRightTurn = value;
        break;
    case BranchFlag::isSecondRightTurn:
        this->isSecondRightTurn = value;
        break;
    case BranchFlag::isThridRightTurn:
        this->isThridRightTurn = value;
        break;
    case BranchFlag::isFourthRightTurn:
        this->isFourthRightTurn = value;
        break;
    case BranchFlag::isFirstLeftTurn:
        this->isFirstLeftTurn = value;
        break;
    case BranchFlag::isSecondLeftTurn:
        this->isSecondLeftTurn = value;
        break;
    case BranchFlag::isThirdLeftTurn:
        this->isThirdLeftTurn = value;
        break;
    case BranchFlag::isFourthLeftTurn:
        this->isFourthLeftTurn = value;
        break;
    }
}

BranchFlags BranchFlags::fromGameManager() {
    // The values are matched to the members by position, so this order must stay that of the
    // declarations in BranchFlags. All eight members are bools, and a swapped pair would still
    // compile while sending trains along the wrong list.
    return {GameManager::isFirstRightTurn,  GameManager::isSecondRightTurn, GameManager::isThridRightTurn,
            GameManager::isFourthRightTurn, GameManager::isFirstLeftTurn,   GameManager::isSecondLeftTurn,
            GameManager::isThirdLeftTurn,   GameManager::isFourthLeftTurn};
}

// The table is a constant with static lifetime, so the span, and row pointers from findTurnCode,
// stay valid for the whole run and may be kept.
std::span<const TurnCodeRow> turnCodeTable() {
    return kTable;
}

const TurnCodeRow* findTurnCode(std::string_view turnCode) {
    // A linear scan in which the first match wins, so a second row with the same code would never
    // be reached. Whole strings are compared: "1L" does not find "1L_Turn".
    for (const TurnCodeRow& row : kTable) {
        if (row.code == turnCode) return &row;
    }
    return nullptr;
}

bool isKnownTurnCode(std::string_view turnCode) {
    return findTurnCode(turnCode) != nullptr;
}

// For "1L2L3R" with both left flags set, the count stops at 2 and lists[2], firstRightPath, is
// followed. With only the second left flag set, the count stays 0, the later loop finds that flag
// and the result is advance. Flags that are not in the row have no influence, apart from the
// fourth right flag tested first.
BranchChoice selectBranch(const TurnCodeRow& row, const BranchFlags& flags) {
    // Has to be tested on its own: the flag is not among the row's turns, so the count below would
    // never see it.
    if (row.advanceOnFourthRight && flags.isFourthRightTurn) return BranchChoice::advance();
    // The stage: how many of the code's turns, from the first, are taken.
    int stage = 0;
    // The bound must be tested before the flag. Unused places in flags hold the zero enumerator,
    // isFirstRightTurn, so "100" would otherwise react to a right turn, and a row with 5 turns
    // would be read past its end.
    while (stage < row.turns && flags.get(row.flags[stage]))
        ++stage;
    // A later turn taken while an earlier one is not matches no stage.
    for (int later = stage + 1; later < row.turns; ++later) {
        // The turn at index stage is known to be untaken, so the search starts one beyond it. For
        // "1R2R3L4L5R" with the first right and first left flags set, stage is 1 and index 2
        // reveals the gap.
        if (flags.get(row.flags[later])) return BranchChoice::advance();
    }
    // stage runs from 0 to row.turns, at most 5, which is why lists has one place more than flags.
    // For "100" both loops are skipped and lists[0], path, is the answer.
    return BranchChoice::follow(row.lists[stage]);
}

BranchChoice selectBranch(std::string_view turnCode, const BranchFlags& flags) {
    // An unknown code, the empty one included, gives null and so hold, before any flag is looked
    // at.
    const TurnCodeRow* row = findTurnCode(turnCode);
    return row ? selectBranch(*row, flags) : BranchChoice::hold();
}

BranchChoice selectBranch(std::string_view turnCode) {
    // The flags are copied afresh on each call, so a turn taken in between counts from the next
    // call on.
    return selectBranch(turnCode, BranchFlags::fromGameManager());
}

// The parameter is called p because one called path would hide the enumerator path that the first
// label needs. The result points to a string literal, so the caller must not free it.
const char* pathName(PathId p) {
    switch (p) {
    case path:
        return "path";
    case firstRightPath:
        return "firstRightPath";
    case firstLeftPath:
        return "firstLeftPath";
    case secondRightPath:
        return "secondRightPath";
    case secondLeftPath:
        return "secondLeftPath";
    case thirdLeftPath:
        return "thirdLeftPath";
    case thirdRightPath:
        return "thirdRightPath";
    case fourthRightPath:
        return "fourthRightPath";
    }
    // No default label above, so a compiler can warn when a new enumerator has no case; a value
    // outside the enumeration ends here.
    return "?";
}

// Bare enumerator names work here, unlike in BranchFlags::get, because this is a free function
// with no members to hide them. A new flag needs a case here as well as in get and set.
const char* flagName(BranchFlag flag) {
    switch (flag) {
    case isFirstRightTurn:
        return "isFirstRightTurn";
    case isSecondRightTurn:
        return "isSecondRightTurn";
    case isThridRightTurn:
        return "isThridRightTurn";
    case isFourthRightTurn:
        return "isFourthRightTurn";
    case isFirstLeftTurn:
        return "isFirstLeftTurn";
    case isSecondLeftTurn:
        return "isSecondLeftTurn";
    case isThirdLeftTurn:
        return "isThirdLeftTurn";
    case isFourthLeftTurn:
        return "isFourthLeftTurn";
    }
    return "?";
}
