/*
 * Formats kilometre posts for messages and checks the keys of JSON objects, passing each problem
 * to the caller's fail function.
 */
#include "content/RouteJson.h"

#include <algorithm>
#include <cstdio>

#include "platform/Registry.h"

namespace lp::content::detail {

std::string kmText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    // Trailing zeros go until one decimal is left: 10.250 becomes "10.25", and 4.000 stops at
    // "4.0" because a point precedes the last zero.
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.')
        s.pop_back();
    return s;
}

bool checkKeys(const nlohmann::json& j, const std::string& path, std::initializer_list<const char*> allowed,
               const Fail& fail) {
    if (!j.is_object()) {
        fail(path, "expected object, got " + lp::detail::jsonKind(j));
        return false;
    }
    // Unknown keys do not end the loop, so one pass reports them all.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; })) {
            std::string list;
            for (const char* a : allowed)
                list += (list.empty() ? "" : ", ") + std::string(a);
            fail(path + "/" + it.key(), "unknown key (expected one of " + list + ")");
            ok = false;
        }
    return ok;
}

} // namespace lp::content::detail
