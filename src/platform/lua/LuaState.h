#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/lua/LuaCall.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/LuaRef.h"
#include "platform/lua/ScriptFile.h"

namespace host::platform::lua {

// One script VM (LuaJIT) with the standard libraries. Files the scripts run
// or `require` come from the file loader alone: require looks at the
// preloaded native modules and then asks the loader, never package.path or
// package.cpath. Disposing the state empties every handle made from it.
class LuaState {
public:
    // Gives a file by the name asked for ("main.lua", or a module path such
    // as "ui/panel" for require "ui.panel"): its bytes, or what it tried.
    using FileLoader = std::function<ScriptFile(const std::string& fileName)>;

    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* L() const { return mL; }
    static LuaState& Of(lua_State* L);
    const StateLife* Life() const { return mLife.get(); }

    void SetFileLoader(FileLoader loader) { mLoader = std::move(loader); }
    // Runs the host's base script: the beat tables and the value helpers.
    void Start();
    // Compiles and runs a chunk; errors come back as LuaError.
    void DoString(std::string_view chunk, const std::string& chunkName);
    // Runs a file from the loader; a missing one raises
    // "cannot open {0}: No such file or directory".
    void DoFile(const std::string& fileName);

    // The function at a dotted global path ("sdk_mgr.message"); an empty
    // handle and the log line "Lua function {0} not exists" when there is none.
    LuaFunction GetFunction(std::string_view path) const;
    // The same function pushed onto L (any thread of this state); false,
    // with nothing pushed and the miss logged, when there is none.
    bool PushFunction(lua_State* L, std::string_view path) const;
    // The global table of that name; LuaError "Lua table {0} not exists" when
    // there is none.
    LuaRef GetTable(const std::string& name) const;
    // Opens a native library and enters what its opener returns in the
    // table of loaded modules under `name`, so that require(name) gives it.
    void OpenLibrary(const char* name, lua_CFunction opener);
    // Makes require(name) open the native library on first use.
    void Preload(const char* name, lua_CFunction opener);
    // Registers a global function whose upvalues name it (see LuaCall.h).
    void SetGlobal(const std::string& name, ScriptFunction function);

    // A full garbage collection. It runs the scripts' finalizers, so it runs
    // under protection: a failing finalizer is logged as an error.
    void Collect();

    // Drops what the host left on the main thread's stack; the handler in
    // its bottom slot stays.
    void ClearStack() const { lua_settop(mL, HostCall::kHandlerSlot); }

private:
    friend std::shared_ptr<const StateLife> StateLifeOf(lua_State* L);
    static int Require(lua_State* L);
    ScriptFile ReadFile(const std::string& fileName) const;
    void Load(std::string_view chunk, const std::string& chunkName) const;

    lua_State* mL;
    std::shared_ptr<StateLife> mLife;
    FileLoader mLoader;
};

// Pushes a C function with the upvalues every bound function carries: its
// name and the stack index of its first argument.
void PushBound(lua_State* L, ScriptFunction function, const std::string& name, int firstArgument);

}  // namespace host::platform::lua
