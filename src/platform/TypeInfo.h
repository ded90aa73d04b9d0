#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/lua/LuaCall.h"

namespace host::platform {

class Component;

// A field value as templates and scripts hand it over.
using Value = std::variant<bool, std::int64_t, double, std::string, Vec2, Vec3, Color>;

// ScriptOnly: a field that templates cannot set (a script function, an object).
enum class ValueKind { Bool, Int, Float, String, Vec2, Vec3, Color, ScriptOnly };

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
    requires std::is_same_v<F, Vec2> || std::is_same_v<F, Vec3> || std::is_same_v<F, Color>
struct FieldTraits<F> {
    static constexpr ValueKind kind = std::is_same_v<F, Vec2>   ? ValueKind::Vec2
                                      : std::is_same_v<F, Vec3> ? ValueKind::Vec3
                                                                : ValueKind::Color;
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
};

// A function scripts call: a method of the instance, or a static one.
struct MethodInfo {
    std::string name;
    lua::ScriptFunction call;
    bool isStatic;
};

// A variable of the class itself (a static field or property).
struct StaticFieldInfo {
    std::string name;
    std::function<void(lua_State*)> push;
    std::function<void(lua_State*, int)> assign;  // empty when read-only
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
    static const TypeInfo* Find(std::string_view name);
    // Every described class, by name.
    static std::vector<const TypeInfo*> All();
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : mInfo(info) {}

    // A data member. Values of the template kinds are also settable from
    // templates; the others (script functions, callbacks, objects) only
    // from scripts.
    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        FieldInfo field{std::move(name), ValueKind::ScriptOnly, nullptr, nullptr,
                        [member](lua_State* L, const Object& o) { lua::Push(L, static_cast<const T&>(o).*member); },
                        [member](lua_State* L, Object& o, int i) {
                            static_cast<T&>(o).*member = lua::Stack<F>::Check(L, i);
                        }};
        if constexpr (requires { FieldTraits<F>::kind; }) {
            using Traits = FieldTraits<F>;
            field.kind = Traits::kind;
            field.get = [member](const Object& o) { return Traits::To(static_cast<const T&>(o).*member); };
            field.set = [member](Object& o, const Value& v) { static_cast<T&>(o).*member = Traits::From(v); };
        }
        mInfo.fields.push_back(std::move(field));
        return *this;
    }

    // A value read through a getter (and written through a setter); like
    // fields, properties of the template kinds also serve templates.
    template <class G>
    TypeBuilder& Property(std::string name, G (T::*getter)() const) {
        return AddProperty(std::move(name), getter, nullptr);
    }

    template <class G, class S>
    TypeBuilder& Property(std::string name, G (T::*getter)() const, void (T::*setter)(S)) {
        return AddProperty(std::move(name), getter, setter);
    }

    // A member function scripts call as object:Name(...).
    template <auto M>
    TypeBuilder& Method(std::string name) {
        mInfo.methods.push_back(MethodInfo{std::move(name), &lua::MethodThunk<M>, false});
        return *this;
    }

    // A function of the class, Class.Name(...); several are told apart by
    // their number of arguments.
    template <auto... F>
    TypeBuilder& Static(std::string name) {
        if constexpr (sizeof...(F) == 1)
            mInfo.methods.push_back(MethodInfo{std::move(name), &lua::StaticThunk<F...>, true});
        else
            mInfo.methods.push_back(MethodInfo{std::move(name), &lua::OverloadThunk<F...>, true});
        return *this;
    }

    // A hand-written function of the class, for what a signature cannot say.
    TypeBuilder& Static(std::string name, lua::ScriptFunction call) {
        mInfo.methods.push_back(MethodInfo{std::move(name), call, true});
        return *this;
    }

    template <class F>
    TypeBuilder& StaticField(std::string name, F* variable) {
        mInfo.statics.push_back(StaticFieldInfo{
            std::move(name), [variable](lua_State* L) { lua::Push(L, *variable); },
            [variable](lua_State* L, int i) { *variable = lua::Stack<F>::Check(L, i); }});
        return *this;
    }

    template <class G>
    TypeBuilder& StaticProperty(std::string name, G (*getter)()) {
        mInfo.statics.push_back(StaticFieldInfo{std::move(name), [getter](lua_State* L) { lua::Push(L, getter()); },
                                                nullptr});
        return *this;
    }

    // Kept from scripts: the class serves the host alone.
    TypeBuilder& HostOnly() {
        mInfo.hostOnly = true;
        return *this;
    }

    static TypeInfo Build(std::string name, void (*describe)(TypeBuilder&));
    // A class with static members only.
    static TypeInfo BuildStatic(std::string name, void (*describe)(TypeBuilder&)) {
        TypeInfo info;
        info.name = std::move(name);
        TypeBuilder builder(info);
        describe(builder);
        return info;
    }

private:
    template <class S>
    static S SetterArgument(void (T::*)(S));

    // Setter is a member function taking the value, or nullptr.
    template <class G, class Setter>
    TypeBuilder& AddProperty(std::string name, G (T::*getter)() const, Setter setter) {
        constexpr bool writable = !std::is_null_pointer_v<Setter>;
        FieldInfo field{std::move(name), ValueKind::ScriptOnly, nullptr, nullptr,
                        [getter](lua_State* L, const Object& o) { lua::Push(L, (static_cast<const T&>(o).*getter)()); },
                        nullptr};
        if constexpr (writable)
            field.assign = [setter](lua_State* L, Object& o, int i) {
                using S = decltype(SetterArgument(setter));
                (static_cast<T&>(o).*setter)(lua::Stack<lua::ArgType<S>>::Check(L, i));
            };
        using F = std::decay_t<G>;
        if constexpr (requires { FieldTraits<F>::kind; }) {
            using Traits = FieldTraits<F>;
            field.kind = Traits::kind;
            field.get = [getter](const Object& o) { return Traits::To((static_cast<const T&>(o).*getter)()); };
            if constexpr (writable)
                field.set = [setter](Object& o, const Value& v) { (static_cast<T&>(o).*setter)(Traits::From(v)); };
        }
        mInfo.fields.push_back(std::move(field));
        return *this;
    }

    TypeInfo& mInfo;
};

struct TypeRegistrar {
    explicit TypeRegistrar(const TypeInfo& type) { TypeRegistry::Add(type); }
};

}  // namespace host::platform

// Inside a class: declares its description. Base is the described base class.
#define HOST_OBJECT(Class, Base)                                                  \
public:                                                                           \
    using BaseType = Base;                                                        \
    static const ::host::platform::TypeInfo& StaticType();                        \
    const ::host::platform::TypeInfo& Type() const override { return StaticType(); } \
    friend class ::host::platform::TypeBuilder<Class>;

// In the class's source file, followed by the body that lists its fields:
//   HOST_DESCRIBE(Image) { type.Field("fillAmount", &Image::fillAmount); }
#define HOST_DESCRIBE(Class)                                                       \
    static void Describe##Class(::host::platform::TypeBuilder<Class>& type);       \
    const ::host::platform::TypeInfo& Class::StaticType() {                        \
        static const ::host::platform::TypeInfo info =                            \
            ::host::platform::TypeBuilder<Class>::Build(#Class, &Describe##Class); \
        return info;                                                               \
    }                                                                              \
    static const ::host::platform::TypeRegistrar kRegistrar##Class(Class::StaticType()); \
    static void Describe##Class([[maybe_unused]] ::host::platform::TypeBuilder<Class>& type)

// In the source file of a class with static members only, followed by the
// body that lists them: HOST_DESCRIBE_STATIC(Util) { type.Static<&Util::Log>("Log"); }
#define HOST_DESCRIBE_STATIC(Class)                                                  \
    static void Describe##Class(::host::platform::TypeBuilder<Class>& type);         \
    static const ::host::platform::TypeInfo kType##Class =                           \
        ::host::platform::TypeBuilder<Class>::BuildStatic(#Class, &Describe##Class); \
    static const ::host::platform::TypeRegistrar kRegistrar##Class(kType##Class);    \
    static void Describe##Class([[maybe_unused]] ::host::platform::TypeBuilder<Class>& type)
