#pragma once

#include <memory>

#include "platform/lua/LuaStack.h"

namespace host::platform::lua {

// The part of a script state that handles outlive: once the state is
// disposed, `L` is null and every handle reads as empty.
struct StateLife {
    lua_State* L;
    int errorHandler;  // registry slot of the function that adds tracebacks
};

// The life of the state that L (any of its threads) belongs to.
std::shared_ptr<const StateLife> StateLifeOf(lua_State* L);

// A handle on any script value, kept alive in the state's registry until the
// last copy of the handle goes. Copies share the one registry slot.
class LuaRef {
public:
    LuaRef() = default;
    // The value at `index` (nil gives an empty handle).
    static LuaRef At(lua_State* L, int index);

    // Whether it holds a value of a living state.
    explicit operator bool() const { return mSlot && mSlot->life->L; }
    // The state's main thread; null once the state is gone.
    lua_State* State() const { return mSlot ? mSlot->life->L : nullptr; }
    const StateLife* Life() const { return mSlot ? mSlot->life.get() : nullptr; }
    // Pushes the value (nil when empty) onto L, a thread of the same state.
    void Push(lua_State* L) const {
        if (*this)
            PushLiving(L);
        else
            lua_pushnil(L);
    }
    // Push for a handle known to hold a value of a living state.
    void PushLiving(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, mSlot->ref); }
    void Release() { mSlot.reset(); }
    friend bool operator==(const LuaRef& a, const LuaRef& b) { return a.mSlot == b.mSlot; }

private:
    struct Slot {
        Slot(std::shared_ptr<const StateLife> l, int r) : life(std::move(l)), ref(r) {}
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        std::shared_ptr<const StateLife> life;
        int ref;
    };
    std::shared_ptr<Slot> mSlot;
};

template <>
struct Stack<LuaRef> {
    static void Push(lua_State* L, const LuaRef& v) { v.Push(L); }
    static LuaRef Check(lua_State* L, int i) { return LuaRef::At(L, i); }
};

}  // namespace host::platform::lua
