#include "app/LevelStart.h"

#include <string>

#include "app/DriveCommand.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace lp::app {

void presetLevel(int level) {
    GameManager::levelNo = level;
}

int beginLevelDrive(int level, const std::filesystem::path& contentRoot) {
    selectLevelForDrive(level);
    const int savedLevel = PlayerPrefs::GetInt(Keys::SAVE_LAST_LVL_EXIT);
    if (PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP) != 0 && savedLevel != level) {
        log::info("WINDOW: taking up the drive of level " + std::to_string(savedLevel) +
                  " saved at a station");
        level = savedLevel;
        selectLevelForDrive(level);
    }
    std::string payError;
    if (!payForLevelDrive(contentRoot, level, payError))
        log::info("WINDOW: the drive starts without paying fuel: " + payError);
    return level;
}

} // namespace lp::app
