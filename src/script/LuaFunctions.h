#pragma once

#include <string>

#include "platform/lua/LuaFunction.h"

namespace host {

// Script functions by dotted global name, from the registered script host.
// It serves Util's calls by name, which live in a folder below this one.
class LuaFunctions {
public:
    // The function of the facade's LuaManager; empty when the manager is not
    // registered, or (with its log line) when it has no such function.
    static platform::lua::LuaFunction Find(const std::string& name);
};

}  // namespace host
