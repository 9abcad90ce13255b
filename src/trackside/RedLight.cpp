#include "trackside/RedLight.h"

#include <memory>

#include "platform/Media.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace {
// True while `light` is still one of the components of `obj` (a component can be removed
// during the half second the glow is lit).
bool stillOn(const lp::GameObject& obj, const lp::Light* light) {
    for (const auto& c : obj.components())
        if (c.get() == light) return true;
    return false;
}
} // namespace

void RedLight::Awake() {
    StartCoroutine("waitForsignalBlink");
}

lp::Routine RedLight::waitForsignalBlink() {
    co_await lp::WaitForSeconds(0.5);
    lp::Light* halo = gameObject().getComponent<lp::Light>();
    if (halo) halo->on = true;
    co_await lp::WaitForSeconds(0.5);
    if (halo && stillOn(gameObject(), halo)) halo->on = false;
    StartCoroutine("waitForsignalBlink");
}

// ---- Scene binding ----

void RedLight::bind() {
    lp::Registry::add<RedLight>("RedLight").routine("waitForsignalBlink", &RedLight::waitForsignalBlink);
}
