#pragma once
// What the label scripts that choose their text by the name of their own scene object share:
// a table from object name to the text now, and putting that text on the object's label.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lp {
class GameObject;
}

namespace LabelTexts {

// The text now, or nothing to leave the label as it is.
using TextSource = std::function<std::optional<std::string>()>;
using Table = std::unordered_map<std::string_view, TextSource>;

// The text of the entry named `objectName` now; nothing when the name is not in the table or
// the entry leaves the text as it is.
std::optional<std::string> textFor(const Table& table, const std::string& objectName);

// Sets the text of the Label on `object` from the entry of the object's name; a missing Label
// or entry leaves everything as it is.
void show(lp::GameObject& object, const Table& table);

} // namespace LabelTexts
