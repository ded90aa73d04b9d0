#pragma once

#include <memory>
#include <type_traits>

namespace host::platform {

class TypeInfo;

// Base of everything the engine owns and hands out by weak reference: scene
// objects and components. The life token outlives the object, so a Ref to a
// destroyed object reads as none instead of dangling.
class Object {
public:
    Object() : mLife(std::make_shared<Life>(Life{this})) {}
    virtual ~Object() { mLife->object = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const TypeInfo& StaticType();
    virtual const TypeInfo& Type() const { return StaticType(); }

    struct Life {
        Object* object;
    };
    std::shared_ptr<const Life> LifeToken() const { return mLife; }

private:
    std::shared_ptr<Life> mLife;
};

// A weak handle to an engine object: reads as none once the object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : mLife(object ? object->LifeToken() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return mLife ? static_cast<T*>(mLife->object) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }

private:
    std::shared_ptr<const Object::Life> mLife;
};

}  // namespace host::platform
