#include "script/LuaWaits.h"

#include <stdexcept>
#include <string>

#include "platform/scene/Task.h"
#include "script/LuaClient.h"

namespace host {
namespace {

using platform::Wait;
using platform::lua::LuaFunction;
using platform::lua::LuaRef;

// Starts the wait as a frame task of the script host; the script gets the
// wait's number to stop it with.
double Start(Wait wait, LuaFunction resume) {
    if (!resume) throw std::runtime_error("a resume function is needed");
    LuaClient* runner = LuaClient::Instance();
    if (!runner) throw std::runtime_error("no script host runs frame tasks");
    return static_cast<double>(runner->StartWait(std::move(wait), std::move(resume)));
}

double WaitForSeconds(double seconds, LuaFunction resume) { return Start(Wait::Seconds(seconds), std::move(resume)); }
double WaitForFixedUpdate(LuaFunction resume) { return Start(Wait::FixedStep(), std::move(resume)); }
double WaitForEndOfFrame(LuaFunction resume) { return Start(Wait::EndOfFrame(), std::move(resume)); }

// Nothing to wait for but the next frame: the scripts hand no wait
// instructions or operations over yet, and the wrapper waits for another
// coroutine frame by frame.
double Yield(LuaRef value, LuaFunction resume) {
    if (value) throw std::runtime_error("Yield waits for nil or for a coroutine");
    return Start(Wait::NextFrame(), std::move(resume));
}

void StopCoroutine(double wait) {
    if (LuaClient* runner = LuaClient::Instance()) runner->StopWait(static_cast<std::uint64_t>(wait));
}

constexpr std::string_view kWrappers = R"lua(
local names = ...
local hostSeconds, hostFixed, hostEndOfFrame = _G[names[1]], _G[names[2]], _G[names[3]]
local hostYield, hostStop = _G[names[4]], _G[names[5]]
local create, resume, running, status, yield =
    coroutine.create, coroutine.resume, coroutine.running, coroutine.status, coroutine.yield
local waiting = setmetatable({}, {__mode = "k"})  -- coroutine -> the host task it waits on

local function Resume(co, ...)
    local ok, err = resume(co, ...)
    if not ok then error(debug.traceback(co, err), 0) end
end

local function Resumer(co)
    return function()
        waiting[co] = nil
        Resume(co)
    end
end

local function Current(name)
    local co = running()
    if not co then error(name .. " must be called from a coroutine", 3) end
    return co
end

_G[names[1]] = function(seconds)
    local co = Current("WaitForSeconds")
    waiting[co] = hostSeconds(seconds, Resumer(co))
    yield()
end

_G[names[2]] = function()
    local co = Current("WaitForFixedUpdate")
    waiting[co] = hostFixed(Resumer(co))
    yield()
end

_G[names[3]] = function()
    local co = Current("WaitForEndOfFrame")
    waiting[co] = hostEndOfFrame(Resumer(co))
    yield()
end

_G[names[4]] = function(value)
    local co = Current("Yield")
    if type(value) == "thread" then
        while status(value) ~= "dead" do
            waiting[co] = hostYield(nil, Resumer(co))
            yield()
        end
        return
    end
    waiting[co] = hostYield(value, Resumer(co))
    yield()
end

_G[names[5]] = function(co)
    local task = waiting[co]
    if task then
        waiting[co] = nil
        hostStop(task)
    end
end

function StartCoroutine(fn, ...)
    local co = create(fn)
    Resume(co, ...)
    return co
end
)lua";

}  // namespace

void RegisterWaits(platform::lua::LuaState& state, const platform::lua::Rename& rename) {
    namespace lua = platform::lua;
    const struct {
        const char* name;
        lua::ScriptFunction function;
    } waits[] = {
        {"WaitForSeconds", &lua::StaticThunk<&WaitForSeconds>},
        {"WaitForFixedUpdate", &lua::StaticThunk<&WaitForFixedUpdate>},
        {"WaitForEndOfFrame", &lua::StaticThunk<&WaitForEndOfFrame>},
        {"Yield", &lua::StaticThunk<&Yield>},
        {"StopCoroutine", &lua::StaticThunk<&StopCoroutine>},
    };
    lua_State* L = state.L();
    lua::HostCall call(state.Life());
    if (luaL_loadbuffer(L, kWrappers.data(), kWrappers.size(), "=waits") != 0)
        throw std::logic_error("the wait wrappers do not compile");
    lua_createtable(L, 5, 0);
    int i = 0;
    for (auto& wait : waits) {
        const std::string key = wait.name;
        const std::string name = rename(key);
        state.SetGlobal(name, wait.function);
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, -2, ++i);
    }
    call.Call(1, 0);
}

}  // namespace host
