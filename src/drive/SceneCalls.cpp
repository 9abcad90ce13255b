/*
 * Looks up a script by object name or type name while the program runs and passes a registered
 * method call on to it. Both searches end in callOn, which checks for the method before calling
 * it.
 */
#include "drive/SceneCalls.h"

#include "platform/Engine.h"
#include "platform/Registry.h"

namespace SceneCalls {

namespace {

bool callOn(lp::Component* c, const std::string& method, const lp::Arg& arg) {
    auto* b = dynamic_cast<lp::Behaviour*>(c);
    if (!b || !b->type() || !b->type()->findMethod(method)) return false;
    return b->callMethod(method, arg);
}

} // namespace

bool callOnObject(const std::string& objectName, const std::string& method, const lp::Arg& arg) {
    if (!lp::Engine::current()) return false;
    lp::GameObject* obj = lp::findObject(objectName);
    if (!obj) return false;
    // A behaviour whose call returns false does not end the search; the next component is tried.
    for (const auto& c : obj->components())
        if (callOn(c.get(), method, arg)) return true;
    return false;
}

bool callOnType(const std::string& typeName, const std::string& method, const lp::Arg& arg) {
    lp::Engine* e = lp::Engine::current();
    if (!e) return false;
    lp::Component* target = nullptr;
    // The walk only records the target, and the call waits until it is over, so the called method
    // cannot disturb the iteration.
    e->forEachObject([&](lp::GameObject& o) {
        if (target || !o.activeInHierarchy()) return;
        lp::Component* c = o.getComponentByType(typeName);
        auto* b = dynamic_cast<lp::Behaviour*>(c);
        if (b && b->enabled() && b->type() && b->type()->findMethod(method)) target = c;
    });
    return target && callOn(target, method, arg);
}

} // namespace SceneCalls
