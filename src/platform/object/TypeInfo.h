#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/base/Math.h"
#include "platform/object/Object.h"

// The script binding fills in how scripts reach each member; this header
// only names the VM's state, so that class headers stay free of it.
struct lua_State;

namespace host::platform {

class Component;
template <class T>
class TypeBuilder;

namespace lua {
using ScriptFunction = int (*)(lua_State*);
}

// A field value as templates and scripts hand it over.
using Value = std::variant<bool, std::int64_t, double, std::string, Vec2, Vec3, Color, RectOffset>;

// ScriptOnly: a field that templates cannot set (a script function, an object).
enum class ValueKind { Bool, Int, Float, String, Vec2, Vec3, Color, RectOffset, ScriptOnly };

std::string_view KindName(ValueKind kind);

// A value of the wrong kind for a field.
class FieldTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit FieldTypeError(ValueKind expected);  // "expects an integer"
};

template <class F>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static constexpr ValueKind kind = ValueKind::Bool;
    static Value To(bool v) { return v; }
    static bool From(const Value& v);
};

template <class F>
    requires(std::is_integral_v<F> && !std::is_same_v<F, bool>) || std::is_enum_v<F>
struct FieldTraits<F> {
    static constexpr ValueKind kind = ValueKind::Int;
    static Value To(F v) { return static_cast<std::int64_t>(v); }
    static F From(const Value& v);
};

template <class F>
    requires std::is_floating_point_v<F>
struct FieldTraits<F> {
    static constexpr ValueKind kind = ValueKind::Float;
    static Value To(F v) { return static_cast<double>(v); }
    static F From(const Value& v);
};

template <>
struct FieldTraits<std::string> {
    static constexpr ValueKind kind = ValueKind::String;
    static Value To(const std::string& v) { return v; }
    static std::string From(const Value& v);
};

template <class F>
    requires std::is_same_v<F, Vec2> || std::is_same_v<F, Vec3> || std::is_same_v<F, Color> ||
             std::is_same_v<F, RectOffset>
struct FieldTraits<F> {
    static constexpr ValueKind kind = std::is_same_v<F, Vec2>    ? ValueKind::Vec2
                                      : std::is_same_v<F, Vec3>  ? ValueKind::Vec3
                                      : std::is_same_v<F, Color> ? ValueKind::Color
                                                                 : ValueKind::RectOffset;
    static Value To(F v) { return v; }
    static F From(const Value& v) {
        if (auto* p = std::get_if<F>(&v)) return *p;
        throw FieldTypeError(kind);
    }
};

std::int64_t IntegerOf(const Value& v);
double NumberOf(const Value& v);

template <class F>
    requires(std::is_integral_v<F> && !std::is_same_v<F, bool>) || std::is_enum_v<F>
F FieldTraits<F>::From(const Value& v) {
    return static_cast<F>(IntegerOf(v));
}

template <class F>
    requires std::is_floating_point_v<F>
F FieldTraits<F>::From(const Value& v) {
    return static_cast<F>(NumberOf(v));
}

// One named field or property of a described class.
struct FieldInfo {
    std::string name;
    ValueKind kind;
    std::function<Value(const Object&)> get;           // empty for script-only fields
    std::function<void(Object&, const Value&)> set;    // empty when read-only or script-only
    std::function<void(lua_State*, const Object&)> push;
    std::function<void(lua_State*, Object&, int)> assign;  // from that stack index; empty when read-only
    std::string (*scriptType)();  // how the script API reference names its type
};

// A function scripts call: a method of the instance, or a static one.
struct MethodInfo {
    std::string name;
    lua::ScriptFunction call;
    bool isStatic;
    // For the script API reference, one form a line: "(integer, string):
    // SceneObject"; a hand-written function gives its form as text.
    std::string (*forms)() = nullptr;
    const char* form = nullptr;
};

// A variable of the class itself (a static field or property).
struct StaticFieldInfo {
    std::string name;
    std::function<void(lua_State*)> push;
    std::function<void(lua_State*, int)> assign;  // empty when read-only
    std::string (*scriptType)();
};

// The one description of a class: its name, base, fields, properties and
// functions, and for components a factory and the hooks it overrides.
// Templates, the script binding and debug dumps all read this.
class TypeInfo {
public:
    enum Hook : unsigned { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };

    std::string name;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<StaticFieldInfo> statics;
    std::function<std::unique_ptr<Component>()> create;  // components that templates can make
    unsigned hooks = 0;
    bool hostOnly = false;  // never shown to scripts

    const FieldInfo* FindField(std::string_view fieldName) const;
    bool IsA(const TypeInfo& other) const;
};

// All described classes by name.
class TypeRegistry {
public:
    static void Add(const TypeInfo& type);
    // Forgets the class, unless another one has taken its name since.
    static void Remove(const TypeInfo& type);
    static const TypeInfo* Find(std::string_view name);
    // Every described class, by name.
    static std::vector<const TypeInfo*> All();
};

struct TypeRegistrar {
    explicit TypeRegistrar(const TypeInfo& type) { TypeRegistry::Add(type); }
};

// Registers classes for as long as it lives: for classes that only some code
// should find by name (a test's own, described with
// HOST_DESCRIBE_UNREGISTERED). Each name then goes back to the class it
// named before, so that registrations may nest.
class ScopedTypeRegistration {
public:
    using Types = std::initializer_list<std::reference_wrapper<const TypeInfo>>;

    explicit ScopedTypeRegistration(Types types);
    ~ScopedTypeRegistration();
    ScopedTypeRegistration(const ScopedTypeRegistration&) = delete;
    ScopedTypeRegistration& operator=(const ScopedTypeRegistration&) = delete;

private:
    struct Entry {
        const TypeInfo* type;
        const TypeInfo* hidden;  // what the name named before, if anything
    };
    std::vector<Entry> mEntries;
};

}  // namespace host::platform

// Inside a class: declares its description. Base is the described base class.
#define HOST_OBJECT(Class, Base)                                                  \
public:                                                                           \
    using BaseType = Base;                                                        \
    static const ::host::platform::TypeInfo& StaticType();                        \
    const ::host::platform::TypeInfo& Type() const override { return StaticType(); } \
    friend class ::host::platform::TypeBuilder<Class>;

