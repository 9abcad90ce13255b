/*
 * Prepares a directly opened level: the number is set before the session exists, then the drive is
 * prepared, which may choose another level.
 */
#include "app/LevelStart.h"

#include <string>

#include "app/DriveCommand.h"
#include "platform/Log.h"
#include "state/GameManager.h"

namespace lp::app {

void presetLevel(int level) {
    GameManager::levelNo = level;
}

int beginLevelDrive(int level, const std::filesystem::path& contentRoot) {
    DrivePrepOptions options;
    options.takeUpSavedDrive = true;
    const DrivePrep prep = prepareDrive(contentRoot, level, options);
    if (prep.level != level)
        log::info("WINDOW: taking up the drive of level " + std::to_string(prep.level) +
                  " saved at a station");
    // A failed start is only logged; the level is still returned and can be loaded.
    if (!prep.started) log::warn("WINDOW: the drive starts without paying fuel: " + prep.error);
    return prep.level;
}

} // namespace lp::app
