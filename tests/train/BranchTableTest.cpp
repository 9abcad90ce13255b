/*
 * Checks how a route's turn code and the turn flags together select the waypoint list a train
 * follows. A hand-written table gives the expected flags and lists for each code, and small
 * helpers turn its text into flags and printable results. The tests walk that table through turns
 * taken in order, turns skipped and flags foreign to the code, then try codes the table lacks.
 * Three outcomes are told apart: follow a list, advance without one, or hold. Most tests pass the
 * flags in directly, while the last two read them from the static GameManager fields, which is why
 * every test starts from a reset.
 */
#include "train/BranchTable.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PlayerPrefs.h"
#include "state/GameManager.h"

namespace {

class BranchTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
    }
};

// Every turn code of the routes: the flags its turns set, in order, and the list of each
// stage, written out by hand. "1R2L3R4L" takes, between its first and last stage, the lists
// named after its next turn.
struct Row {
    const char* code;
    const char* flags; // R1..R4 = isFirstRightTurn..isFourthRightTurn, L1..L4 likewise
    // Holds one name more than there are flags, because the stage before the first turn also has a
    // list. For "1L2R" that is firstRightPath with no turn taken, firstLeftPath after L1, and path
    // after both.
    const char* lists;
};

// Neither flags nor lists can be derived from the spelling of a code. "1L" waits for R1 while
// "1L_Turn" waits for L1, and "1L2R" and "1L2R_TURN" share their flags but swap their first two
// lists. Keep each row as an independent statement of what is expected.
const Row kRows[] = {
    {"100", "", "path"},
    {"1L", "R1", "firstLeftPath path"},
    {"1L_Turn", "L1", "firstLeftPath path"},
    {"1R_Turn", "R1", "firstRightPath path"},
    {"1L2L", "L1 L2", "firstLeftPath secondLeftPath path"},
    {"1L2R", "L1 R1", "firstRightPath firstLeftPath path"},
    {"1L2R_TURN", "L1 R1", "firstLeftPath firstRightPath path"},
    {"1R2L", "R1 L1", "firstRightPath firstLeftPath path"},
    {"1R2R", "R1 R2", "firstRightPath secondRightPath path"},
    {"1L2L3L", "L1 L2 L3", "firstLeftPath secondLeftPath thirdLeftPath path"},
    {"1L2L3R", "L1 L2 R1", "firstLeftPath secondLeftPath firstRightPath path"},
    {"1L2R3L", "L1 R1 L2", "firstLeftPath firstRightPath secondLeftPath path"},
    {"1L2R3R", "L1 R1 R2", "firstLeftPath firstRightPath secondRightPath path"},
    {"1R2L3R", "R1 L1 R2", "firstRightPath firstLeftPath secondRightPath path"},
    {"1R2R3R", "R1 R2 R3", "firstRightPath secondRightPath thirdRightPath path"},
    {"1L2L3R4R", "L1 L2 R1 R2", "firstLeftPath secondLeftPath firstRightPath secondRightPath path"},
    {"1L2R3L4L", "L1 R1 L2 L3", "firstLeftPath firstRightPath secondLeftPath thirdLeftPath path"},
    {"1L2R3L4R", "L1 R1 L2 R2", "firstLeftPath firstRightPath secondLeftPath secondRightPath path"},
    {"1L2R3R4R", "L1 R1 R2 R3", "firstLeftPath firstRightPath secondRightPath thirdRightPath path"},
    {"1R2L3L4L", "R1 L1 L2 L3", "firstRightPath firstLeftPath secondLeftPath thirdLeftPath path"},
    {"1R2L3R4L", "R1 L1 R2 L2", "firstRightPath firstLeftPath secondRightPath secondLeftPath path"},
    {"1R2R3L4R", "R1 R2 L1 R3", "firstRightPath secondRightPath firstLeftPath thirdRightPath path"},
    {"1R2R3R4R", "R1 R2 R3 R4", "firstRightPath secondRightPath thirdRightPath fourthRightPath path"},
    {"1L2R3R4R5R", "L1 R1 R2 R3 R4",
     "firstLeftPath firstRightPath secondRightPath thirdRightPath fourthRightPath path"},
    {"1R2R3L4L5R", "R1 R2 L1 L2 R3",
     "firstRightPath secondRightPath firstLeftPath secondLeftPath thirdRightPath path"},
};

// Splits at whitespace and keeps the order. Text without words gives an empty vector, which stands
// for a code with no turns.
std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Turns a short token from the table into its flag, so R3 becomes isThridRightTurn.
BranchFlag flagOf(const std::string& token) {
    static const std::pair<const char*, BranchFlag> kTokens[] = {
        {"R1", BranchFlag::isFirstRightTurn}, {"R2", BranchFlag::isSecondRightTurn},
        {"R3", BranchFlag::isThridRightTurn}, {"R4", BranchFlag::isFourthRightTurn},
        {"L1", BranchFlag::isFirstLeftTurn},  {"L2", BranchFlag::isSecondLeftTurn},
        {"L3", BranchFlag::isThirdLeftTurn},  {"L4", BranchFlag::isFourthLeftTurn}};
    for (auto& [name, flag] : kTokens) {
        if (token == name) return flag;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so some flag still has
    // to be returned.
    ADD_FAILURE() << "bad flag token " << token;
    return BranchFlag::isFourthLeftTurn;
}

// The order of turns is kept, so the first k entries are exactly the turns taken at stage k.
std::vector<BranchFlag> flagsOf(const Row& row) {
    std::vector<BranchFlag> out;
    for (const std::string& t : words(row.flags))
        out.push_back(flagOf(t));
    return out;
}

// "follow firstLeftPath", "advance" or "hold": readable in failure messages.
std::string describe(const BranchChoice& c) {
    switch (c.kind) {
    case BranchChoice::Kind::follow:
        return std::string("follow ") + pathName(c.path);
    case BranchChoice::Kind::advance:
        return "advance";
    case BranchChoice::Kind::hold:
        return "hold";
    }
    // Reached only if kind holds something other than the three enumerators.
    return "?";
}

// Must use the same wording as describe(), since the tests compare the two strings.
std::string follow(const std::string& list) {
    return "follow " + list;
}

// The order of the vector is lost here: selectBranch sees which flags are set, not when they were
// set.
BranchFlags withFlags(const std::vector<BranchFlag>& set) {
    BranchFlags f;
    for (BranchFlag flag : set)
        f.set(flag);
    return f;
}

TEST_F(BranchTableTest, TableHoldsExactlyTheRouteCodes) {
    std::set<std::string> expected, got;
    for (const Row& r : kRows)
        expected.insert(r.code);
    // insert() reports false for a code already present, so a duplicate row fails here. The set
    // comparison afterwards would not notice it, but does catch missing and extra codes.
    for (const TurnCodeRow& r : turnCodeTable())
        EXPECT_TRUE(got.insert(std::string(r.code)).second) << r.code;
    EXPECT_EQ(got, expected);
    for (const Row& r : kRows)
        EXPECT_TRUE(isKnownTurnCode(r.code)) << r.code;
}

// With the first k turns taken the train follows the list of stage k, and flags that are not
// the code's own change nothing ("1L" ignores the first left flag, for instance).
TEST_F(BranchTableTest, EachStageFollowsItsList) {
    for (const Row& row : kRows) {
        const std::vector<BranchFlag> own = flagsOf(row);
        const std::vector<std::string> lists = words(row.lists);
        // Guards the lists[k] lookups below, where k runs up to and including own.size(). Being an
        // ASSERT, it ends the whole test at the first malformed row.
        ASSERT_EQ(lists.size(), own.size() + 1) << row.code;
        for (size_t k = 0; k <= own.size(); ++k) {
            SCOPED_TRACE(std::string(row.code) + " stage " + std::to_string(k));
            // For "1R2L", k = 0 sets nothing and expects firstRightPath, k = 1 sets R1 and expects
            // firstLeftPath, and k = 2 adds L1 and expects path.
            std::vector<BranchFlag> taken(own.begin(), own.begin() + k);
            EXPECT_EQ(describe(selectBranch(row.code, withFlags(taken))), follow(lists[k]));

            for (int f = 0; f < kBranchFlagCount; ++f) {
                auto other = static_cast<BranchFlag>(f);
                // The code's own turns that are still to come stay unset, since setting one would
                // make it a skipped turn, which has a different result.
                if (std::find(own.begin(), own.end(), other) != own.end()) continue;
                // This flag is foreign to the code yet does change its result, so it has a test of
                // its own below.
                if (std::string(row.code) == "1L2R3R4R" && other == BranchFlag::isFourthRightTurn) continue;
                taken.push_back(other);
            }
            EXPECT_EQ(describe(selectBranch(row.code, withFlags(taken))), follow(lists[k]))
                << "with every other flag set";
        }
    }
}

// A later turn taken while an earlier one is not: no list, and the index runs on.
TEST_F(BranchTableTest, SkippedTurnAdvancesWithoutAList) {
    for (const Row& row : kRows) {
        const std::vector<BranchFlag> own = flagsOf(row);
        // Writing k + 1 < size, rather than subtracting from the unsigned size, keeps a code
        // without turns from wrapping around. Codes with fewer than two turns have nothing to
        // skip.
        for (size_t k = 0; k + 1 < own.size(); ++k) {
            // "1L2R3R" gives three cases: R1 alone, R2 alone, and L1 with R2. In each, the turn at
            // position k is missing while a later one is set.
            for (size_t later = k + 1; later < own.size(); ++later) {
                std::vector<BranchFlag> taken(own.begin(), own.begin() + k);
                taken.push_back(own[later]);
                EXPECT_EQ(describe(selectBranch(row.code, withFlags(taken))), "advance")
                    << row.code << ": first " << k << " turns and turn " << later + 1;
            }
        }
    }
    // The plain example: the second left turn without the first.
    BranchFlags f;
    f.isSecondLeftTurn = true;
    EXPECT_EQ(selectBranch("1L2L", f), BranchChoice::advance());
}

TEST_F(BranchTableTest, FourthRightTurnStopsTheThreeRightRoute) {
    BranchFlags f;
    f.isFourthRightTurn = true;
    EXPECT_EQ(selectBranch("1L2R3R4R", f), BranchChoice::advance());
    // Sets all four of the code's own turns, which would otherwise select path. The fourth right
    // flag outweighs even a completed route.
    f.isFirstLeftTurn = f.isFirstRightTurn = f.isSecondRightTurn = f.isThridRightTurn = true;
    EXPECT_EQ(selectBranch("1L2R3R4R", f), BranchChoice::advance()) << "does not select path";
    // Only that code reacts to a flag outside its own turns.
    EXPECT_EQ(selectBranch("1L2R3R", f), BranchChoice::follow(PathId::path));
}

TEST_F(BranchTableTest, UnknownCodesHoldWhateverTheFlags) {
    BranchFlags all;
    for (int f = 0; f < kBranchFlagCount; ++f)
        all.set(static_cast<BranchFlag>(f));
    // Near misses of real codes: added spaces, a suffix in the wrong case, a code cut short or one
    // carried too far. Matching has to be exact, with no trimming and no prefix match.
    std::vector<std::string> unknown = {"",        "0",         "1L ",     " 1L", "1L_TURN",
                                        "1R_TURN", "1L2R_Turn", "1L2R3R4", "2L",  "1L2R3R4R5R6R"};
    // Codes differ from the table's only in letter case: still unknown.
    for (const Row& row : kRows) {
        std::string lower = row.code;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // "100" has no letters and stays the same in lower case, so it must be left out as a known
        // code.
        if (lower != row.code) unknown.push_back(lower);
    }
    // Trying both no flags and all flags shows that an unknown code is settled before the flags
    // matter, and that it gives hold, not advance.
    for (const std::string& code : unknown) {
        EXPECT_FALSE(isKnownTurnCode(code)) << '"' << code << '"';
        EXPECT_EQ(selectBranch(code, BranchFlags{}), BranchChoice::hold()) << '"' << code << '"';
        EXPECT_EQ(selectBranch(code, all), BranchChoice::hold()) << '"' << code << '"';
    }
}

TEST_F(BranchTableTest, ReadsTheFlagsOfGameManager) {
    // This overload takes no flags and reads GameManager at the time of the call. The flags set
    // below add up, so the route moves on one stage with each.
    EXPECT_EQ(selectBranch("1L2R3R"), BranchChoice::follow(PathId::firstLeftPath));
    GameManager::isFirstLeftTurn = true;
    EXPECT_EQ(selectBranch("1L2R3R"), BranchChoice::follow(PathId::firstRightPath));
    GameManager::isFirstRightTurn = true;
    EXPECT_EQ(selectBranch("1L2R3R"), BranchChoice::follow(PathId::secondRightPath));
    GameManager::isSecondRightTurn = true;
    EXPECT_EQ(selectBranch("1L2R3R"), BranchChoice::follow(PathId::path));
}

TEST_F(BranchTableTest, FlagsMirrorGameManagerOneForOne) {
    // The order must match the numeric values of BranchFlag, because the index into this array is
    // cast to the enum below.
    bool* fields[] = {&GameManager::isFirstRightTurn, &GameManager::isSecondRightTurn,
                      &GameManager::isThridRightTurn, &GameManager::isFourthRightTurn,
                      &GameManager::isFirstLeftTurn,  &GameManager::isSecondLeftTurn,
                      &GameManager::isThirdLeftTurn,  &GameManager::isFourthLeftTurn};
    for (int i = 0; i < kBranchFlagCount; ++i) {
        // Clears the flag set in the previous round, so exactly one is true each time.
        GameManager::resetAll();
        *fields[i] = true;
        const BranchFlags f = BranchFlags::fromGameManager();
        // Checking every flag against the single one set exposes two swapped fields as well as one
        // that is not copied.
        for (int j = 0; j < kBranchFlagCount; ++j) {
            EXPECT_EQ(f.get(static_cast<BranchFlag>(j)), i == j) << flagName(static_cast<BranchFlag>(i));
        }
    }
}

} // namespace
