#include "platform/lua/LuaFunction.h"

#include "platform/lua/LuaError.h"
#include "platform/lua/LuaState.h"

namespace host::platform::lua {

lua_State* LuaFunction::Begin() const {
    lua_State* L = mRef.State();
    if (!L) throw LuaError(mRef == LuaRef() ? "call of an empty script function handle"
                                            : "call of a script function whose state is gone");
    lua_rawgeti(L, LUA_REGISTRYINDEX, mRef.Life()->errorHandler);
    mRef.Push(L);
    return L;
}

void LuaFunction::Finish(lua_State* L, int arguments, int results) {
    const int handler = lua_gettop(L) - arguments - 1;
    ProtectedCall(L, arguments, results, handler);
    if (results == 0) lua_remove(L, handler);
}

namespace {

int Convert(lua_State* L) {
    auto* convert = static_cast<const std::function<void(lua_State*)>*>(lua_touserdata(L, 2));
    (*convert)(L);
    return 0;
}

}  // namespace

void LuaFunction::PopResult(lua_State* L) { lua_pop(L, 2); }

void LuaFunction::ConvertResult(lua_State* L, const std::function<void(lua_State*)>& convert) {
    const int handler = lua_gettop(L) - 1;
    PushBound(L, &Convert, "", 0);  // first argument 0: errors speak of a result
    lua_insert(L, -2);
    lua_pushlightuserdata(L, const_cast<std::function<void(lua_State*)>*>(&convert));
    ProtectedCall(L, 2, 0, handler);
    lua_remove(L, handler);
}

}  // namespace host::platform::lua
