#include "LuaCompiler.h"

#include "Bytecode.h"

#include <lua.hpp>

#include <new>
#include <stdexcept>

namespace host::gamepack {
namespace {

int Append(lua_State*, const void* bytes, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
    return 0;
}

}  // namespace

LuaCompiler::LuaCompiler() : mState(luaL_newstate()) {
    if (!mState) throw std::bad_alloc();
}

LuaCompiler::~LuaCompiler() { lua_close(mState); }

std::string LuaCompiler::Compile(std::string_view source, const std::string& name) {
    // Bytecode would load too, but only a 64-bit VM could run it.
    if (source.starts_with(LUA_SIGNATURE[0])) throw std::runtime_error(name + " is compiled already, not Lua source");
    const std::string chunkName = "@" + name;
    if (luaL_loadbuffer(mState, source.data(), source.size(), chunkName.c_str()) != 0) {
        std::string message = lua_tostring(mState, -1);
        lua_pop(mState, 1);
        throw std::runtime_error(message);
    }
    std::string dump;
    const int status = lua_dump(mState, Append, &dump);
    lua_pop(mState, 1);
    if (status != 0) throw std::runtime_error(name + ": cannot write its bytecode");
    std::string bytecode = Bytecode::Canonical(dump);
    // The rewrite must give bytecode that LuaJIT still takes.
    if (luaL_loadbuffer(mState, bytecode.data(), bytecode.size(), chunkName.c_str()) != 0) {
        const std::string message = lua_tostring(mState, -1);
        lua_pop(mState, 1);
        throw std::logic_error(name + ": the canonical bytecode does not load: " + message);
    }
    lua_pop(mState, 1);
    return bytecode;
}

}  // namespace host::gamepack
