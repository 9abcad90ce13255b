#pragma once
// The built-in player of the home scene's menus: it goes from the train shop to the route map,
// picks a route, gets the train ready (the band's train bought, repaired, washed, coaches added
// when they pay, a loan only when nothing else serves), pays the entry fee and presses play, as a
// finger does. It reads the menus from the game's view (lp::game::readView().home: the saved
// figures and the buttons a tap can reach) and presses buttons by object name through lp::Input,
// one press at a time with a pause between presses for the panels' animations.
//
//   lp::game::MenuPilot menus(input);
//   menus.setTarget(level);              // the route to drive next
//   each frame: menus.beforeFrame(lp::game::readView());
//   if (menus.stuck()) ... menus.why();
//
// Nothing depends on a clock or on chance: the same profile is played the same way every time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lp {
class Input;
} // namespace lp

namespace lp::game {

struct View;

// Prices of the menus that are fixed in the game (the scene sets the others).
inline constexpr int kEntryFee = 100;     // a level's entry fee, paid once
inline constexpr int kBankLimit = 100000; // most a player may owe the bank
int trainPrice(int trainType);            // the inventory's price of a train type (0: type 1)

class MenuPilot {
  public:
    // Presses a button by object name; false when it is not there. Default: Input::click.
    using Tap = std::function<bool(const std::string& name)>;
    explicit MenuPilot(Input& input, Tap tap = {});

    // The route to get ready and drive next (a new one clears the stuck state).
    void setTarget(int level);
    // The home screens came up again: the route is picked again on its card.
    void newVisit();
    // The coaches the target's train should have before it leaves (the campaign works out when
    // one more pays); coaches are bought up to this count and the coach limit.
    void setCoachesWanted(int coaches) { coachesWanted_ = coaches; }

    // Looks at the menus and presses at most one button. Call once before every step.
    void beforeFrame(const View& v);

    // The button pressed last and what it was for ("wash", "repair", "coach", "train",
    // "entry fee", "fuel", "loan", "select", "open"...).
    const std::string& lastButton() const { return lastButton_; }
    const std::string& lastPurpose() const { return lastPurpose_; }
    // True once no button leads on; why() says what is missing.
    bool stuck() const { return !why_.empty(); }
    const std::string& why() const { return why_; }
    // Frames since the menus last changed what a tap can reach or the pilot last pressed.
    int64_t idleFrames() const { return idle_; }

  private:
    struct Want {
        std::string button; // a button name, or its beginning ("BT_BUY_Wash")
        std::string purpose;
    };
    // The buttons that lead on, first the one wanted most; sets noWay_ when nothing can.
    std::vector<Want> wants(const View& v);
    const std::string* find(const View& v, const std::string& button) const;
    bool press(const std::string& name, const std::string& purpose);

    Input* input_;
    Tap tap_;
    int target_ = -1;
    int coachesWanted_ = 0;
    int samePresses_ = 0;
    bool picked_ = false;    // the target's card has been pressed in this visit
    int coachPanel_ = 0;     // the train type chosen on the coach panel in this visit (0: none)
    int backs_ = 0;          // times back from the route map to the shop for the target's card
    bool allRoutes_ = false; // the route list has been asked for every train type's routes // presses of
                             // lastButton_ in a row with nothing changing in reach
    int pause_ = 0;          // frames to wait before the next press
    int64_t idle_ = 0;       // frames with nothing to press
    std::string lastButton_, lastPurpose_, why_, noWay_;
    std::vector<std::string> lastButtons_;
};

} // namespace lp::game
