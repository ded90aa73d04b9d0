#include "support/LuaChunks.h"

#include <gtest/gtest.h>

#include <new>

namespace host::test {

LuaChunks::LuaChunks(std::initializer_list<Library> libraries) : mL(luaL_newstate()) {
    if (!mL) throw std::bad_alloc();
    luaL_openlibs(mL);
    for (const auto& library : libraries) {
        lua_pushcfunction(mL, library.open);
        lua_call(mL, 0, 1);
        lua_setglobal(mL, library.name);
    }
}

LuaChunks::~LuaChunks() { lua_close(mL); }

std::vector<std::string> LuaChunks::Run(const std::string& chunk) {
    std::vector<std::string> results;
    if (luaL_dostring(mL, chunk.c_str()) != 0) {
        ADD_FAILURE() << chunk << "\n" << lua_tostring(mL, -1);
    } else {
        const int count = lua_gettop(mL);
        for (int i = 1; i <= count; ++i) {
            lua_getglobal(mL, "tostring");
            lua_pushvalue(mL, i);
            lua_call(mL, 1, 1);
            size_t length = 0;
            const char* text = lua_tolstring(mL, -1, &length);
            results.emplace_back(text, length);
            lua_pop(mL, 1);
        }
    }
    lua_settop(mL, 0);
    return results;
}

std::string LuaChunks::ErrorOf(const std::string& chunk) {
    std::string message = "no error";
    if (luaL_dostring(mL, chunk.c_str()) != 0) message = lua_tostring(mL, -1);
    lua_settop(mL, 0);
    return message;
}

void LuaChunks::SetString(const char* name, std::string_view value) {
    lua_pushlstring(mL, value.data(), value.size());
    lua_setglobal(mL, name);
}

std::string LuaChunks::GetString(const char* name) {
    lua_getglobal(mL, name);
    size_t length = 0;
    const char* text = lua_tolstring(mL, -1, &length);
    std::string value = text ? std::string(text, length) : "(not a string)";
    lua_pop(mL, 1);
    return value;
}

}  // namespace host::test
