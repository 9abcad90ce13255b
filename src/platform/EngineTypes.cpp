// Registers every component type the engine itself supplies, so scene files can name them.
// Each engine module adds its own registration function here.
#include "platform/Registry.h"
#include "platform/Triggers.h"

namespace lp {

void registerServiceTypes(); // widgets, sound, animation, drawing (ServiceTypes.cpp)

static void registerTriggerTypes() {
    Registry::add<Collider>("Collider")
        .field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center);
    Registry::add<BoxCollider>("BoxCollider").base<Collider>().field("size", &BoxCollider::size);
    Registry::add<SphereCollider>("SphereCollider").base<Collider>().field("radius", &SphereCollider::radius);
    Registry::add<Rigidbody>("Rigidbody")
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity);
}

void registerEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerTriggerTypes();
    registerServiceTypes();
}

} // namespace lp
