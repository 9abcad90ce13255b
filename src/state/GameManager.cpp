/*
 * Builds the store links, wraps saved settings and level progress, and exposes the static drive
 * fields for tracing and reset. Saved values go to PlayerPrefs on each call with no copy kept in
 * the class, while the drive fields live in memory only. registerWatches() and resetAll() name the
 * fields one by one, so a new field has to be added to both to be traced and reset.
 */
#include "state/GameManager.h"

#include "platform/PlayerPrefs.h"
#include "platform/Watch.h"
#include "state/Keys.h"

namespace {

// Characters that may stand in a query value as they are; the rest are percent-encoded.
bool isUnreserved(unsigned char c) {
    // The set RFC 3986 calls unreserved. Explicit ranges keep the test independent of the locale.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string encodeQueryValue(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned bytes, because a plain char may be negative and would then index kHex out
    // of its range.
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then low: a space, 0x20, becomes %20. Text beyond ASCII is encoded
            // byte by byte, so a UTF-8 é becomes %C3%A9.
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

} // namespace

std::string GameManager::productPageURL(const std::string& packageId, const std::string& host) {
    // Only the id is encoded. The host goes in as it stands, so it must be a bare host name
    // without scheme or slash.
    return "https://" + host + "/store/apps/details?id=" + encodeQueryValue(packageId);
}

std::string GameManager::developerPageURL(const std::string& company, const std::string& host) {
    // Encoding keeps a name such as "A & B" whole, as A%20%26%20B; a raw & would end the
    // parameter.
    return "https://" + host + "/store/apps/developer?id=" + encodeQueryValue(company);
}

void GameManager::initialise(const std::string& packageId, const std::string& host) {
    storeHost = host;
    gameURL = productPageURL(packageId, host);
}

void GameManager::setFirstTimeRun() {
    // Writes only while the key reads 0, so another mark already stored is kept.
    if (lp::PlayerPrefs::GetInt(Keys::FirstTimeRun) == 0) lp::PlayerPrefs::SetInt(Keys::FirstTimeRun, 1);
}

bool GameManager::isFirstTimeRun() {
    return lp::PlayerPrefs::GetInt(Keys::FirstTimeRun) == 0;
}

void GameManager::setLevelUnlocked(int val) {
    // Overwrites without comparing: a lower value takes progress back, so callers that only want
    // to raise it must check first.
    lp::PlayerPrefs::SetInt(Keys::UnlockedLevel, val);
}

int GameManager::getLevelUnlocked() {
    return lp::PlayerPrefs::GetInt(Keys::UnlockedLevel);
}

void GameManager::setStarCalculate(int lvlNo, int star) {
    // Also replaces whatever was stored, even a better result.
    lp::PlayerPrefs::SetInt(Keys::levelStars(lvlNo), star);
}

int GameManager::getStarCalculate(int lvlNo) {
    return lp::PlayerPrefs::GetInt(Keys::levelStars(lvlNo));
}

bool GameManager::isMusicOnOff() {
    // A key that was never written reads 0, so music starts on; any other value counts as off.
    return lp::PlayerPrefs::GetInt(Keys::MusicOnOff) == 0;
}

void GameManager::setMusicOnOff(int val) {
    lp::PlayerPrefs::SetInt(Keys::MusicOnOff, val);
}

bool GameManager::isSoundOnOff() {
    return lp::PlayerPrefs::GetInt(Keys::SoundOnOff) == 0;
}

void GameManager::setSoundOnOff(int val) {
    lp::PlayerPrefs::SetInt(Keys::SoundOnOff, val);
}

void GameManager::registerWatches() {
    using lp::Watch;
// Takes the watch name from the field itself, so the two cannot drift apart: LP_WATCH(addInt,
// speed) becomes Watch::addInt("GameManager.speed", &speed). The address stays valid because the
// fields are static.
#define LP_WATCH(KIND, FIELD) Watch::KIND("GameManager." #FIELD, &FIELD)
    LP_WATCH(addBool, isGameOver);
    LP_WATCH(addBool, isGamePause);
    LP_WATCH(addBool, isTrainStop);
    LP_WATCH(addBool, isGameCompleted);
    LP_WATCH(addBool, isFirstRightTurn);
    LP_WATCH(addBool, isSecondRightTurn);
    LP_WATCH(addBool, isThridRightTurn);
    LP_WATCH(addBool, isFourthRightTurn);
    LP_WATCH(addBool, isFirstLeftTurn);
    LP_WATCH(addBool, isSecondLeftTurn);
    LP_WATCH(addBool, isThirdLeftTurn);
    LP_WATCH(addBool, isFourthLeftTurn);
    LP_WATCH(addInt, speed);
    LP_WATCH(addInt, levelNo);
    LP_WATCH(addInt, speedLimit);
    LP_WATCH(addInt, speedLimit_Min);
    LP_WATCH(addInt, totalStartion);
    LP_WATCH(addInt, totalSignal);
    LP_WATCH(addInt, accuracy);
    LP_WATCH(addInt, Lvl_XP);
    LP_WATCH(addInt, totalHorn_Wiper);
    LP_WATCH(addInt, Lvl_Acc_Earn);
    LP_WATCH(addInt, Lvl_Horn_Earn);
    LP_WATCH(addInt, Lvl_Total_Earning);
    LP_WATCH(addInt, Lvl_Wiper_Earn);
    LP_WATCH(addInt, NXT_speedLimit);
    LP_WATCH(addInt, NXT_speedLimit_Min);
    LP_WATCH(addInt, NXT_speed_AT_KM);
    LP_WATCH(addString, newStationName);
    LP_WATCH(addString, fromStationName);
    LP_WATCH(addString, toStationName);
    LP_WATCH(addString, failReason);
    LP_WATCH(addString, msgDisplay);
    LP_WATCH(addString, totalTimeDisplay);
    LP_WATCH(addString, gameURL);
#undef LP_WATCH
}

void GameManager::resetAll() {
    isGameOver = isGamePause = isTrainStop = isGameCompleted = false;
    isFirstRightTurn = isSecondRightTurn = isThridRightTurn = isFourthRightTurn = false;
    isFirstLeftTurn = isSecondLeftTurn = isThirdLeftTurn = isFourthLeftTurn = false;
    speed = levelNo = speedLimit_Min = 0;
    // Three fields start at 50 rather than 0. The values here repeat the initialisers in the
    // header and have to change together with them.
    speedLimit = 50;
    totalStartion = 50;
    totalSignal = accuracy = Lvl_XP = totalHorn_Wiper = 0;
    Lvl_Acc_Earn = Lvl_Horn_Earn = Lvl_Total_Earning = Lvl_Wiper_Earn = 0;
    NXT_speedLimit = 50;
    NXT_speedLimit_Min = NXT_speed_AT_KM = 0;
    newStationName.clear();
    fromStationName.clear();
    toStationName.clear();
    failReason.clear();
    msgDisplay.clear();
    totalTimeDisplay.clear();
    storeHost = kStoreHost;
    gameURL = productPageURL(kDefaultPackageId, kStoreHost);
}
