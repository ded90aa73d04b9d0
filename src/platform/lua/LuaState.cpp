#include "platform/lua/LuaState.h"

#include "platform/base/Log.h"
#include "platform/lua/LuaError.h"

namespace host::platform::lua {
namespace {

// Registry key of the LuaState that owns a VM.
char kStateKey;

// The beats: scripts add handlers with UpdateBeat:Add(fn, obj) and the host
// calls the beat each frame. Add and Remove make a new list, so a handler
// that adds or removes others does not disturb the beat being run.
constexpr std::string_view kBaseScript = R"lua(
local Beat = {}
Beat.__index = Beat

function Beat:Add(fn, obj)
    if type(fn) ~= "function" then error("Add needs a function, got " .. type(fn), 2) end
    local list = {}
    for i, h in ipairs(self.handlers) do list[i] = h end
    list[#list + 1] = {fn = fn, obj = obj}
    self.handlers = list
end

function Beat:Remove(fn, obj)
    local list = {}
    for _, h in ipairs(self.handlers) do
        if h.fn ~= fn or h.obj ~= obj then list[#list + 1] = h end
    end
    self.handlers = list
end

function Beat:__call(...)
    for _, h in ipairs(self.handlers) do
        if h.obj ~= nil then h.fn(h.obj, ...) else h.fn(...) end
    end
end

local function NewBeat() return setmetatable({handlers = {}}, Beat) end
UpdateBeat = NewBeat()
LateUpdateBeat = NewBeat()
FixedUpdateBeat = NewBeat()
)lua";

int CollectGarbage(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

int IndexUnderProtection(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Pushes the field `name` of the globals (LUA_GLOBALSINDEX) or of the table
// on top (-1) and gives its type. A field the table holds is read raw; a
// missing one is asked of the table's metatable under protection, because
// the host looks names up outside any script call, where an error raised by
// an __index (a strict-globals guard, say) would end the process. Such an
// error is logged and the field reads as nil: the name is not there.
int PushField(lua_State* L, int table, std::string_view name) {
    const int owner = table == LUA_GLOBALSINDEX ? table : -2;  // with one value pushed above it
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, owner);
    const int type = lua_type(L, -1);
    if (type != LUA_TNIL || !lua_getmetatable(L, owner)) return type;
    lua_pop(L, 2);
    lua_pushcfunction(L, &IndexUnderProtection);
    lua_pushvalue(L, owner);
    lua_pushlstring(L, name.data(), name.size());
    if (lua_pcall(L, 2, 1, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        Log::Warning(message ? message : "(error object is not a string)");
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return lua_type(L, -1);
}

// print, as Lua's own writes its line (tostring of each value, tabs between),
// into the log: a script's output keeps its place among the host's lines in
// every sink, the console and the log file alike.
int Print(lua_State* L) {
    const int count = lua_gettop(L);
    luaL_Buffer line;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= count; ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) luaL_addchar(&line, '\t');
        luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    Log::Info(std::string_view(text, length));
    return 0;
}

}  // namespace

std::shared_ptr<const StateLife> StateLifeOf(lua_State* L) { return LuaState::Of(L).mLife; }

LuaState::LuaState() : mL(luaL_newstate()) {
    if (!mL) throw std::runtime_error("cannot create a script state: out of memory");
    luaL_openlibs(mL);
    lua_pushlightuserdata(mL, &kStateKey);
    lua_pushlightuserdata(mL, this);
    lua_rawset(mL, LUA_REGISTRYINDEX);
    lua_pushcfunction(mL, &HostCall::Traceback);
    lua_pushvalue(mL, -1);
    mLife = std::make_shared<StateLife>(StateLife{mL, luaL_ref(mL, LUA_REGISTRYINDEX)});
    // The copy left on the stack is the handler host calls name by slot.

    // require asks the file loader right after the preloaded modules, and
    // nothing else: the searches of package.path and package.cpath go, so
    // no module comes from the file system past the loader.
    lua_getglobal(mL, "package");
    lua_getfield(mL, -1, "loaders");
    for (int i = static_cast<int>(lua_objlen(mL, -1)); i > 2; --i) {
        lua_pushnil(mL);
        lua_rawseti(mL, -2, i);
    }
    lua_pushcfunction(mL, &LuaState::Require);
    lua_rawseti(mL, -2, 2);
    lua_pop(mL, 2);
    lua_register(mL, "print", &Print);
}

LuaState::~LuaState() {
    // Handles released while the VM closes (or later) must not touch it.
    mLife->L = nullptr;
    lua_close(mL);
}

LuaState& LuaState::Of(lua_State* L) {
    lua_pushlightuserdata(L, &kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* state = static_cast<LuaState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return *state;
}

ScriptFile LuaState::ReadFile(const std::string& fileName) const {
    return mLoader ? mLoader(fileName) : ScriptFile{std::nullopt, "no file loader"};
}

int LuaState::Require(lua_State* L) {
    return Guarded(L, [L] {
        std::string name = luaL_checkstring(L, 1);
        for (char& c : name)
            if (c == '.') c = '/';
        const auto file = Of(L).ReadFile(name);
        if (!file.bytes) {
            // require gathers what each of its loaders tried into its error.
            lua_pushfstring(L, "\n\t%s", file.tried.c_str());
            return 1;
        }
        if (luaL_loadbuffer(L, file.bytes->data(), file.bytes->size(), ("@" + name).c_str()) != 0)
            return lua_error(L);
        return 1;
    });
}

void LuaState::Load(std::string_view chunk, const std::string& chunkName) const {
    if (luaL_loadbuffer(mL, chunk.data(), chunk.size(), chunkName.c_str()) != 0) {
        std::string message = lua_tostring(mL, -1);
        lua_pop(mL, 1);
        throw LuaError(message);
    }
}

void LuaState::DoString(std::string_view chunk, const std::string& chunkName) {
    HostCall call(mLife.get());
    Load(chunk, chunkName);
    call.Run();
}

void LuaState::Collect() {
    HostCall call(mLife.get());
    lua_pushcfunction(mL, &CollectGarbage);
    try {
        call.Run();
    } catch (const LuaError& e) {
        Log::Error(e.what());
    }
}

void LuaState::DoFile(const std::string& fileName) {
    const auto file = ReadFile(fileName);
    if (!file.bytes) throw LuaError("cannot open " + fileName + ": No such file or directory");
    DoString(*file.bytes, "@" + fileName);
}

void LuaState::Start() { DoString(kBaseScript, "=base"); }

bool LuaState::PushFunction(lua_State* L, std::string_view path) const {
    const char* const end = path.data() + path.size();
    for (const char* part = path.data();;) {
        const char* dot = part;
        while (dot != end && *dot != '.') ++dot;  // names are short: no library call
        const bool first = part == path.data();
        const int type = PushField(L, first ? LUA_GLOBALSINDEX : -1, {part, static_cast<size_t>(dot - part)});
        if (!first) lua_replace(L, -2);  // one value stays on top whatever the depth
        if (dot == end) {
            if (type == LUA_TFUNCTION) return true;
            break;
        }
        if (type != LUA_TTABLE) break;
        part = dot + 1;
    }
    lua_pop(L, 1);
    Log::Warning("Lua function " + std::string(path) + " not exists");
    return false;
}

LuaFunction LuaState::GetFunction(std::string_view path) const {
    if (!PushFunction(mL, path)) return {};
    LuaFunction function(LuaRef::At(mL, -1));
    lua_pop(mL, 1);
    return function;
}

LuaRef LuaState::GetTable(const std::string& name) const {
    if (PushField(mL, LUA_GLOBALSINDEX, name) != LUA_TTABLE) {
        lua_pop(mL, 1);
        throw LuaError("Lua table " + name + " not exists");
    }
    LuaRef table = LuaRef::At(mL, -1);
    lua_pop(mL, 1);
    return table;
}

void LuaState::OpenLibrary(const char* name, lua_CFunction opener) {
    HostCall call(mLife.get());
    lua_pushcfunction(mL, opener);
    const LuaRef module = call.Run<LuaRef>(name);
    if (!module) return;
    lua_getglobal(mL, "package");
    lua_getfield(mL, -1, "loaded");
    module.Push(mL);
    lua_setfield(mL, -2, name);
    lua_pop(mL, 2);
}

void LuaState::Preload(const char* name, lua_CFunction opener) {
    lua_getglobal(mL, "package");
    lua_getfield(mL, -1, "preload");
    lua_pushcfunction(mL, opener);
    lua_setfield(mL, -2, name);
    lua_pop(mL, 2);
}

void LuaState::SetGlobal(const std::string& name, ScriptFunction function) {
    PushBound(mL, function, name, 1);
    lua_setglobal(mL, name.c_str());
}

void PushBound(lua_State* L, ScriptFunction function, const std::string& name, int firstArgument) {
    lua_pushlstring(L, name.data(), name.size());
    lua_pushinteger(L, firstArgument);
    lua_pushcclosure(L, function, 2);
}

}  // namespace host::platform::lua
