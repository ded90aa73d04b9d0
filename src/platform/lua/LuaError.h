#pragma once

#include <stdexcept>

namespace host::platform::lua {

// A script error, raised in C++ where a script call failed; the text holds
// the script's message and its traceback.
class LuaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host::platform::lua
