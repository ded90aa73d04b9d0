#include "platform/lua/HostCall.h"

#include "platform/lua/LuaError.h"
#include "platform/lua/LuaState.h"

namespace host::platform::lua {

int HostCall::Traceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (!message) {
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        message = lua_tostring(L, -1);
    }
    luaL_traceback(L, L, message, 1);
    return 1;
}

void HostCall::Unusable(const StateLife* life) {
    throw LuaError(life ? "call of a script function whose state is gone" : "call of an empty script function handle");
}

int HostCall::PushHandler() const {
    lua_rawgeti(mLife.L, LUA_REGISTRYINDEX, mLife.errorHandler);
    return lua_gettop(mLife.L);
}

void HostCall::Fail() const {
    const char* text = lua_tostring(mLife.L, -1);
    std::string message = text ? text : "(error object is not a string)";
    lua_pop(mLife.L, 1);
    throw LuaError(message);
}

namespace {

int Convert(lua_State* L) {
    auto* convert = static_cast<const std::function<void(lua_State*)>*>(lua_touserdata(L, 2));
    (*convert)(L);
    return 0;
}

}  // namespace

void HostCall::ConvertResult(const std::function<void(lua_State*)>& convert) {
    PushBound(mLife.L, &Convert, "", 0);  // first argument 0: errors speak of a result
    lua_insert(mLife.L, -2);
    lua_pushlightuserdata(mLife.L, const_cast<std::function<void(lua_State*)>*>(&convert));
    Call(2, 0);
}

}  // namespace host::platform::lua
