// The first-run values of the economy and the figures of a drive about to start.
#include <gtest/gtest.h>

#include <limits>

#include "content/FirstRun.h"
#include "platform/PlayerPrefs.h"
#include "state/Keys.h"

namespace {

using lp::PlayerPrefs;
namespace c = lp::content;

// Stored preferences outlive a single test, so the store is emptied on both sides of each one.
// SetUp gives a test a first-run state whatever ran before, and TearDown leaves no balance or
// drive record for later suites.
class FirstRun : public ::testing::Test {
  protected:
    void SetUp() override { PlayerPrefs::DeleteAll(); }
    void TearDown() override { PlayerPrefs::DeleteAll(); }
};

TEST_F(FirstRun, WritesTheValuesOnceGuardedByTheMarker) {
    // An absent key reads as 0, so the 25000 checked further down can only come from
    // applyFirstRunValues.
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 0);
    EXPECT_TRUE(c::applyFirstRunValues());

    // One row per train, in train order: train n is rows[n - 1], because the keys count from 1.
    // Only train 1 starts with its buy value at 1, which matches SELECTED_TRAIN.
    struct Row {
        int speed, brake, control, coach, coachMax, buy;
    } rows[] = {{100, 5, 6, 2, 8, 1}, {140, 8, 8, 4, 8, 0}, {180, 10, 10, 5, 8, 0}, {220, 15, 12, 6, 8, 0}};
    for (int n = 1; n <= 4; ++n) {
        const Row& r = rows[n - 1];
        SCOPED_TRACE(n);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainSpeed(n)), r.speed);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainBrake(n)), r.brake);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainControl(n)), r.control);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainCoach(n)), r.coach);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainCoachMax(n)), r.coachMax);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainBuy(n)), r.buy);
    }
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TRAIN_REPAIR), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TRAIN_WASH), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::SELECTED_TRAIN), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_SPIN), 3);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::UnlockedLevel), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 25000);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::FIRST_TIME_INVENTORY), 100);

    // A second opening writes nothing: a balance spent down stays spent.
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 100);
    // Both values differ from the first-run ones (25000 and 2), so a repeated write would show up
    // here.
    PlayerPrefs::SetInt(Keys::trainCoach(1), 5);
    EXPECT_FALSE(c::applyFirstRunValues());
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 100);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainCoach(1)), 5);
}

TEST_F(FirstRun, DriveFigures) {
    // 2 coaches on 30 km: fuel 900, 120 passengers, fare 1350, ticket 11, with 5 bonus places 2350.
    c::DriveFigures f = c::driveFigures(2, 30, 5);
    EXPECT_EQ(f.coaches, 2);
    EXPECT_FLOAT_EQ(f.fuelValue, 900);
    // 2 coaches * 15 * 30 km = 900, held both as a float and as a whole price.
    EXPECT_EQ(f.fuelPrice, 900);
    EXPECT_EQ(f.passengers, 120);
    // 1350 / 120 is 11.25, and the rate keeps only the whole part.
    EXPECT_EQ(f.ticketRate, 11);
    // Each bonus place adds 200 to the fare: 1350 + 5 * 200 = 2350.
    EXPECT_EQ(f.earnProfit, 2350);
    // No coaches: no passengers and no ticket rate.
    c::DriveFigures none = c::driveFigures(0, 30, 2);
    EXPECT_EQ(none.fuelPrice, 0);
    EXPECT_EQ(none.ticketRate, 0);
    // With no coaches the fare is 0, so just the two places count: 2 * 200. The ticket rate must
    // also come out as 0 here, without dividing by zero passengers.
    EXPECT_EQ(none.earnProfit, 400);

    // By level: the level's train type and its stored coach count.
    c::applyFirstRunValues();
    // Level 0 uses train 1 with 2 stored coaches, and level 4 uses train 2 with 4. These counts
    // exist only because the first-run values were written just before.
    EXPECT_EQ(c::fuelPriceForLevel(0, 121), 2 * 15 * 121);
    EXPECT_EQ(c::fuelPriceForLevel(4, 10), 4 * 15 * 10);
    // A level outside the known range has train type 0 and costs nothing, instead of reading some
    // other train's coaches.
    EXPECT_EQ(c::fuelPriceForLevel(12, 10), 0);
    EXPECT_EQ(c::trainTypeForLevel(2), 1);
    EXPECT_EQ(c::trainTypeForLevel(9), 4);
    EXPECT_EQ(c::trainTypeForLevel(-1), 0);
}

TEST_F(FirstRun, StartingADrivePaysAndRecordsIt) {
    c::applyFirstRunValues();
    // Set to 1 first, so that the 0 expected after the start proves a reset and not a missing key.
    PlayerPrefs::SetInt(Keys::TRAIN_WASH, 1);
    c::DriveFigures f = c::driveFigures(2, 30, 5);
    c::DriveStart s = c::startPaidDrive(f, 1);
    EXPECT_TRUE(s.started);
    EXPECT_EQ(s.balanceBefore, 25000);
    // The fuel price alone is deducted: 25000 - 900. The profit of 2350 is recorded but not yet
    // added to the balance.
    EXPECT_EQ(s.balanceAfter, 24100);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 24100);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::LAST_FUEL_VALUE), 900);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TRAIN_WASH), 0) << "washed again before the next drive";
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::M_Coachs), 2);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::M_Pasengers), 120);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::M_TicketRate), 11);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::M_EarnProfit), 2350);

    // Abandoned: the next opening of the inventory refunds the fuel, once.
    EXPECT_EQ(c::refundPendingDrive(), 900);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 25000);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK), 0);
    // The refund has put the marker back to 0, so a second call returns 0 and the fuel is not paid
    // out twice.
    EXPECT_EQ(c::refundPendingDrive(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 25000);
}

// Saved coach counts and balances may hold any int: the figures and the refund stop at the limits.
TEST_F(FirstRun, FiguresAndTheRefundHoldAtTheIntLimits) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int coaches, routeKm, places;
        int fuelPrice, passengers, earnProfit;
    };
    // The first two cases overflow through the coach count, the last two through the places alone,
    // where fuel and passengers stay ordinary. Negative counts keep their sign and stop at the
    // lower limit.
    for (Case k : {Case{kMax, 30, 0, kMax, kMax, kMax}, Case{kMin, 30, 0, kMin, kMin, kMin},
                   Case{2, 30, kMax, 900, 120, kMax}, Case{-2, 30, kMin, -900, -120, kMin}}) {
        SCOPED_TRACE(k.coaches);
        const c::DriveFigures f = c::driveFigures(k.coaches, k.routeKm, k.places);
        EXPECT_EQ(f.fuelPrice, k.fuelPrice);
        EXPECT_EQ(f.passengers, k.passengers);
        EXPECT_EQ(f.earnProfit, k.earnProfit);
    }

    PlayerPrefs::SetInt(Keys::TOTAL_XP, 2147483000);
    PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, 3000);
    PlayerPrefs::SetInt(Keys::ROUTE_COMP_OR_NOT_CHK, 1);
    // The full fuel value is returned even though the balance has room for only 647 more before it
    // stops at 2147483647.
    EXPECT_EQ(c::refundPendingDrive(), 3000);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), kMax);
}

TEST_F(FirstRun, ABalanceShortOfTheFuelStartsNothing) {
    // One below the price of 900, the closest balance that must be refused.
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 899);
    c::DriveStart s = c::startPaidDrive(c::driveFigures(2, 30, 0), 1);
    EXPECT_FALSE(s.started);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 899);
    // HasKey is used because GetInt gives 0 for an absent key and could not tell it from a stored
    // 0.
    EXPECT_FALSE(PlayerPrefs::HasKey(Keys::LAST_FUEL_VALUE)) << "no fuel recorded that was not paid";
    EXPECT_FALSE(PlayerPrefs::HasKey(Keys::ROUTE_COMP_OR_NOT_CHK));

    // Exactly the price is enough.
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 900);
    EXPECT_TRUE(c::startPaidDrive(c::driveFigures(2, 30, 0), 1).started);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 0);
}

} // namespace
