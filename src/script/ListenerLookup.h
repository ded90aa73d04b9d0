#pragma once

#include <utility>

#include "platform/lua/LuaRef.h"
#include "platform/scene/SceneObject.h"

namespace host {

// The Get forms the listener classes share: the scene object's listener of
// class T, attached when it has none, for a scene object or any of its
// components (a transform is one); none for none.
template <class T>
struct ListenerLookup {
    static T* Get(platform::SceneObject* go) {
        if (!go) return nullptr;
        auto* listener = go->GetComponent<T>();
        return listener ? listener : go->AddComponent<T>();
    }
    static T* Get(platform::Component* com) { return Get(com ? &com->Owner() : nullptr); }
    // The same, then data replaces the listener's value; its functions stay.
    static T* Get(platform::SceneObject* go, platform::lua::LuaRef data) {
        T* listener = Get(go);
        if (listener) listener->data = std::move(data);
        return listener;
    }
    static T* Get(platform::Component* com, platform::lua::LuaRef data) {
        return Get(com ? &com->Owner() : nullptr, std::move(data));
    }

    // What scripts call: they hand a scene object or any of its components.
    static T* GetFor(platform::Object* object) { return Get(platform::SceneObject::Of(object)); }
    static T* GetWithData(platform::Object* object, platform::lua::LuaRef data) {
        return Get(platform::SceneObject::Of(object), std::move(data));
    }
};

}  // namespace host
