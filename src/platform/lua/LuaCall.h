#pragma once

#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/lua/CallDepth.h"
#include "platform/lua/LuaStack.h"
#include "platform/object/TypeInfo.h"

// Bound functions: one plain lua_CFunction per C++ function, made at compile
// time, so a script call costs what a hand-written one does. Every bound
// function carries two upvalues read only on errors: its name
// ("Class.Function") and the stack index of its first argument (0 when it
// converts a result, -1 when it assigns a member).
namespace host::platform::lua {

// Raises "no form of 'Class.Function' takes N arguments".
[[noreturn]] void ArgCountError(lua_State* L, int given);

// Makes the VM take L as the thread it runs again. A call from C++ into
// another thread (a host call on the main thread from a bound function that
// runs in a coroutine) leaves the VM's note of the running thread on that
// other thread; LuaJIT up to late 2023 (Debian 12's) keeps it there when the
// bound function then raises, and the caller's compiled code later breaks on
// the wrong stack. Any protected call on L sets the note right.
void ReenterThread(lua_State* L);

// Runs the body of a function called from scripts; its C++ exceptions
// become script errors, as they must not unwind through the script VM.
// Script errors raised inside pass through untouched.
template <class Body>
int Guarded(lua_State* L, Body&& body) {
    try {
        const CallDepthScope running;
        return body();
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());  // raised once the exception is gone
    }
    ReenterThread(L);
    return lua_error(L);
}

namespace detail {

template <class F>
struct Signature;

template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr int arity = sizeof...(A);
};
template <class R, class T, class... A>
struct Signature<R (T::*)(A...)> : Signature<R (*)(A...)> {
    using Class = T;
};
template <class R, class T, class... A>
struct Signature<R (T::*)(A...) const> : Signature<R (*)(A...)> {
    using Class = T;
};

template <class Args, size_t... I>
auto ReadArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
    // Braces evaluate left to right, so arguments are checked in order.
    return std::tuple<ArgType<std::tuple_element_t<I, Args>>...>{
        Stack<ArgType<std::tuple_element_t<I, Args>>>::Check(L, first + static_cast<int>(I))...};
}

// Calls f with the arguments from index `first` on and pushes its result.
template <class Sig, class F>
int CallWith(lua_State* L, int first, F&& f) {
    auto args = ReadArgs<typename Sig::Args>(L, first, std::make_index_sequence<Sig::arity>());
    if constexpr (std::is_void_v<typename Sig::Result>) {
        std::apply(f, std::move(args));
        return 0;
    } else {
        Push(L, std::apply(f, std::move(args)));
        return 1;
    }
}

template <class T>
T& Self(lua_State* L) {
    return *static_cast<T*>(CheckObject(L, 1, T::StaticType(), false));
}

// A form's types as a table of functions that name them, joined by
// FormText: each bound function adds a table, and no code of its own.
using TypeName = std::string (*)();
struct Form {
    const TypeName* arguments;
    int count;
    TypeName result;  // null for none
};
// "(integer, string): SceneObject", one form a line.
std::string FormText(const Form* forms, int count);

template <auto F, class Sig = Signature<decltype(F)>, size_t... I>
Form FormOf(std::index_sequence<I...>) {
    static constexpr TypeName arguments[] = {&ScriptTypeName<std::tuple_element_t<I, typename Sig::Args>>..., nullptr};
    if constexpr (std::is_void_v<typename Sig::Result>)
        return {arguments, Sig::arity, nullptr};
    else
        return {arguments, Sig::arity, &ScriptTypeName<typename Sig::Result>};
}

}  // namespace detail

// The forms of bound functions as the script API reference shows them.
template <auto... F>
std::string SignatureText() {
    const detail::Form forms[] = {
        detail::FormOf<F>(std::make_index_sequence<detail::Signature<decltype(F)>::arity>())...};
    return detail::FormText(forms, sizeof...(F));
}

template <auto M>
int MethodThunk(lua_State* L) {
    using Sig = detail::Signature<decltype(M)>;
    using T = typename Sig::Class;
    return Guarded(L, [L] {
        T& self = detail::Self<T>(L);
        return detail::CallWith<Sig>(L, 2, [&self](auto&&... a) -> decltype(auto) {
            return (self.*M)(std::forward<decltype(a)>(a)...);
        });
    });
}

template <auto F>
int StaticThunk(lua_State* L) {
    using Sig = detail::Signature<decltype(F)>;
    return Guarded(L, [L] {
        return detail::CallWith<Sig>(L, 1, [](auto&&... a) -> decltype(auto) { return F(std::forward<decltype(a)>(a)...); });
    });
}

// Static overloads told apart by their number of arguments.
template <auto... Fs>
int OverloadThunk(lua_State* L) {
    const int given = lua_gettop(L);
    int result = -1;
    ((result < 0 && detail::Signature<decltype(Fs)>::arity == given ? (result = StaticThunk<Fs>(L)) : 0), ...);
    if (result < 0) ArgCountError(L, given);
    return result;
}

// Member functions told apart likewise, the object not counted.
template <auto... Ms>
int MethodOverloadThunk(lua_State* L) {
    const int given = lua_gettop(L) - 1;
    int result = -1;
    ((result < 0 && detail::Signature<decltype(Ms)>::arity == given ? (result = MethodThunk<Ms>(L)) : 0), ...);
    if (result < 0) ArgCountError(L, given);
    return result;
}

}  // namespace host::platform::lua
