#pragma once
// The coin pop-up of a bonus ("COIN  +200" by the horn or the wiper button): it shows with its
// animation when a bonus is claimed and leaves again after its moment, and it never stays up
// once the drive has ended. The horn and wiper bonus scripts share these steps.
#include "platform/Media.h"

namespace CoinPopup {

// How long a pop-up stays up, in scaled seconds (its animation runs about a second).
inline constexpr double kShowSeconds = 1.5;

// Shows the pop-up with `text` on its Label and plays its default clip. Null: nothing.
void show(lp::Animation* popup, const char* text);
// Takes the pop-up away: its text is cleared and its object switched off, unless the object is
// `owner` itself (a pop-up drawn on the bonus button's own object only loses its text).
void hide(lp::Animation* popup, const lp::GameObject& owner);

// True once the drive has ended (crashed, failed or completed): bonuses are neither claimed
// nor paid any more, and pop-ups stay away.
bool driveOver();

} // namespace CoinPopup
