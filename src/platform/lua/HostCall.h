#pragma once

#include <cassert>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/lua/CallDepth.h"
#include "platform/lua/LuaRef.h"

namespace host::platform::lua {

// One call from the host into a state's main thread; a script error in it
// comes back as LuaError with the script's traceback.
//
// The main thread keeps the traceback handler in its bottom stack slot. A
// call made while no script runs on this thread starts at the bottom of the
// stack, where that slot is in reach, so the call costs what a bare
// lua_pcall costs. A call made while a script runs (from a bound function,
// or inside another host call) pushes the handler next to the function.
class HostCall {
public:
    // The bottom slot of the main thread, which holds the handler.
    static constexpr int kHandlerSlot = 1;
    // The handler: it adds the traceback to the error message.
    static int Traceback(lua_State* L);

    // Throws LuaError for a state that is gone.
    explicit HostCall(const StateLife* life)
        : mLife(Living(life)), mNested(tCallDepth > 0), mHandler(mNested ? PushHandler() : kHandlerSlot) {
        assert(mNested || lua_tocfunction(mLife.L, kHandlerSlot) == &Traceback);  // nobody emptied the stack
    }
    ~HostCall() {
        if (mNested) lua_settop(mLife.L, mHandler - 1);
    }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

    lua_State* L() const { return mLife.L; }

    // Calls the function pushed last with these arguments and gives its first
    // result as an R; nothing is left on the stack.
    template <class R = void, class... A>
    R Run(A&&... args) {
        static_assert(!std::is_same_v<R, std::string_view>, "the result's string is popped before the view is read");
        (lua::Push(mLife.L, std::forward<A>(args)), ...);
        if constexpr (std::is_void_v<R>) {
            Call(static_cast<int>(sizeof...(A)), 0);
        } else {
            Call(static_cast<int>(sizeof...(A)), 1);
            std::optional<R> result = Read<R>(mLife.L);
            if (result)
                lua_pop(mLife.L, 1);
            else
                ConvertResult([&result](lua_State* L) { result = Stack<R>::Check(L, 1); });
            return std::move(*result);
        }
    }

    // Calls the function under the top `arguments` values, leaving `results`
    // results for the caller to pop. On a script error the function and its
    // arguments are gone and LuaError is thrown.
    void Call(int arguments, int results) {
        if (lua_pcall(mLife.L, arguments, results, mHandler) != 0) Fail();
    }

private:
    static const StateLife& Living(const StateLife* life) {
        if (!life || !life->L) Unusable(life);
        return *life;
    }
    [[noreturn]] static void Unusable(const StateLife* life);
    // The result on top read as an R where that cannot raise a script error,
    // so that the common results skip the protected conversion.
    template <class R>
    static std::optional<R> Read(lua_State* L) {
        if constexpr (requires { Stack<R>::Try(L, -1); })
            return Stack<R>::Try(L, -1);
        else
            return std::nullopt;
    }
    // Pushes the handler on top; gives its index.
    int PushHandler() const;
    // Pops the error on top and throws it as LuaError.
    [[noreturn]] void Fail() const;
    // Converts the result on top under protection, and pops it: a result of
    // the wrong kind becomes a LuaError too.
    void ConvertResult(const std::function<void(lua_State*)>& convert);

    const StateLife& mLife;
    const bool mNested;  // read before this call counts itself
    const CallDepthScope mRunning;
    const int mHandler;
};

}  // namespace host::platform::lua
