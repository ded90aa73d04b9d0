#pragma once

#include <map>
#include <string>
#include <string_view>

namespace host {

// The key/value table of the config file "config.txt", replaced wholesale by
// every Set.
class Config {
public:
    static inline std::map<std::string, std::string, std::less<>> dict;

    // One entry per line: spaces are removed, the line is trimmed, and a line
    // with a "#" gives key "#" value ["#" ignored]. Lines without "#" are
    // skipped. A repeated key keeps the later value and logs a warning.
    static void Set(std::string_view data);

    static std::string Get(std::string_view key);  // empty when absent
    static std::string Get(std::string_view key, std::string_view def);
};

}  // namespace host
