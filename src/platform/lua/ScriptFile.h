#pragma once

#include <optional>
#include <string>

namespace host::platform::lua {

// A script file as a file loader gives it: its bytes, or, when it has none,
// what it looked for in its own terms (a bundle and an asset, say), which a
// require that finds nothing reports.
struct ScriptFile {
    std::optional<std::string> bytes;
    std::string tried;
};

}  // namespace host::platform::lua
