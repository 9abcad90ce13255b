#pragma once
// Names in content (mesh shapes, clip names, object names) are matched without regard to case.
#include <cctype>
#include <string>

namespace lp::window {

inline std::string lowerCase(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace lp::window
