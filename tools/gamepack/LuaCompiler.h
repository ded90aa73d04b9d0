#pragma once

#include <string>
#include <string_view>

struct lua_State;

namespace host::gamepack {

// Compiles Lua source into LuaJIT bytecode for this machine's LuaJIT, with
// the debug information kept so that error messages and tracebacks name the
// script's file and line, in a form that depends on the source only.
class LuaCompiler {
public:
    LuaCompiler();
    ~LuaCompiler();
    LuaCompiler(const LuaCompiler&) = delete;
    LuaCompiler& operator=(const LuaCompiler&) = delete;

    // name is the script's path, which becomes its chunk name ("@" + name).
    // A syntax error throws std::runtime_error with LuaJIT's message, which
    // starts with the name and the line; so does bytecode given as source.
    std::string Compile(std::string_view source, const std::string& name);

private:
    lua_State* mState;
};

}  // namespace host::gamepack
