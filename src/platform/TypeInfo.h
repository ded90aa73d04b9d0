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

namespace host::platform {

class Component;

// A field value as templates and scripts hand it over.
using Value = std::variant<bool, std::int64_t, double, std::string, Vec2, Vec3, Color>;

enum class ValueKind { Bool, Int, Float, String, Vec2, Vec3, Color };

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
    std::function<Value(const Object&)> get;
    std::function<void(Object&, const Value&)> set;  // empty when read-only
};

// The one description of a class: its name, base, fields and properties, and
// for components a factory and the hooks it overrides. Templates, the script
// binding and debug dumps all read this.
class TypeInfo {
public:
    enum Hook : unsigned { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };

    std::string name;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::function<std::unique_ptr<Component>()> create;  // components that templates can make
    unsigned hooks = 0;

    const FieldInfo* FindField(std::string_view fieldName) const;
    bool IsA(const TypeInfo& other) const;
};

// All described classes by name.
class TypeRegistry {
public:
    static void Add(const TypeInfo& type);
    static const TypeInfo* Find(std::string_view name);
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : mInfo(info) {}

    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        using Traits = FieldTraits<F>;
        mInfo.fields.push_back(FieldInfo{
            std::move(name), Traits::kind,
            [member](const Object& o) { return Traits::To(static_cast<const T&>(o).*member); },
            [member](Object& o, const Value& v) { static_cast<T&>(o).*member = Traits::From(v); }});
        return *this;
    }

    template <class G>
    TypeBuilder& Property(std::string name, G (T::*getter)() const) {
        using Traits = FieldTraits<std::decay_t<G>>;
        mInfo.fields.push_back(FieldInfo{
            std::move(name), Traits::kind,
            [getter](const Object& o) { return Traits::To((static_cast<const T&>(o).*getter)()); },
            nullptr});
        return *this;
    }

    template <class G, class S>
    TypeBuilder& Property(std::string name, G (T::*getter)() const, void (T::*setter)(S)) {
        using F = std::decay_t<G>;
        using Traits = FieldTraits<F>;
        mInfo.fields.push_back(FieldInfo{
            std::move(name), Traits::kind,
            [getter](const Object& o) { return Traits::To((static_cast<const T&>(o).*getter)()); },
            [setter](Object& o, const Value& v) { (static_cast<T&>(o).*setter)(Traits::From(v)); }});
        return *this;
    }

    static TypeInfo Build(std::string name, void (*describe)(TypeBuilder&));

private:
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
