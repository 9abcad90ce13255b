/*
 * Fades and blinks a widget by two independent paths. Update sets the alpha from the clock, while
 * the routine switches the raw image's enabled state and restarts itself, so both effects can run
 * on one image.
 */
#include "presentation/Image_Open_Close.h"

#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"

void Image_Open_Close::OnEnable() {
    if (!RAW_IMG_ON_OFF) return;
    // A blink cut short when the object was last hidden starts again from shown.
    if (auto* raw = gameObject().getComponent<lp::RawImage>()) raw->setEnabled(true);
    StartCoroutine("waitForBlink");
}

lp::Routine Image_Open_Close::waitForBlink() {
    co_await lp::WaitForSeconds(0.5);
    // The image is looked up again after each wait, so no pointer is held while the routine is
    // suspended.
    if (auto* raw = gameObject().getComponent<lp::RawImage>()) raw->setEnabled(false);
    co_await lp::WaitForSeconds(0.5);
    if (auto* raw = gameObject().getComponent<lp::RawImage>()) raw->setEnabled(true);
    StartCoroutine("waitForBlink");
}

void Image_Open_Close::Update() {
    // Rises and falls between 0 and 1: at 0.75 s the alpha is 0.75, at 1.25 s it is 0.75 again,
    // and at 2 s it is 0.
    const float p = lp::pingPong(static_cast<float>(lp::Time::time()), 1);
    if (RAW_IMG) {
        if (auto* raw = gameObject().getComponent<lp::RawImage>()) raw->color.a = p;
    } else if (TXT) {
        if (auto* label = gameObject().getComponent<lp::Label>()) label->color = {1, 1, 0, p};
    }
}

// ---- Scene binding ----

void Image_Open_Close::bind() {
    using I = Image_Open_Close;
    lp::Registry::add<I>("Image_Open_Close")
        .field("RAW_IMG", &I::RAW_IMG)
        .field("TXT", &I::TXT)
        .field("RAW_IMG_ON_OFF", &I::RAW_IMG_ON_OFF)
        .routine("waitForBlink", &I::waitForBlink);
}
