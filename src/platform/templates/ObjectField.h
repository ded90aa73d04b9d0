#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/object/TypeInfo.h"
#include "platform/templates/FieldRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace host::platform {

// A component field that refers to another object of the same template, or
// to one of its components (a slider's fill rectangle, a toggle's group).
// Templates set it by a path relative to the component's object,
// {"object": "Fill Area/Fill"}: child names, after as many leading ".." as
// it takes to go up ("" is the object itself); the path is followed once the whole tree is built, before any of
// its hooks run. The classes with such fields register them once:
//   const ObjectField::Registrar kFill(Slider::StaticType(), "fillRect", &Slider::fillRect);
struct ObjectField : FieldRegistry<ObjectField> {
    std::string name;
    // Sets the field from the object the path leads to; false when that
    // object lacks the component the field holds.
    std::function<bool(Object&, SceneObject&)> set;
    // The object the field refers to (that of the component it holds), or none.
    std::function<SceneObject*(const Object&)> target;

    // The object at a path relative to `from`, or none.
    static SceneObject* Follow(SceneObject& from, std::string_view path);

    struct Registrar {
        template <class T, class C>
        Registrar(const TypeInfo& type, std::string name, Ref<C> T::*member) {
            Add(type, ObjectField{{}, std::move(name),
                                  [member](Object& o, SceneObject& target) {
                                      C* found = nullptr;
                                      if constexpr (std::is_same_v<C, SceneObject>)
                                          found = &target;
                                      else if constexpr (std::is_base_of_v<Transform, C>)
                                          found = dynamic_cast<C*>(&target.GetTransform());
                                      else
                                          found = target.GetComponent<C>();
                                      static_cast<T&>(o).*member = found;
                                      return found != nullptr;
                                  },
                                  [member](const Object& o) {
                                      return SceneObject::Of((static_cast<const T&>(o).*member).Get());
                                  }});
        }
    };
};

}  // namespace host::platform
