/*
 * Blinks a lamp through a routine that Awake starts and that starts itself again after each on and
 * off step.
 */
#include "trackside/SignalControlScript.h"

#include "platform/Object.h"
#include "platform/Registry.h"

void SignalControlScript::Awake() {
    StartCoroutine("waitForsignalBlink");
}

lp::Routine SignalControlScript::waitForsignalBlink() {
    co_await lp::WaitForSeconds(0.5);
    if (signalObject) signalObject->setActive(true);
    co_await lp::WaitForSeconds(0.5);
    // The field is read afresh after the wait, so a lamp replaced or cleared meanwhile is
    // respected.
    if (signalObject) signalObject->setActive(false);
    StartCoroutine("waitForsignalBlink");
}

// ---- Scene binding ----

void SignalControlScript::bind() {
    lp::Registry::add<SignalControlScript>("SignalControlScript")
        .field("signalObject", &SignalControlScript::signalObject)
        .routine("waitForsignalBlink", &SignalControlScript::waitForsignalBlink);
}
