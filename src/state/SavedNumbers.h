#pragma once
// Arithmetic on saved integers that never wraps.
//
// Every saved integer may hold any 32-bit value (an old save, a hand-edited file), so money and
// counters are added up here, held at the ends of the int range instead of wrapping:
//
//   SavedNumbers::addInt(Keys::TOTAL_XP, earnings);   // 2147483000 + 5000 stays 2147483647
//
// The train ratings the drive uses (top speed, brake, control) are read through trainRating():
// a value of the wrong kind or outside its range counts as damaged, and the drive uses the
// train type's first-run rating instead, with a warning naming the key.
#include <cstdint>
#include <limits>
#include <string>

namespace SavedNumbers {

// A whole number held within the int range.
constexpr int clampToInt(int64_t v) {
    constexpr int64_t lo = std::numeric_limits<int>::min();
    constexpr int64_t hi = std::numeric_limits<int>::max();
    return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}
// A real number cut towards zero and held within the int range (NaN reads 0).
constexpr int clampToInt(double v) {
    if (!(v == v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// a + b, a − b and a × b, held at the int limits.
constexpr int add(int a, int b) {
    return clampToInt(static_cast<int64_t>(a) + b);
}
constexpr int sub(int a, int b) {
    return clampToInt(static_cast<int64_t>(a) - b);
}
constexpr int mul(int a, int b) {
    return clampToInt(static_cast<int64_t>(a) * b);
}

// Adds `amount` to the integer saved at `key` (held at the int limits) and returns the new value.
int addInt(const std::string& key, int amount);

// ---- Train ratings ------------------------------------------------------------------------------

enum class Rating { Speed, Brake, Control };

// The range a saved rating must be in: at least 1 (a top speed of 0 leaves the train unable to
// move, a control rating of 0 never steps the speed) and at most kMaxRating.
inline constexpr int kMinRating = 1;
inline constexpr int kMaxRating = 1000;

// The rating a train type starts with (train types 1 to 4; any other type has type 1's).
constexpr int firstRunRating(int trainType, Rating rating) {
    constexpr int speed[] = {100, 140, 180, 220};
    constexpr int brake[] = {5, 8, 10, 15};
    constexpr int control[] = {6, 8, 10, 12};
    const int i = trainType >= 1 && trainType <= 4 ? trainType - 1 : 0;
    switch (rating) {
    case Rating::Speed:
        return speed[i];
    case Rating::Brake:
        return brake[i];
    case Rating::Control:
        return control[i];
    }
    return 1;
}

// The saved rating of `trainType` ("TRAIN_n_SPEED", "TRAIN_n_BRAKE", "TRAIN_n_CONTROL"). A value
// of another kind or outside kMinRating..kMaxRating is damaged: a warning names the key and the
// first-run rating is used (the saved value is left as it is; each damaged value is reported
// once). A rating never written, or of an unknown train type, reads the first-run rating.
int trainRating(int trainType, Rating rating);

} // namespace SavedNumbers
