#pragma once

#include "platform/lua/LuaState.h"

namespace host {

// The state of the registered script host, for Util's calls by name, which
// live in a folder below this one. Util::ClearMemory is defined with it.
class LuaFunctions {
public:
    // The facade's LuaManager's state; none when the manager is not
    // registered or has no state.
    static platform::lua::LuaState* State();
};

}  // namespace host
