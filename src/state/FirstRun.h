#pragma once
// The economy's first-run values and the figures of a drive about to start, worked out the way
// the pre-drive inventory screen does. The inventory screen and the drive command share them
// (they sit with the saved state so that the inventory script can use them).
//
//   lp::economy::applyFirstRunValues();          // once per installation, guarded
//   auto f = lp::economy::driveFiguresFor(1, 30, 5); // train type 1, 30 km, 5 bonus places
//   lp::economy::startPaidDrive(f, 1);           // pays the fuel and records the drive
#include <array>

namespace lp::economy {

// The first-run ratings of one train type.
struct TrainFirstRun {
    int speed;    // "_SPEED": the speed lever's maximum
    int brake;    // "_BRAKE": speed taken off per emergency-brake step
    int control;  // "_CONTROL": speed steps per second
    int coach;    // "_COACH"
    int coachMax; // "_COACH_MAX"
    int buy;      // "_BUY": 1 = owned
};

// Train types 1 to 4, in order.
const std::array<TrainFirstRun, 4>& firstRunTrainTable();

// The coin balance of a new player.
inline constexpr int kFirstRunCoins = 25000;
// Written to "FIRST_TIME_INVENTORY" once the values are in.
inline constexpr int kFirstRunDone = 100;

// Writes the first-run values when "FIRST_TIME_INVENTORY" reads 0: the train-type table, then
// "TRAIN_REPAIR" 1, "TRAIN_WASH" 0, "SELECTED_TRAIN" 1, "TOTAL_SPIN" 3, "UnlockedLevel" 0,
// "TOTAL_XP" 25000 and, last, "FIRST_TIME_INVENTORY" 100. Returns true when it wrote them; a
// second call writes nothing.
bool applyFirstRunValues();

// The train type that serves a level: levels 0-2 type 1, 3-5 type 2, 6-8 type 3, 9-11 type 4;
// 0 for any other level.
int trainTypeForLevel(int level);

// Fuel price per coach and kilometre.
inline constexpr int kFuelPerCoachKm = 15;
// Passengers per coach.
inline constexpr int kPassengersPerCoach = 60;
// Coins each horn or wiper bonus place may pay.
inline constexpr int kBonusPlaceCoins = 200;

// What the inventory shows for a drive and records when it starts.
struct DriveFigures {
    int coaches = 0;     // Coach_Value
    float fuelValue = 0; // Fuel_Value: coaches × 15 × route km
    int fuelPrice = 0;   // fuelValue cut towards zero: the coins the drive costs
    int passengers = 0;  // coaches × 60
    int ticketRate = 0;  // (fuel × 1.5, cut) ÷ passengers, whole-number division; 0 without passengers
    int earnProfit = 0;  // (fuel × 1.5, cut) + bonus places × 200
};

// The figures for `coaches` coaches on a route of `routeKm` whole kilometres with
// `hornWiperPlaces` horn and wiper bonus places.
DriveFigures driveFigures(int coaches, int routeKm, int hornWiperPlaces);
// The same with the coach count stored for the train type ("TRAIN_n_COACH").
DriveFigures driveFiguresFor(int trainType, int routeKm, int hornWiperPlaces);
// The fuel price of a drive of `level` on a route of `routeKm` km: the coaches of the level's
// train type × 15 × routeKm.
int fuelPriceForLevel(int level, int routeKm);

// The refund of a drive that was paid for and then neither completed nor failed (the inventory
// does it when it opens): when "ROUTE_COMP_OR_NOT_CHK" is 1, writes 0 to it and adds
// "LAST_FUEL_VALUE" to the balance. Returns the coins refunded (0 when no drive was pending).
int refundPendingDrive();

// Starting a drive from the inventory: takes the fuel price from "TOTAL_XP" and records the
// drive ("ROUTE_COMP_OR_NOT_CHK" 1, "TRAIN_WASH" 0, "LAST_FUEL_VALUE", "SELECTED_TRAIN" and the
// four "M_..." figures). A balance below the fuel price starts nothing and writes nothing (the
// inventory's play button is not offered then): the result says so.
struct DriveStart {
    bool started = false;
    int balanceBefore = 0; // "TOTAL_XP" before the fuel was paid
    int balanceAfter = 0;  // and after
};
DriveStart startPaidDrive(const DriveFigures& figures, int trainType);

} // namespace lp::economy
