/*
 * Keeps the route cards and the sliding strip in step with the saved progress. starCalculate runs
 * at Start and repaints stars, locks and thresholds, saving the star total that Update shows in
 * its label. Unlock_Animation only sets up a slide; Update carries it out frame by frame through
 * slideStep and setOffsets, and also moves the highlight to GameManager::levelNo.
 */
#include "menus/Level_Manager.h"

#include <array>
#include <string>

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

void show(lp::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

} // namespace

int Level_Manager::needStars(int card) {
    // A card outside 0 to 9 asks for no stars.
    static constexpr std::array<int, kCards> need = {0, 2, 4, 7, 8, 10, 13, 17, 21, 25};
    return card >= 0 && card < kCards ? need[static_cast<size_t>(card)] : 0;
}

// Level 1 gives -333, level 2 gives -1033 and level 8 gives -5233. Level 9 stops at the end of the
// strip, -5482, where another step of 700 would give -5933; level 0 and unknown levels give 0.
float Level_Manager::slideTarget(int level) {
    if (level >= 1 && level <= 8) return -(333.0f + 700.0f * static_cast<float>(level - 1));
    if (level == 9) return -kStripTravel;
    return 0;
}

// The step is a share of the remaining way per call, not per second: from 0 towards -333 the first
// call moves to -33.3. Once arrival is reported, the offset is at most 9 units from the target, as
// the last step is taken too. The vertical offset eases to 0 alongside.
bool Level_Manager::slideStep(float& offset, float& vertical, float target) {
    const bool arrived = offset - 10 <= target && target <= offset + 10;
    offset += (target - offset) * 0.1f;
    vertical += (0 - vertical) * 0.1f;
    return arrived;
}

float Level_Manager::leftOffset() const {
    return Level_Panel ? Level_Panel->position.x : 0;
}

void Level_Manager::setOffsets(float left, float right, float vertical) {
    right_ = right;
    if (!Level_Panel) return;
    // A negative width_ means not taken yet. It is the part of the size beyond the distance
    // between the two offsets, so it must be read before the lines below change position and size.
    if (width_ < 0) width_ = Level_Panel->size.x - (right_ - Level_Panel->position.x);
    Level_Panel->position = {left, vertical};
    Level_Panel->size.x = width_ + (right - left);
}

void Level_Manager::Start() {
    starCalculate();
}

void Level_Manager::starCalculate() {
    // Star pictures, from the stars stored for each card's level.
    int sum = 0;
    for (size_t i = 0; i < starLevel.size(); ++i) {
        const int stars = GameManager::getStarCalculate(static_cast<int>(i));
        // A star count without a picture leaves the card's picture alone but still goes into the
        // sum.
        if (starLevel[i] && stars >= 0 && static_cast<size_t>(stars) < totalStar_Img.size())
            starLevel[i]->sprite = totalStar_Img[static_cast<size_t>(stars)];
        sum += stars;
    }
    // Locks: always the ten cards, "UnlockedLevel" read afresh for each.
    for (int i = 0; i < kCards; ++i) {
        // With "UnlockedLevel" at 2, cards 0, 1 and 2 are open and the rest are locked.
        const bool open = i <= PlayerPrefs::GetInt(Keys::UnlockedLevel);
        const auto at = static_cast<size_t>(i);
        if (at < Lock_Obj.size()) show(Lock_Obj[at], !open);
        if (at < Star_Obj.size()) show(Star_Obj[at], open);
        if (at < LVL_BTN.size() && LVL_BTN[at]) LVL_BTN[at]->interactable = open;
    }
    Achive_Star = sum;
    PlayerPrefs::SetInt(Keys::ALL_LVL_STAR, sum);
    lp::log::info("Total Star :" + std::to_string(sum));
    // The thresholds are saved before the labels are filled, since the labels read them back from
    // the saved values.
    for (int i = 0; i < kCards; ++i)
        PlayerPrefs::SetInt(Keys::lvlNeedStar(i), needStars(i));
    for (size_t i = 0; i < NeedStar_TXT.size(); ++i)
        if (NeedStar_TXT[i])
            NeedStar_TXT[i]->text =
                std::to_string(PlayerPrefs::GetInt(Keys::lvlNeedStar(static_cast<int>(i))));
}

// The right edge takes its final offset at once, while the left edge stays put and is eased to
// lft_riht by the following Update calls.
void Level_Manager::Unlock_Animation() {
    const float target = slideTarget(GameManager::levelNo);
    lft_riht = target;
    setOffsets(leftOffset(), target + kStripTravel, Level_Panel ? Level_Panel->position.y : 0);
    isnextpress = true;
}

void Level_Manager::Update() {
    if (isnextpress && Level_Panel) {
        float x = Level_Panel->position.x;
        float y = Level_Panel->position.y;
        // Arrival is tested before the step; the step is taken either way.
        if (slideStep(x, y, lft_riht)) {
            isnextpress = false;
            right_ = lft_riht + kStripTravel;
        }
        setOffsets(x, right_, y);
    }
    const int level = GameManager::levelNo;
    if (level >= 0 && static_cast<size_t>(level) < SelectedLvl_Obj.size()) {
        lp::GameObject* selected = SelectedLvl_Obj[static_cast<size_t>(level)];
        // The highlights are switched only when the selected one is off, so nothing is toggled on
        // frames where the level has not changed.
        if (selected && !selected->activeSelf()) {
            for (lp::GameObject* o : SelectedLvl_Obj)
                show(o, false);
            show(selected, true);
        }
    }
    if (Total_Star_TXT)
        Total_Star_TXT->text = std::to_string(PlayerPrefs::GetInt(Keys::ALL_LVL_STAR)) + "/30";
}

// ---- Scene binding ----

void Level_Manager::bind() {
    lp::Registry::add<Level_Manager>("Level_Manager")
        .field("Level_Panel", &Level_Manager::Level_Panel)
        .field("lft_riht", &Level_Manager::lft_riht)
        .field("isnextpress", &Level_Manager::isnextpress)
        .field("totalStar_Img", &Level_Manager::totalStar_Img)
        .field("starLevel", &Level_Manager::starLevel)
        .field("SelectedLvl_Obj", &Level_Manager::SelectedLvl_Obj)
        .field("Lock_Obj", &Level_Manager::Lock_Obj)
        .field("Star_Obj", &Level_Manager::Star_Obj)
        .field("LVL_BTN", &Level_Manager::LVL_BTN)
        .field("Total_Star_TXT", &Level_Manager::Total_Star_TXT)
        .field("NeedStar_TXT", &Level_Manager::NeedStar_TXT)
        .method("starCalculate", &Level_Manager::starCalculate)
        .method("Unlock_Animation", &Level_Manager::Unlock_Animation);
}
