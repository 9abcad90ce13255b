/*
 * Hands the whole object, not just this component, to the engine's timed destroy on Start.
 */
#include "presentation/destroy_delay.h"

#include "platform/Engine.h"
#include "platform/Registry.h"

void destroy_delay::Start() {
    gameObject().engine().destroy(&gameObject(), 3);
}

// ---- Scene binding ----

void destroy_delay::bind() {
    lp::Registry::add<destroy_delay>("destroy_delay");
}
