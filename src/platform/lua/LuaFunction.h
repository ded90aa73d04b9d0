#pragma once

#include <functional>
#include <utility>

#include "platform/lua/HostCall.h"

namespace host::platform::lua {

// A handle on a script function (or any callable value) that C++ can call.
// Empty handles are false; calling one, or a handle whose state is gone,
// throws. A script error in the call comes back as LuaError.
class LuaFunction {
public:
    LuaFunction() = default;
    explicit LuaFunction(LuaRef ref) : mRef(std::move(ref)) {}

    explicit operator bool() const { return static_cast<bool>(mRef); }
    const LuaRef& Ref() const { return mRef; }
    void Release() { mRef.Release(); }

    template <class R = void, class... A>
    R Call(A&&... args) const {
        HostCall call(mRef.Life());
        mRef.PushLiving(call.L());
        return call.Run<R>(std::forward<A>(args)...);
    }

private:
    LuaRef mRef;
};

template <>
struct Stack<LuaFunction> {
    static std::string ScriptName() { return "function or nil"; }
    static void Push(lua_State* L, const LuaFunction& f) { f.Ref().Push(L); }
    // A function or nil (an empty handle).
    static LuaFunction Check(lua_State* L, int i) {
        if (!lua_isnoneornil(L, i) && lua_type(L, i) != LUA_TFUNCTION) ArgError(L, i, "function");
        return LuaFunction(LuaRef::At(L, i));
    }
};

// A host callback assigned from a script function calls it with the
// callback's arguments and converts its first result.
template <class R, class... A>
struct Stack<std::function<R(A...)>> {
    static std::string ScriptName() { return "function or nil"; }
    // Reading one back tells only whether it is set.
    static void Push(lua_State* L, const std::function<R(A...)>& f) {
        if (f)
            lua_pushboolean(L, 1);
        else
            lua_pushnil(L);
    }
    static std::function<R(A...)> Check(lua_State* L, int i) {
        LuaFunction f = Stack<LuaFunction>::Check(L, i);
        if (!f) return {};
        return [f = std::move(f)](A... args) -> R { return f.Call<R>(std::forward<A>(args)...); };
    }
};

}  // namespace host::platform::lua
