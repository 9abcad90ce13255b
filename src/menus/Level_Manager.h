#pragma once
// Level_Manager: the level map of the home scene, a sliding strip of ten route cards (levels 0
// to 9). Each card shows the stars earned on its level, a lock while the level is not open and
// the stars the card asks for; a label shows the star total out of 30. Card i is open while
// i <= "UnlockedLevel". Unlock_Animation slides the strip so that the selected level's card is
// the second from the left edge; the slide closes 10 % of the remaining way every frame.
//
// The strip (`Level_Panel`) is placed by the offsets of its left and right edges from its
// anchors: the left edge is the RectTransform's position (anchor and pivot on the left), the
// right edge is kept `kStripTravel` beyond the left one.
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class Button;
class GameObject;
class Image;
class Label;
class RectTransform;
} // namespace lp

class Level_Manager : public lp::ComponentOf<Level_Manager, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // ---- Set in the scene ----
    lp::RectTransform* Level_Panel = nullptr;     // the card strip
    float lft_riht = 0;                           // target left offset of the current slide
    bool isnextpress = false;                     // a slide is in progress
    std::vector<std::string> totalStar_Img;       // star pictures for 0..3 stars (asset names)
    std::vector<lp::Image*> starLevel;            // each card's star picture
    std::vector<lp::GameObject*> SelectedLvl_Obj; // each card's highlight frame
    std::vector<lp::GameObject*> Lock_Obj;        // each card's lock
    std::vector<lp::GameObject*> Star_Obj;        // each card's star row
    std::vector<lp::Button*> LVL_BTN;             // the card buttons
    lp::Label* Total_Star_TXT = nullptr;          // "12/30"
    std::vector<lp::Label*> NeedStar_TXT;         // the stars each card asks for
    int Achive_Star = 0;                          // stars over all cards

    void Start() override;
    void Update() override;

    // Refreshes the cards' star pictures, locks and thresholds.
    void starCalculate();
    // Slides the strip to the card of GameManager.levelNo.
    void Unlock_Animation();

    // The strip's travel from its first card to its last, in interface units.
    static constexpr float kStripTravel = 5482;
    // Cards of the map and the stars each asks for.
    static constexpr int kCards = 10;
    static int needStars(int card);
    // The slide target of a level's card (the left offset; the right one is target + travel).
    static float slideTarget(int level);
    // One frame of a slide towards `target`: arrival is tested before the step (within 10
    // units), then `offset` moves 10 % of the way. Returns true when it has arrived.
    static bool slideStep(float& offset, float& vertical, float target);

    // The strip's edge offsets as set now.
    float leftOffset() const;
    float rightOffset() const { return right_; }

  private:
    void setOffsets(float left, float right, float vertical);
    float right_ = kStripTravel;
    float width_ = -1; // the strip's width in the scene, taken on the first placement
};
