#pragma once

// The facing rule and the direction names that the world's characters and
// the UI's share. For the sources that describe them: it needs the script
// binding.
#include <array>
#include <string>

#include "platform/base/Math.h"
#include "platform/lua/LuaStack.h"

namespace host {

// The frame row (Down 0, Left 1, Right 2, Up 3) of a character moving along
// `dir`: x beats y, and a component counts only beyond 0.5, so an exact
// diagonal faces sideways.
constexpr int FacingOf(platform::Vec3 dir) {
    if (dir.x > 0.5f) return 2;
    if (dir.x < -0.5f) return 1;
    if (dir.y > 0.5f) return 3;
    return 0;
}

// Scripts name the directions as Class.Status.Down and so on: the first
// `Count` of Down, Left, Right, Up, None.
template <int Count>
struct StatusNames {};

}  // namespace host

namespace host::platform::lua {

template <int Count>
struct Stack<StatusNames<Count>> {
    static constexpr std::array<const char*, 5> kNames{"Down", "Left", "Right", "Up", "None"};

    static std::string ScriptName() {
        std::string text = "table of";
        for (int i = 0; i < Count; ++i) text += std::string(i ? ", " : " ") + kNames[static_cast<std::size_t>(i)];
        return text;
    }
    static void Push(lua_State* L, StatusNames<Count>) {
        lua_createtable(L, 0, Count);
        for (int i = 0; i < Count; ++i) {
            lua_pushinteger(L, i);
            lua_setfield(L, -2, kNames[static_cast<std::size_t>(i)]);
        }
    }
};

}  // namespace host::platform::lua
