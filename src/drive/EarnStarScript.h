#pragma once
// EarnStarScript: the star display of a level list. Each time it is shown, every level's image
// shows the picture for the stars stored for that level.
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class Image;
}

class EarnStarScript : public lp::ComponentOf<EarnStarScript, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    std::vector<std::string> totalStar; // pictures for 0, 1, 2 and 3 stars (asset names)
    std::vector<lp::Image*> starLevel;  // one image per level, level 0 first

    void OnEnable() override; // starCalculate
    // Shows each level's stars; returns nothing, logs the sum ("Total Star :").
    void starCalculate();
    // Sum of the stored stars of the levels in starLevel (as last shown).
    int totalStars() const { return total_; }

  private:
    int total_ = 0;
};
