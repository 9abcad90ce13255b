#pragma once
// What the route file's readers share: how a kilometre post is written in a message, and the
// check that an object holds only known keys. Every reader (the route itself, its lower limits
// and hints, its signals and traffic) reports through its own `fail(path, what)`.
#include <functional>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace lp::content::detail {

// A kilometre post as the messages write it: at least one decimal ("4.0", "2.1", "10.25").
std::string kmText(double v);

using Fail = std::function<void(const std::string& path, const std::string& what)>;

// `j` must be an object whose keys are among `allowed`: reports "expected object, got ..." or
// each unknown key with the list of known ones. True when neither was found.
bool checkKeys(const nlohmann::json& j, const std::string& path, std::initializer_list<const char*> allowed,
               const Fail& fail);

} // namespace lp::content::detail
