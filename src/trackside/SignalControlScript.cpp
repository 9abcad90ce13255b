#include "trackside/SignalControlScript.h"

#include "platform/Object.h"

void SignalControlScript::Awake() {
    StartCoroutine("waitForsignalBlink");
}

lp::Routine SignalControlScript::waitForsignalBlink() {
    co_await lp::WaitForSeconds(0.5);
    if (signalObject) signalObject->setActive(true);
    co_await lp::WaitForSeconds(0.5);
    if (signalObject) signalObject->setActive(false);
    StartCoroutine("waitForsignalBlink");
}
