#include "platform/lua/LuaStack.h"

#include <string>

#include "platform/lua/LuaCall.h"
#include "platform/lua/ObjectBox.h"
#include "platform/object/TypeInfo.h"

namespace host::platform::lua {

char kObjectsKey;
char kMetatablesKey;

namespace {

std::string BoundName(lua_State* L) {
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    return name ? name : "?";
}

// The box in `index` when it is one of ours, with its type description.
ObjectBox* BoxAt(lua_State* L, int index, const TypeInfo** type) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua_rawgeti(L, -1, 1);
    *type = static_cast<const TypeInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return *type ? static_cast<ObjectBox*>(lua_touserdata(L, index)) : nullptr;
}

std::string Described(lua_State* L, int index) {
    const TypeInfo* type = nullptr;
    if (ObjectBox* box = BoxAt(L, index, &type)) return box->ref ? type->name : "destroyed " + type->name;
    return luaL_typename(L, index);
}

void PushMetatable(lua_State* L, const TypeInfo* type) {
    lua_pushlightuserdata(L, &kMetatablesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    for (; type; type = type->base) {
        lua_pushlightuserdata(L, const_cast<TypeInfo*>(type));
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) break;
        lua_pop(L, 1);
    }
    if (!type) luaL_error(L, "no script class for objects");
    lua_remove(L, -2);
}

void NewBox(lua_State* L, Object& object) {
    new (lua_newuserdata(L, sizeof(ObjectBox))) ObjectBox{Ref<Object>(&object), nullptr};
    PushMetatable(L, &object.Type());
    lua_setmetatable(L, -2);
}

int Nothing(lua_State*) { return 0; }

}  // namespace

void ArgError(lua_State* L, int index, std::string_view expected) {
    {
        const int first = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
        const std::string got = lua_isnone(L, index) ? "no value" : Described(L, index);
        std::string message;
        if (first == 0)
            message = "script function gave " + got + ", " + std::string(expected) + " expected";
        else if (first < 0)  // an assignment: the key is argument 2
            message = "bad value for '" + BoundName(L) + "." + (lua_tostring(L, 2) ? lua_tostring(L, 2) : "?") +
                      "' (" + std::string(expected) + " expected, got " + got + ")";
        else if (index < first)
            message = "bad self to '" + BoundName(L) + "' (" + std::string(expected) + " expected, got " + got + ")";
        else
            message = "bad argument #" + std::to_string(index - first + 1) + " to '" + BoundName(L) + "' (" +
                      std::string(expected) + " expected, got " + got + ")";
        lua_pushlstring(L, message.data(), message.size());
    }
    lua_error(L);
    __builtin_unreachable();
}

void ReenterThread(lua_State* L) {
    lua_pushcfunction(L, &Nothing);
    lua_pcall(L, 0, 0, 0);
}

void ArgCountError(lua_State* L, int given) {
    luaL_error(L, "no form of '%s' takes %d arguments", BoundName(L).c_str(), given);
    __builtin_unreachable();
}

Object* CheckObject(lua_State* L, int index, const TypeInfo& type, bool allowNil) {
    if (allowNil && lua_isnoneornil(L, index)) return nullptr;
    const TypeInfo* actual = nullptr;
    ObjectBox* box = BoxAt(L, index, &actual);
    Object* object = box ? box->ref.Get() : nullptr;
    if (!object || (actual != &type && !object->Type().IsA(type))) ArgError(L, index, type.name);
    return object;
}

void PushObject(lua_State* L, Object* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    lua_pushlightuserdata(L, &kObjectsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    if (auto* box = static_cast<ObjectBox*>(lua_touserdata(L, -1)); box && box->ref.Get() == object) {
        lua_remove(L, -2);
        return;
    }
    // None yet, or one left by a destroyed object at the same address.
    lua_pop(L, 1);
    NewBox(L, *object);
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

void PushOwned(lua_State* L, std::shared_ptr<Object> object) {
    PushObject(L, object.get());
    if (auto* box = static_cast<ObjectBox*>(lua_touserdata(L, -1)); box && !box->owned) box->owned = std::move(object);
}

bool IsNull(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return true;
    const TypeInfo* type = nullptr;
    ObjectBox* box = BoxAt(L, index, &type);
    return box && !box->ref;
}

namespace detail {

void PushFields(lua_State* L, std::initializer_list<std::pair<const char*, float>> fields) {
    lua_createtable(L, 0, static_cast<int>(fields.size()));
    for (auto& [name, value] : fields) {
        lua_pushnumber(L, value);
        lua_setfield(L, -2, name);
    }
}

std::optional<float> TryFieldOf(lua_State* L, int i, const char* name, int position, std::optional<float> fallback) {
    if (lua_type(L, i) != LUA_TTABLE) return std::nullopt;
    if (i < 0) i = lua_gettop(L) + i + 1;
    lua_getfield(L, i, name);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_rawgeti(L, i, position);
    }
    const int type = lua_type(L, -1);
    const float value = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    if (type == LUA_TNUMBER) return value;
    if (type == LUA_TNIL) return fallback;
    return std::nullopt;
}

float FieldOf(lua_State* L, int i, const char* name, int position, std::string_view expected,
              std::optional<float> fallback) {
    if (lua_type(L, i) != LUA_TTABLE) ArgError(L, i, expected);
    if (const std::optional<float> value = TryFieldOf(L, i, name, position, fallback)) return *value;
    ArgError(L, i, std::string(expected) + " with a number '" + name + "'");
}

}  // namespace detail

std::optional<Color> Stack<Color>::Try(lua_State* L, int i) {
    const auto r = detail::TryFieldOf(L, i, "r", 1), g = detail::TryFieldOf(L, i, "g", 2);
    const auto b = detail::TryFieldOf(L, i, "b", 3), a = detail::TryFieldOf(L, i, "a", 4, 1.0f);
    if (!r || !g || !b || !a) return std::nullopt;
    return Color{*r, *g, *b, *a};
}

void Stack<RectOffset>::Push(lua_State* L, RectOffset o) {
    detail::PushFields(L, {{"left", static_cast<float>(o.left)},
                           {"right", static_cast<float>(o.right)},
                           {"top", static_cast<float>(o.top)},
                           {"bottom", static_cast<float>(o.bottom)}});
}

RectOffset Stack<RectOffset>::Check(lua_State* L, int i) {
    int sides[4];
    const char* names[] = {"left", "right", "top", "bottom"};
    for (int k = 0; k < 4; ++k) {
        const float v = detail::FieldOf(L, i, names[k], k + 1, "RectOffset");
        if (v != std::floor(v) || std::fabs(v) > 1e9f)
            ArgError(L, i, std::string("RectOffset with an integer '") + names[k] + "'");
        sides[k] = static_cast<int>(v);
    }
    return {sides[0], sides[1], sides[2], sides[3]};
}
}  // namespace host::platform::lua
