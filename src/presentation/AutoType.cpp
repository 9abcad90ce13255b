#include "presentation/AutoType.h"

#include "platform/Engine.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"

namespace {

// Length of the UTF-8 character that starts with byte `c` (a stray byte counts as one), so a
// letter of a station name in Devanagari is never cut in half.
size_t charLength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

} // namespace

void AutoType::OnEnable() {
    if (Wait_Obj) Wait_Obj->setActive(true);
    lp::Label* label = gameObject().getComponent<lp::Label>();
    message = label ? label->text : std::string();
    if (label) label->text.clear();
    StopCoroutine("TypeText");
    StartCoroutine(TypeText(), "TypeText");
}

lp::Routine AutoType::TypeText() {
    for (size_t i = 0; i < message.size();) {
        const size_t n = std::min(charLength(static_cast<unsigned char>(message[i])), message.size() - i);
        if (lp::Label* label = gameObject().getComponent<lp::Label>()) label->text += message.substr(i, n);
        i += n;
        co_await lp::NextFrame();
        co_await lp::WaitForSeconds(letterPause * lp::Time::deltaTime());
    }
    if (Wait_Obj) Wait_Obj->setActive(false);
}

// ---- Scene binding ----

void AutoType::bind() {
    lp::Registry::add<AutoType>("AutoType").field("Wait_Obj", &AutoType::Wait_Obj);
}
