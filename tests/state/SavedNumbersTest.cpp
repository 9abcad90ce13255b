// Saved integers: arithmetic held at the int limits, and the train ratings the drive reads.
#include "state/SavedNumbers.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "state/Keys.h"

using lp::PlayerPrefs;
using SavedNumbers::Rating;

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Results past either int limit are expected at that limit instead of wrapping round, first for
// the plain functions and then for a number changed in the saved store.
TEST(SavedNumbers, ArithmeticHoldsAtTheIntLimits) {
    struct Case {
        const char* what;
        int got, expected;
    };
    // 2147483000 + 5000 is 2147488000, which is 4353 above kMax, and kMin times -1 is 2147483648,
    // one above it, so both are held at kMax. kMax + kMin is -1, which fits and must come out
    // exact. NaN has no nearest limit and is expected as 0.
    const Case cases[] = {
        {"plain sum", SavedNumbers::add(2, 3), 5},
        {"sum past the top", SavedNumbers::add(2147483000, 5000), kMax},
        {"sum past the bottom", SavedNumbers::add(kMin, -1), kMin},
        {"top plus bottom", SavedNumbers::add(kMax, kMin), -1},
        {"difference past the top", SavedNumbers::sub(1, kMin), kMax},
        {"difference past the bottom", SavedNumbers::sub(kMin, 1), kMin},
        {"product past the top", SavedNumbers::mul(kMax - 1, 2), kMax},
        {"product past the bottom", SavedNumbers::mul(kMin, 2), kMin},
        {"negative product past the top", SavedNumbers::mul(kMin, -1), kMax},
        {"real beyond the top", SavedNumbers::clampToInt(1e30), kMax},
        {"real beyond the bottom", SavedNumbers::clampToInt(-1e30), kMin},
        {"real cut towards zero", SavedNumbers::clampToInt(-2.9), -2},
        {"not a number", SavedNumbers::clampToInt(std::numeric_limits<double>::quiet_NaN()), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 2147483000);
    EXPECT_EQ(SavedNumbers::addInt(Keys::TOTAL_XP, 5000), kMax);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), kMax);
    EXPECT_EQ(SavedNumbers::addInt(Keys::CHK_RATE_OPEN_Counting, 1), 1); // absent reads 0
}

TEST(SavedNumbers, ADamagedRatingFallsBackToTheFirstRunRatingWithAWarning) {
    struct Case {
        const char* what;
        int train;
        Rating rating;
        // Writes the case's value under the key it is given, so a case chooses the stored type as
        // well as the number. The lambdas capture nothing, which is what lets them convert to a
        // plain function pointer.
        void (*save)(const std::string& key);
        int expected;
        bool warned;
    };
    // Expected numbers that differ from the saved ones are the fallback of that train and rating,
    // such as 140 for the speed of train 2. The string "15" meets an expected 15, so there the
    // warning is what shows the value was taken as damaged. A key that was never written gives the
    // fallback without a warning.
    const Case cases[] = {
        {"a good speed", 1, Rating::Speed, [](const std::string& k) { PlayerPrefs::SetInt(k, 160); }, 160,
         false},
        {"speed 0", 2, Rating::Speed, [](const std::string& k) { PlayerPrefs::SetInt(k, 0); }, 140, true},
        {"negative brake", 2, Rating::Brake, [](const std::string& k) { PlayerPrefs::SetInt(k, -5); }, 8,
         true},
        {"control beyond the range", 3, Rating::Control,
         [](const std::string& k) { PlayerPrefs::SetInt(k, SavedNumbers::kMaxRating + 1); }, 10, true},
        {"the largest control", 3, Rating::Control,
         [](const std::string& k) { PlayerPrefs::SetInt(k, SavedNumbers::kMaxRating); },
         SavedNumbers::kMaxRating, false},
        {"speed saved as a real", 4, Rating::Speed,
         [](const std::string& k) { PlayerPrefs::SetFloat(k, 300); }, 220, true},
        {"brake saved as a string", 4, Rating::Brake,
         [](const std::string& k) { PlayerPrefs::SetString(k, "15"); }, 15, true},
        {"never written", 2, Rating::Control, [](const std::string&) {}, 8, false},
        {"unknown train type", 0, Rating::Speed, [](const std::string&) {}, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::DeleteAll();
        const std::string key = c.rating == Rating::Speed   ? Keys::trainSpeed(c.train)
                                : c.rating == Rating::Brake ? Keys::trainBrake(c.train)
                                                            : Keys::trainControl(c.train);
        c.save(key);
        // The capture starts after the save and before the first read, so the counts below cover
        // just the two reads of this case.
        lp::log::Capture log;
        EXPECT_EQ(SavedNumbers::trainRating(c.train, c.rating), c.expected);
        std::string warned;
        // The quoted key must appear in the message, so a warning about some other key leaves the
        // string empty and fails the check below.
        for (const std::string& w : log.warnings())
            if (w.find("\"" + key + "\" is damaged") != std::string::npos) warned = w;
        EXPECT_EQ(!warned.empty(), c.warned) << warned;
        // Read again every frame: reported once (per damaged value and run, so each case here
        // damages its own key).
        SavedNumbers::trainRating(c.train, c.rating);
        EXPECT_EQ(log.warnings().size(), c.warned ? 1u : 0u);
    }
}

} // namespace
