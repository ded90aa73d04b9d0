#include "platform/lua/ClassBinder.h"

#include <unordered_map>

#include "platform/lua/ObjectBox.h"

namespace host::platform::lua {
namespace {

// What the member lookups of one class need, kept in the state as a
// userdata so that it dies with it.
struct BoundClass {
    const TypeInfo* type;
    std::unordered_map<std::string, const FieldInfo*> fields;         // by script name
    std::unordered_map<std::string, const StaticFieldInfo*> statics;  // by script name
};

// Methods are found in a table by a script closure, which the compiler
// inlines into traces; only fields and properties reach C++.
constexpr std::string_view kIndexFactory = R"lua(
local methods, get = ...
return function(self, key)
    local method = methods[key]
    if method ~= nil then return method end
    return get(self, key)
end
)lua";

BoundClass& ClassAt(lua_State* L) { return *static_cast<BoundClass*>(lua_touserdata(L, lua_upvalueindex(3))); }

int Collect(lua_State* L) {
    static_cast<ObjectBox*>(lua_touserdata(L, 1))->~ObjectBox();
    return 0;
}

int CollectClass(lua_State* L) {
    static_cast<BoundClass*>(lua_touserdata(L, 1))->~BoundClass();
    return 0;
}

int Equal(lua_State* L) {
    auto* a = static_cast<ObjectBox*>(lua_touserdata(L, 1));
    auto* b = static_cast<ObjectBox*>(lua_touserdata(L, 2));
    lua_pushboolean(L, a && b && a->ref.Get() == b->ref.Get());
    return 1;
}

int ToString(lua_State* L) {
    lua_rawgeti(L, lua_upvalueindex(1), 1);
    auto* type = static_cast<const TypeInfo*>(lua_touserdata(L, -1));
    auto* box = static_cast<ObjectBox*>(lua_touserdata(L, 1));
    lua_pushfstring(L, box->ref ? "%s: %p" : "destroyed %s: %p", type->name.c_str(), box->ref.Get());
    return 1;
}

[[noreturn]] void NoMember(lua_State* L, const BoundClass& bound, int keyIndex) {
    const char* key = lua_tostring(L, keyIndex);
    luaL_error(L, "%s has no member '%s'", bound.type->name.c_str(), key ? key : luaL_typename(L, keyIndex));
    __builtin_unreachable();
}

// The member named by the key in argument 2, or null.
template <class Member>
const Member* Find(lua_State* L, const std::unordered_map<std::string, const Member*>& members) {
    const char* key = lua_tostring(L, 2);
    auto it = key ? members.find(key) : members.end();
    return it == members.end() ? nullptr : it->second;
}

template <class Member>
void CheckWritable(lua_State* L, const BoundClass& bound, const Member& member) {
    if (!member.assign) luaL_error(L, "%s.%s is read-only", bound.type->name.c_str(), member.name.c_str());
}

int GetField(lua_State* L) {
    BoundClass& bound = ClassAt(L);
    Object& self = *CheckObject(L, 1, *bound.type, false);
    const FieldInfo* field = Find(L, bound.fields);
    if (!field) NoMember(L, bound, 2);
    return Guarded(L, [&] {
        field->push(L, self);
        return 1;
    });
}

int SetField(lua_State* L) {
    BoundClass& bound = ClassAt(L);
    Object& self = *CheckObject(L, 1, *bound.type, false);
    const FieldInfo* field = Find(L, bound.fields);
    if (!field) NoMember(L, bound, 2);
    CheckWritable(L, bound, *field);
    return Guarded(L, [&] {
        field->assign(L, self, 3);
        return 0;
    });
}

int GetStatic(lua_State* L) {
    BoundClass& bound = ClassAt(L);
    const StaticFieldInfo* field = Find(L, bound.statics);
    if (!field) NoMember(L, bound, 2);
    return Guarded(L, [&] {
        field->push(L);
        return 1;
    });
}

int SetStatic(lua_State* L) {
    BoundClass& bound = ClassAt(L);
    const StaticFieldInfo* field = Find(L, bound.statics);
    if (!field) {
        lua_rawset(L, 1);  // scripts may add their own entries to a class table
        return 0;
    }
    CheckWritable(L, bound, *field);
    return Guarded(L, [&] {
        field->assign(L, 3);
        return 0;
    });
}

// Pushes a C function over the bound class: upvalues name, first argument, class.
void PushMember(lua_State* L, lua_CFunction function, const std::string& name, int classIndex, int first) {
    lua_pushlstring(L, name.data(), name.size());
    lua_pushinteger(L, first);
    lua_pushvalue(L, classIndex);
    lua_pushcclosure(L, function, 3);
}

void PushRegistryTable(lua_State* L, char* key, const char* mode) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    if (mode) {
        lua_createtable(L, 0, 1);
        lua_pushstring(L, mode);
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
    }
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The metatable of references to objects of the class, on top of the stack.
// `factory` is the stack index of the compiled member lookup factory.
void MakeMetatable(lua_State* L, const TypeInfo& type, const Rename& rename, int classIndex, int factory) {
    lua_newtable(L);
    const int meta = lua_gettop(L);
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(&type));
    lua_rawseti(L, meta, 1);

    // Methods of the bases first, so that a class's own replace them.
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = &type; t; t = t->base) chain.insert(chain.begin(), t);
    lua_newtable(L);
    for (const TypeInfo* t : chain)
        for (auto& method : t->methods) {
            if (method.isStatic) continue;
            const std::string& name = rename(method.name);
            PushBound(L, method.call, t->name + "." + method.name, 2);
            lua_setfield(L, -2, name.c_str());
        }
    lua_pushvalue(L, factory);
    lua_insert(L, -2);
    PushMember(L, &GetField, type.name, classIndex, 1);
    lua_call(L, 2, 1);
    lua_setfield(L, meta, "__index");

    PushMember(L, &SetField, type.name, classIndex, -1);
    lua_setfield(L, meta, "__newindex");
    lua_pushcfunction(L, &Collect);
    lua_setfield(L, meta, "__gc");
    lua_pushcfunction(L, &Equal);
    lua_setfield(L, meta, "__eq");
    lua_pushvalue(L, meta);
    lua_pushcclosure(L, &ToString, 1);
    lua_setfield(L, meta, "__tostring");
}

int IsNullFunction(lua_State* L) {
    lua_pushboolean(L, IsNull(L, 1));
    return 1;
}

// Registers one class; `factory` as for MakeMetatable.
void BindClass(lua_State* L, const TypeInfo& type, const Rename& rename, int factory) {
    const int top = lua_gettop(L);

    // The class's lookups live in a userdata that the closures hold.
    void* memory = lua_newuserdata(L, sizeof(BoundClass));
    auto* bound = new (memory) BoundClass{&type, {}, {}};
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &CollectClass);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    const int classIndex = lua_gettop(L);
    for (const TypeInfo* t = &type; t; t = t->base)
        for (auto& field : t->fields) bound->fields.emplace(rename(field.name), &field);
    for (auto& field : type.statics) bound->statics.emplace(rename(field.name), &field);

    // The class table: static functions, and static variables through its metatable.
    lua_newtable(L);
    const int classTable = lua_gettop(L);
    for (auto& method : type.methods) {
        if (!method.isStatic) continue;
        PushBound(L, method.call, type.name + "." + method.name, 1);
        lua_setfield(L, classTable, rename(method.name).c_str());
    }
    if (!type.statics.empty()) {
        lua_createtable(L, 0, 2);
        PushMember(L, &GetStatic, type.name, classIndex, 1);
        lua_setfield(L, -2, "__index");
        PushMember(L, &SetStatic, type.name, classIndex, -1);
        lua_setfield(L, -2, "__newindex");
        lua_setmetatable(L, classTable);
    }

    if (type.IsA(Object::StaticType())) {
        PushRegistryTable(L, &kMetatablesKey, nullptr);
        lua_pushlightuserdata(L, const_cast<TypeInfo*>(&type));
        MakeMetatable(L, type, rename, classIndex, factory);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    lua_pushvalue(L, classTable);
    lua_setglobal(L, type.name.c_str());
    lua_settop(L, top);
}

}  // namespace

void BindClasses(LuaState& state, const Rename& rename) {
    lua_State* L = state.L();
    PushRegistryTable(L, &kObjectsKey, "v");
    lua_pop(L, 1);
    if (luaL_loadbuffer(L, kIndexFactory.data(), kIndexFactory.size(), "=index") != 0)
        throw std::runtime_error("cannot compile the member lookup");
    const int factory = lua_gettop(L);
    for (const TypeInfo* type : BoundClasses()) BindClass(L, *type, rename, factory);
    lua_pop(L, 1);
    const std::string isNull = "IsNull";
    state.SetGlobal(rename(isNull), &IsNullFunction);
}

std::vector<const TypeInfo*> BoundClasses() {
    std::vector<const TypeInfo*> classes{&Object::StaticType()};
    for (const TypeInfo* type : TypeRegistry::All())
        if (!type->hostOnly) classes.push_back(type);
    return classes;
}

}  // namespace host::platform::lua
