#include "platform/lua/LuaRef.h"

namespace host::platform::lua {

LuaRef LuaRef::At(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return {};
    lua_pushvalue(L, index);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    LuaRef handle;
    handle.mSlot = std::make_shared<Slot>(StateLifeOf(L), ref);
    return handle;
}

LuaRef::Slot::~Slot() {
    if (life->L) luaL_unref(life->L, LUA_REGISTRYINDEX, ref);
}

}  // namespace host::platform::lua
