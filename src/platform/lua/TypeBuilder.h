#pragma once

// What a source file that describes a class includes: the builder of its
// description, which makes the script binding of every member. Class
// headers include only platform/object/TypeInfo.h.
#include <string>
#include <type_traits>
#include <utility>

#include "platform/lua/LuaCall.h"
#include "platform/object/TypeInfo.h"

namespace host::platform {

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
                        },
                        &lua::ScriptTypeName<F>};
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

    // A member function scripts call as object:Name(...); several are told
    // apart by their number of arguments.
    template <auto... M>
    TypeBuilder& Method(std::string name) {
        if constexpr (sizeof...(M) == 1)
            mInfo.methods.push_back(
                MethodInfo{std::move(name), &lua::MethodThunk<M...>, false, &lua::SignatureText<M...>});
        else
            mInfo.methods.push_back(
                MethodInfo{std::move(name), &lua::MethodOverloadThunk<M...>, false, &lua::SignatureText<M...>});
        return *this;
    }

    // A function of the class, Class.Name(...); several are told apart by
    // their number of arguments.
    template <auto... F>
    TypeBuilder& Static(std::string name) {
        if constexpr (sizeof...(F) == 1)
            mInfo.methods.push_back(MethodInfo{std::move(name), &lua::StaticThunk<F...>, true, &lua::SignatureText<F...>});
        else
            mInfo.methods.push_back(
                MethodInfo{std::move(name), &lua::OverloadThunk<F...>, true, &lua::SignatureText<F...>});
        return *this;
    }

    // A hand-written function of the class, for what a signature cannot say;
    // `form` tells the reader, as "(string name, any...): any".
    TypeBuilder& Static(std::string name, lua::ScriptFunction call, const char* form) {
        mInfo.methods.push_back(MethodInfo{std::move(name), call, true, nullptr, form});
        return *this;
    }

    template <class F>
    TypeBuilder& StaticField(std::string name, F* variable) {
        mInfo.statics.push_back(StaticFieldInfo{
            std::move(name), [variable](lua_State* L) { lua::Push(L, *variable); },
            [variable](lua_State* L, int i) { *variable = lua::Stack<F>::Check(L, i); }, &lua::ScriptTypeName<F>});
        return *this;
    }

    template <class G>
    TypeBuilder& StaticProperty(std::string name, G (*getter)()) {
        mInfo.statics.push_back(StaticFieldInfo{std::move(name), [getter](lua_State* L) { lua::Push(L, getter()); },
                                                nullptr, &lua::ScriptTypeName<G>});
        return *this;
    }

    // A value of the class that never changes.
    template <class V>
    TypeBuilder& Constant(std::string name, V value) {
        mInfo.statics.push_back(StaticFieldInfo{std::move(name), [value](lua_State* L) { lua::Push(L, value); },
                                                nullptr, &lua::ScriptTypeName<V>});
        return *this;
    }

    // Kept from scripts: the class serves the host alone.
    TypeBuilder& HostOnly() {
        mInfo.hostOnly = true;
        return *this;
    }

    // A class described here: its base, and what its root class adds (a
    // component's factory and hooks).
    static TypeInfo Build(std::string name, void (*describe)(TypeBuilder&)) {
        TypeInfo info;
        info.name = std::move(name);
        info.base = &T::BaseType::StaticType();
        if constexpr (requires { T::template CompleteType<T>(info); }) T::template CompleteType<T>(info);
        TypeBuilder builder(info);
        describe(builder);
        return info;
    }
    // A class with static members only.
    static TypeInfo BuildStatic(std::string name, void (*describe)(TypeBuilder&)) {
        TypeInfo info;
        info.name = std::move(name);
        TypeBuilder builder(info);
        describe(builder);
        return info;
    }
    // More functions for a class described in a module below this one, which
    // cannot know them. Descriptions are completed while the program starts,
    // before anything reads them.
    static bool Extend(void (*describe)(TypeBuilder&)) {
        TypeBuilder builder(const_cast<TypeInfo&>(T::StaticType()));
        describe(builder);
        return true;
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
                        nullptr, &lua::ScriptTypeName<G>};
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

}  // namespace host::platform

// In the class's source file, followed by the body that lists its fields:
//   HOST_DESCRIBE(Image) { type.Field("fillAmount", &Image::fillAmount); }
#define HOST_DESCRIBE(Class)                                                             \
    static const ::host::platform::TypeRegistrar kRegistrar##Class(Class::StaticType()); \
    HOST_DESCRIBE_UNREGISTERED(Class)

// The same description without the registration by name: templates and
// script states find the class only while a ScopedTypeRegistration holds it.
// For classes that serve some code only, such as a test's own.
#define HOST_DESCRIBE_UNREGISTERED(Class)                                          \
    static void Describe##Class(::host::platform::TypeBuilder<Class>& type);       \
    const ::host::platform::TypeInfo& Class::StaticType() {                        \
        static ::host::platform::TypeInfo info =                                  \
            ::host::platform::TypeBuilder<Class>::Build(#Class, &Describe##Class); \
        return info;                                                               \
    }                                                                              \
    static void Describe##Class([[maybe_unused]] ::host::platform::TypeBuilder<Class>& type)

// In the source file of a class with static members only, followed by the
// body that lists them: HOST_DESCRIBE_STATIC(Util) { type.Static<&Util::Log>("Log"); }
#define HOST_DESCRIBE_STATIC(Class)                                                  \
    static void Describe##Class(::host::platform::TypeBuilder<Class>& type);         \
    static const ::host::platform::TypeInfo kType##Class =                           \
        ::host::platform::TypeBuilder<Class>::BuildStatic(#Class, &Describe##Class); \
    static const ::host::platform::TypeRegistrar kRegistrar##Class(kType##Class);    \
    static void Describe##Class([[maybe_unused]] ::host::platform::TypeBuilder<Class>& type)

// In a higher module's source file, followed by a body that adds functions
// to a class of a lower one: HOST_EXTEND(SceneObject, UI) { type.Static<&NewUI>("NewUI"); }
#define HOST_EXTEND(Class, Part)                                                              \
    static void Extend##Class##Part(::host::platform::TypeBuilder<Class>& type);              \
    static const bool kExtended##Class##Part =                                               \
        ::host::platform::TypeBuilder<Class>::Extend(&Extend##Class##Part);                  \
    static void Extend##Class##Part([[maybe_unused]] ::host::platform::TypeBuilder<Class>& type)
