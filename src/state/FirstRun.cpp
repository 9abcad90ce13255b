/*
 * Writes a new player's saved values and works out what a drive costs and can earn. driveFigures()
 * does the arithmetic; startPaidDrive() takes its result, charges the fuel and marks the drive as
 * pending, and refundPendingDrive() gives the fuel back if that mark is still set. The functions
 * share no state but the saved keys.
 */
#include "state/FirstRun.h"

#include "platform/PlayerPrefs.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"

namespace lp::economy {

namespace {

constexpr int kFirstRunSpins = 3;

} // namespace

const std::array<TrainFirstRun, 4>& firstRunTrainTable() {
    using SavedNumbers::firstRunRating;
    using enum SavedNumbers::Rating;
    // The ratings are the ones a damaged saved rating falls back to.
    static constexpr std::array<TrainFirstRun, 4> table = {{
        {firstRunRating(1, Speed), firstRunRating(1, Brake), firstRunRating(1, Control), 2, 8, 1},
        {firstRunRating(2, Speed), firstRunRating(2, Brake), firstRunRating(2, Control), 4, 8, 0},
        {firstRunRating(3, Speed), firstRunRating(3, Brake), firstRunRating(3, Control), 5, 8, 0},
        {firstRunRating(4, Speed), firstRunRating(4, Brake), firstRunRating(4, Control), 6, 8, 0},
    }};
    return table;
}

bool applyFirstRunValues() {
    // Any value but 0 counts as done, not just kFirstRunDone.
    if (PlayerPrefs::GetInt(Keys::FIRST_TIME_INVENTORY) != 0) return false;
    const auto& table = firstRunTrainTable();
    for (int n = Keys::kFirstTrain; n <= Keys::kLastTrain; ++n) {
        // Train numbers start at kFirstTrain and the table at 0, so the table needs one row for
        // each number in the loop's range.
        const TrainFirstRun& t = table[static_cast<size_t>(n - Keys::kFirstTrain)];
        PlayerPrefs::SetInt(Keys::trainSpeed(n), t.speed);
        PlayerPrefs::SetInt(Keys::trainBrake(n), t.brake);
        PlayerPrefs::SetInt(Keys::trainControl(n), t.control);
        PlayerPrefs::SetInt(Keys::trainCoach(n), t.coach);
        PlayerPrefs::SetInt(Keys::trainCoachMax(n), t.coachMax);
        PlayerPrefs::SetInt(Keys::trainBuy(n), t.buy);
    }
    PlayerPrefs::SetInt(Keys::TRAIN_REPAIR, 1);
    PlayerPrefs::SetInt(Keys::TRAIN_WASH, 0);
    PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
    PlayerPrefs::SetInt(Keys::TOTAL_SPIN, kFirstRunSpins);
    PlayerPrefs::SetInt(Keys::UnlockedLevel, 0);
    PlayerPrefs::SetInt(Keys::TOTAL_XP, kFirstRunCoins);
    // Last: a run cut short before this line writes everything again next time.
    PlayerPrefs::SetInt(Keys::FIRST_TIME_INVENTORY, kFirstRunDone);
    return true;
}

int trainTypeForLevel(int level) {
    // Tested before dividing: -1 / 3 is 0 in whole numbers, so level -1 would otherwise pass as
    // type 1.
    if (level < Keys::kFirstLevel || level > Keys::kLastLevel) return 0;
    return level / 3 + 1;
}

DriveFigures driveFigures(int coaches, int routeKm, int hornWiperPlaces) {
    DriveFigures f;
    // Multiplied as floats, so large saved counts cannot overflow an int here. 2 coaches over 30
    // km give 2 × 15 × 30 = 900.
    f.coaches = coaches;
    f.fuelValue =
        static_cast<float>(coaches) * static_cast<float>(kFuelPerCoachKm) * static_cast<float>(routeKm);
    // Saved coach counts and route lengths may be anything: every figure is held at the int limits.
    f.fuelPrice = SavedNumbers::clampToInt(static_cast<double>(f.fuelValue));
    f.passengers = SavedNumbers::mul(coaches, kPassengersPerCoach);
    const int fare = SavedNumbers::clampToInt(static_cast<double>(f.fuelValue + f.fuelValue * 0.5f));
    // With that fuel of 900 the fare is 1350; 120 passengers make the rate 1350 / 120 = 11, and 5
    // bonus places make the profit 1350 + 1000 = 2350. Without coaches the division would be by 0.
    f.ticketRate = f.passengers != 0 ? fare / f.passengers : 0;
    f.earnProfit = SavedNumbers::add(fare, SavedNumbers::mul(hornWiperPlaces, kBonusPlaceCoins));
    return f;
}

DriveFigures driveFiguresFor(int trainType, int routeKm, int hornWiperPlaces) {
    return driveFigures(PlayerPrefs::GetInt(Keys::trainCoach(trainType)), routeKm, hornWiperPlaces);
}

int fuelPriceForLevel(int level, int routeKm) {
    const int type = trainTypeForLevel(level);
    // Stops before a coach count is looked up for a train type 0.
    if (type == 0) return 0;
    return driveFiguresFor(type, routeKm, 0).fuelPrice;
}

int refundPendingDrive() {
    if (PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK) != 1) return 0;
    // Cleared before the coins are added, so a second call finds nothing pending and the same fuel
    // is not refunded twice.
    PlayerPrefs::SetInt(Keys::ROUTE_COMP_OR_NOT_CHK, 0);
    const int fuel = PlayerPrefs::GetInt(Keys::LAST_FUEL_VALUE);
    SavedNumbers::addInt(Keys::TOTAL_XP, fuel);
    return fuel;
}

DriveStart startPaidDrive(const DriveFigures& figures, int trainType) {
    DriveStart s;
    s.balanceBefore = PlayerPrefs::GetInt(Keys::TOTAL_XP);
    s.balanceAfter = s.balanceBefore;
    // A balance equal to the price is enough and leaves 0. On a refusal both balances in the
    // result are the same.
    if (s.balanceBefore < figures.fuelPrice) return s;
    s.balanceAfter = SavedNumbers::sub(s.balanceBefore, figures.fuelPrice);
    PlayerPrefs::SetInt(Keys::TOTAL_XP, s.balanceAfter);
    // This mark and LAST_FUEL_VALUE below belong together: refundPendingDrive() tests the one and
    // pays back the other.
    PlayerPrefs::SetInt(Keys::ROUTE_COMP_OR_NOT_CHK, 1);
    PlayerPrefs::SetInt(Keys::TRAIN_WASH, 0);
    PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, figures.fuelPrice);
    // Stored as given, so `figures` must have been worked out for this same train type.
    PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, trainType);
    PlayerPrefs::SetInt(Keys::M_Coachs, figures.coaches);
    PlayerPrefs::SetInt(Keys::M_Pasengers, figures.passengers);
    PlayerPrefs::SetInt(Keys::M_TicketRate, figures.ticketRate);
    PlayerPrefs::SetInt(Keys::M_EarnProfit, figures.earnProfit);
    s.started = true;
    return s;
}

} // namespace lp::economy
