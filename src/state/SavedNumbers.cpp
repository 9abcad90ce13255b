/*
 * Changes and reads saved integers through the preference store. addInt() is a read, a clamped
 * addition and a write back; trainRating() only reads, checking the stored entry's kind and range
 * before a drive may use it, and otherwise answers with firstRunRating().
 */
#include "state/SavedNumbers.h"

#include <set>
#include <variant>

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/PrefStore.h"
#include "state/Keys.h"

namespace SavedNumbers {

int addInt(const std::string& key, int amount) {
    const int v = add(lp::PlayerPrefs::GetInt(key), amount);
    lp::PlayerPrefs::SetInt(key, v);
    return v;
}

int trainRating(int trainType, Rating rating) {
    // Worked out before the type check because unknown types need it too: type 7 with
    // Rating::Brake gets type 1's value, 5.
    const int fallback = firstRunRating(trainType, rating);
    if (trainType < Keys::kFirstTrain || trainType > Keys::kLastTrain) return fallback;
    const std::string key = rating == Rating::Speed   ? Keys::trainSpeed(trainType)
                            : rating == Rating::Brake ? Keys::trainBrake(trainType)
                                                      : Keys::trainControl(trainType);
    // The raw entry still carries its kind, so a float 8.0 is told apart from an int 8. Null means
    // never written, which is no damage and gives no warning.
    const lp::PrefValue* saved = lp::PlayerPrefs::store().find(key);
    if (!saved) return fallback;
    const std::string expected =
        "expected a whole number from " + std::to_string(kMinRating) + " to " + std::to_string(kMaxRating);
    std::string got;
    if (const auto* v = std::get_if<std::int32_t>(saved)) {
        if (*v >= kMinRating && *v <= kMaxRating) return *v;
        got = std::to_string(*v);
    } else {
        got = std::holds_alternative<float>(*saved) ? "a real number" : "a string";
    }
    // Read every frame by the drive: each damaged value is reported once.
    static std::set<std::string> reported;
    // The value is part of the entry, so a key that goes from 0 to 1001 warns twice.
    if (!reported.insert(key + "=" + got).second) return fallback;
    lp::log::warn("saved \"" + key + "\" is damaged (" + got + ", " + expected +
                  "): the train uses its first-run rating " + std::to_string(fallback));
    return fallback;
}

} // namespace SavedNumbers
