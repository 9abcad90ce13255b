/*
 * Closes a dialog in two steps: Close starts the card's clip, and the hideLater routine switches
 * the object off afterwards.
 */
#include "menus/Dialog_Close.h"

#include "platform/Media.h"
#include "platform/Object.h"
#include "platform/Registry.h"

void Dialog_Close::Close() {
    // A second press during the wait neither restarts the clip nor begins another wait.
    if (isRoutineRunning("hideLater")) return;
    if (!Card_Ani || !Card_Ani->play("ScaleOut_Ani") || Hide_After <= 0) {
        gameObject().setActive(false);
        return;
    }
    StartCoroutine(hideLater(), "hideLater");
}

lp::Routine Dialog_Close::hideLater() {
    // Real time: a dialog closes even while the game stands still.
    co_await lp::WaitForSecondsRealtime(Hide_After);
    gameObject().setActive(false);
}

// ---- Scene binding ----

void Dialog_Close::bind() {
    lp::Registry::add<Dialog_Close>("Dialog_Close")
        .field("Card_Ani", &Dialog_Close::Card_Ani)
        .field("Hide_After", &Dialog_Close::Hide_After)
        .method("Close", &Dialog_Close::Close);
}
