/*
 * Reads the stars stored for each level and puts the matching picture on that level's image,
 * repeating the whole pass whenever the display is enabled.
 */
#include "drive/EarnStarScript.h"

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"

void EarnStarScript::OnEnable() {
    starCalculate();
}

void EarnStarScript::starCalculate() {
    int sum = 0;
    for (size_t i = 0; i < starLevel.size(); ++i) {
        const int stars = GameManager::getStarCalculate(static_cast<int>(i));
        // A missing image or a count without a picture leaves the sprite as it was, yet the count
        // still enters the sum.
        if (starLevel[i] && stars >= 0 && static_cast<size_t>(stars) < totalStar.size())
            starLevel[i]->sprite = totalStar[static_cast<size_t>(stars)];
        sum += stars;
    }
    total_ = sum;
    lp::log::info("Total Star :" + std::to_string(sum));
}

// ---- Scene binding ----

void EarnStarScript::bind() {
    lp::Registry::add<EarnStarScript>("EarnStarScript")
        .field("totalStar", &EarnStarScript::totalStar)
        .field("starLevel", &EarnStarScript::starLevel)
        .method("starCalculate", &EarnStarScript::starCalculate);
}
