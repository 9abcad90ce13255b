/*
 * Finds the text source for an object's name and, if it yields a text, puts that on the object's
 * label.
 */
#include "menus/LabelTexts.h"

#include "platform/Object.h"
#include "platform/Widgets.h"

namespace LabelTexts {

std::optional<std::string> textFor(const Table& table, const std::string& objectName) {
    auto it = table.find(objectName);
    if (it == table.end()) return std::nullopt;
    // The source runs at each look-up, so the text reflects the current state.
    return it->second();
}

void show(lp::GameObject& object, const Table& table) {
    auto* label = object.getComponent<lp::Label>();
    if (!label) return;
    if (auto text = textFor(table, object.name())) label->text = std::move(*text);
}

} // namespace LabelTexts
