#pragma once

#include <string_view>

namespace host::platform {

// text without leading and trailing white space.
inline std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace host::platform

namespace host::platform {

// Whether a relative name from outside input (a manifest line, an archive
// entry) stays inside the folder it is joined to: not empty, not absolute,
// and without a ".." part.
inline bool StaysInside(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    while (!name.empty()) {
        const auto slash = name.find('/');
        if (name.substr(0, slash) == "..") return false;
        if (slash == std::string_view::npos) break;
        name.remove_prefix(slash + 1);
    }
    return true;
}

}  // namespace host::platform
