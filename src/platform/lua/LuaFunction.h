#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/lua/LuaRef.h"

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
        return CallPushed<R>(Begin(), std::forward<A>(args)...);
    }

    // Calls the function on top of L's stack, with the error handler below
    // it, as LuaState::PushForCall leaves them; pops both.
    template <class R = void, class... A>
    static R CallPushed(lua_State* L, A&&... args) {
        (lua::Push(L, std::forward<A>(args)), ...);
        Finish(L, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
        if constexpr (!std::is_void_v<R>) {
            if (CannotFail<R>(L, -1)) {
                R result = Stack<R>::Check(L, -1);
                PopResult(L);
                return result;
            }
            std::optional<R> result;
            ConvertResult(L, [&result](lua_State* S) { result = Stack<R>::Check(S, 1); });
            return std::move(*result);
        }
    }

private:
    // Whether reading the value as an R cannot raise a script error, so that
    // the common results skip the protected conversion.
    template <class R>
    static bool CannotFail(lua_State* L, int i) {
        if constexpr (std::is_same_v<R, bool>)
            return lua_type(L, i) == LUA_TBOOLEAN;
        else if constexpr (std::is_floating_point_v<R>)
            return lua_type(L, i) == LUA_TNUMBER;
        else if constexpr (std::is_integral_v<R>)
            return lua_type(L, i) == LUA_TNUMBER && lua_tonumber(L, i) == static_cast<lua_Number>(lua_tointeger(L, i));
        else if constexpr (std::is_same_v<R, std::string>)
            return lua_type(L, i) == LUA_TSTRING;
        else
            return false;
    }
    // Pops the result and the error handler.
    static void PopResult(lua_State* L);
    // Pushes the error handler and the function; returns the main thread.
    lua_State* Begin() const;
    // Calls with that many arguments, leaves `results` results and throws
    // LuaError on a script error.
    static void Finish(lua_State* L, int arguments, int results);
    // Converts the result on top under protection, then pops it and the
    // error handler: a result of the wrong kind becomes a LuaError too.
    static void ConvertResult(lua_State* L, const std::function<void(lua_State*)>& convert);

    LuaRef mRef;
};

template <>
struct Stack<LuaFunction> {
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
