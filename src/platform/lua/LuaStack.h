#pragma once

#include <lua.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/base/Math.h"
#include "platform/object/Object.h"
#include "platform/object/TypeInfo.h"

// Moving values between C++ and the script stack. Stack<T>::Push puts a T on
// the stack; Stack<T>::Check reads argument `index` as a T or raises a script
// error naming the bound function and the argument.
namespace host::platform::lua {

// Raises "bad argument #n to 'Class.Function' (expected expected, got what)".
// The bound function's name and its first argument's index are upvalues of
// every bound function, so the fast path pays nothing for them.
[[noreturn]] void ArgError(lua_State* L, int index, std::string_view expected);

// The object in argument `index` when it is an object of `type` (or derives
// from it); nil gives null when allowed. Anything else, or a destroyed
// object, raises an argument error.
Object* CheckObject(lua_State* L, int index, const TypeInfo& type, bool allowNil);
// Pushes a weak reference to the object, the same script value for the same
// living object; null pushes nil.
void PushObject(lua_State* L, Object* object);
// The same for an object that lives as long as something holds it: the
// script value holds it too.
void PushOwned(lua_State* L, std::shared_ptr<Object> object);
// Whether the value is nil or a reference to a destroyed object.
bool IsNull(lua_State* L, int index);

// Where a Stack has Try, it reads the value as Check does but gives none
// instead of raising.
template <class T, class Enable = void>
struct Stack;

template <class T>
T OrArgError(lua_State* L, int index, std::optional<T> value, std::string_view expected) {
    if (!value) ArgError(L, index, expected);
    return *std::move(value);
}

template <>
struct Stack<bool> {
    static std::string ScriptName() { return "boolean"; }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static std::optional<bool> Try(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TBOOLEAN) return std::nullopt;
        return lua_toboolean(L, i) != 0;
    }
    static bool Check(lua_State* L, int i) { return OrArgError(L, i, Try(L, i), "boolean"); }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>
struct Stack<T> {
    static std::string ScriptName() { return "integer"; }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static std::optional<T> Try(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TNUMBER) return std::nullopt;
        const lua_Number n = lua_tonumber(L, i);
        if (n != std::floor(n)) return std::nullopt;
        return static_cast<T>(static_cast<std::int64_t>(n));
    }
    static T Check(lua_State* L, int i) { return OrArgError(L, i, Try(L, i), "integer"); }
};

template <class T>
    requires std::is_floating_point_v<T>
struct Stack<T> {
    static std::string ScriptName() { return "number"; }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static std::optional<T> Try(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TNUMBER) return std::nullopt;
        return static_cast<T>(lua_tonumber(L, i));
    }
    static T Check(lua_State* L, int i) { return OrArgError(L, i, Try(L, i), "number"); }
};

// Strings are byte strings both ways: byte payloads cross as they are.
template <>
struct Stack<std::string_view> {
    static std::string ScriptName() { return "string"; }
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    // Numbers convert, as in the standard library's functions.
    static std::optional<std::string_view> Try(lua_State* L, int i) {
        size_t size = 0;
        const char* data = lua_tolstring(L, i, &size);
        if (!data) return std::nullopt;
        return std::string_view(data, size);
    }
    static std::string_view Check(lua_State* L, int i) { return OrArgError(L, i, Try(L, i), "string"); }
};

template <>
struct Stack<std::string> {
    static std::string ScriptName() { return "string"; }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::optional<std::string> Try(lua_State* L, int i) {
        if (auto v = Stack<std::string_view>::Try(L, i)) return std::string(*v);
        return std::nullopt;
    }
    static std::string Check(lua_State* L, int i) { return std::string(Stack<std::string_view>::Check(L, i)); }
};

template <>
struct Stack<const char*> {
    static std::string ScriptName() { return "string"; }
    static void Push(lua_State* L, const char* v) { lua_pushstring(L, v); }
};

// Vectors and colours are tables with x, y, z or r, g, b, a fields. Scripts
// may also give them as arrays, {1, 2, 3} or {r, g, b, a}, the form templates
// use, so that a value copied from a template works as it is.
namespace detail {
void PushFields(lua_State* L, std::initializer_list<std::pair<const char*, float>> fields);
// Field `name` of the table in argument i, or else its element `position`;
// `fallback` when both are absent, when given.
float FieldOf(lua_State* L, int i, const char* name, int position, std::string_view expected,
              std::optional<float> fallback = {});
// The same without raising: none when it is no number (or i no table).
std::optional<float> TryFieldOf(lua_State* L, int i, const char* name, int position,
                                std::optional<float> fallback = {});
}  // namespace detail

template <>
struct Stack<Vec2> {
    static std::string ScriptName() { return "Vector2"; }
    static void Push(lua_State* L, Vec2 v) { detail::PushFields(L, {{"x", v.x}, {"y", v.y}}); }
    static Vec2 Check(lua_State* L, int i) {
        return {detail::FieldOf(L, i, "x", 1, "Vector2"), detail::FieldOf(L, i, "y", 2, "Vector2")};
    }
};

template <>
struct Stack<Vec3> {
    static std::string ScriptName() { return "Vector3"; }
    static void Push(lua_State* L, Vec3 v) { detail::PushFields(L, {{"x", v.x}, {"y", v.y}, {"z", v.z}}); }
    // A missing z reads as 0, so a 2D vector serves where a 3D one is asked.
    static Vec3 Check(lua_State* L, int i) {
        return {detail::FieldOf(L, i, "x", 1, "Vector3"), detail::FieldOf(L, i, "y", 2, "Vector3"),
                detail::FieldOf(L, i, "z", 3, "Vector3", 0.0f)};
    }
};

template <>
struct Stack<Color> {
    static std::string ScriptName() { return "Color"; }
    static void Push(lua_State* L, Color c) { detail::PushFields(L, {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}); }
    static Color Check(lua_State* L, int i) {
        return {detail::FieldOf(L, i, "r", 1, "Color"), detail::FieldOf(L, i, "g", 2, "Color"),
                detail::FieldOf(L, i, "b", 3, "Color"), detail::FieldOf(L, i, "a", 4, "Color", 1.0f)};
    }
    static std::optional<Color> Try(lua_State* L, int i);
};

// Margins are tables with left, right, top and bottom integers, or the
// array {left, right, top, bottom}.
template <>
struct Stack<RectOffset> {
    static std::string ScriptName() { return "RectOffset"; }
    static void Push(lua_State* L, RectOffset o);
    static RectOffset Check(lua_State* L, int i);
};

template <class T>
concept EngineObject = std::is_base_of_v<Object, T>;

// Objects cross as weak references; nil is a null pointer.
template <EngineObject T>
struct Stack<T*> {
    static std::string ScriptName() { return T::StaticType().name + " or nil"; }
    static void Push(lua_State* L, T* object) { PushObject(L, object); }
    static T* Check(lua_State* L, int i) { return static_cast<T*>(CheckObject(L, i, T::StaticType(), true)); }
};

template <EngineObject T>
struct Stack<T&> {
    static std::string ScriptName() { return T::StaticType().name; }
    static void Push(lua_State* L, T& object) { PushObject(L, &object); }
    static T& Check(lua_State* L, int i) { return *static_cast<T*>(CheckObject(L, i, T::StaticType(), false)); }
};

template <EngineObject T>
struct Stack<Ref<T>> {
    static std::string ScriptName() { return T::StaticType().name + " or nil"; }
    static void Push(lua_State* L, const Ref<T>& object) { PushObject(L, object.Get()); }
    static Ref<T> Check(lua_State* L, int i) { return Ref<T>(Stack<T*>::Check(L, i)); }
};

// Objects that scripts may keep as long as they like, shared with the host
// (T derives from std::enable_shared_from_this): the script value holds the
// object too.
template <EngineObject T>
    requires requires(T& object) { object.weak_from_this(); }
struct Stack<std::shared_ptr<T>> {
    static std::string ScriptName() { return T::StaticType().name + " or nil"; }
    static void Push(lua_State* L, const std::shared_ptr<T>& object) { PushOwned(L, object); }
    static std::shared_ptr<T> Check(lua_State* L, int i) {
        T* object = Stack<T*>::Check(L, i);
        if (!object) return nullptr;
        auto shared = std::static_pointer_cast<T>(object->weak_from_this().lock());
        if (!shared) ArgError(L, i, T::StaticType().name);
        return shared;
    }
};

template <class T>
std::string ScriptTypeName();

// Arrays are tables indexed from 1.
template <class T>
struct Stack<std::vector<T>> {
    static std::string ScriptName() { return "array of " + ScriptTypeName<T>(); }
    static void Push(lua_State* L, const std::vector<T>& values) {
        lua_createtable(L, static_cast<int>(values.size()), 0);
        for (size_t i = 0; i < values.size(); ++i) {
            Stack<T>::Push(L, values[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
    }
    static std::optional<std::vector<T>> Try(lua_State* L, int i)
        requires requires { Stack<T>::Try(L, i); }
    {
        if (lua_type(L, i) != LUA_TTABLE) return std::nullopt;
        if (i < 0) i = lua_gettop(L) + i + 1;
        const size_t n = lua_objlen(L, i);
        std::vector<T> values;
        values.reserve(n);
        for (size_t k = 1; k <= n; ++k) {
            lua_rawgeti(L, i, static_cast<int>(k));
            std::optional<T> v = Stack<T>::Try(L, -1);
            lua_pop(L, 1);
            if (!v) return std::nullopt;
            values.push_back(*std::move(v));
        }
        return values;
    }
    // The whole array is read before the error, so that none is raised
    // while the values are held; elements that only check are each read
    // once before the array is built.
    static std::vector<T> Check(lua_State* L, int i)
        requires requires { Stack<T>::Check(L, i); }
    {
        if constexpr (requires { Stack<T>::Try(L, i); }) {
            return OrArgError(L, i, Try(L, i), ScriptName());
        } else {
            if (lua_type(L, i) != LUA_TTABLE) ArgError(L, i, ScriptName());
            const int n = static_cast<int>(lua_objlen(L, i));
            for (int k = 1; k <= n; ++k) {
                lua_rawgeti(L, i, k);
                static_cast<void>(Stack<T>::Check(L, lua_gettop(L)));
                lua_pop(L, 1);
            }
            std::vector<T> values;
            values.reserve(static_cast<std::size_t>(n));
            for (int k = 1; k <= n; ++k) {
                lua_rawgeti(L, i, k);
                values.push_back(Stack<T>::Check(L, lua_gettop(L)));
                lua_pop(L, 1);
            }
            return values;
        }
    }
};

template <class T>
struct Stack<std::optional<T>> {
    static std::string ScriptName() { return ScriptTypeName<T>() + " or nil"; }
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Stack<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    static std::optional<T> Check(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return std::nullopt;
        return Stack<T>::Check(L, i);
    }
    // Where T reads without raising, so does nil or a T: a host call's
    // result then skips the protected conversion.
    static std::optional<std::optional<T>> Try(lua_State* L, int i)
        requires requires { Stack<T>::Try(L, i); }
    {
        if (lua_isnoneornil(L, i)) return std::optional<std::optional<T>>(std::in_place);
        std::optional<T> v = Stack<T>::Try(L, i);
        if (!v) return std::nullopt;
        return std::optional<std::optional<T>>(std::in_place, std::move(v));
    }
};

// The type a bound function's parameter is read into: a copy for values,
// the object itself for references to engine objects.
template <class P>
using ArgType = std::conditional_t<std::is_lvalue_reference_v<P> && EngineObject<std::remove_cvref_t<P>>,
                                   std::remove_cvref_t<P>&, std::decay_t<P>>;

// How the script API reference names a value of type T: its Stack may say,
// or it is any script value.
template <class T>
std::string ScriptTypeName() {
    if constexpr (requires { Stack<ArgType<T>>::ScriptName(); })
        return Stack<ArgType<T>>::ScriptName();
    else
        return "any";
}

template <class T>
void Push(lua_State* L, T&& value) {
    Stack<ArgType<T>>::Push(L, std::forward<T>(value));
}

}  // namespace host::platform::lua
