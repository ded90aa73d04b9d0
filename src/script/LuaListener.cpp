#include "script/LuaListener.h"

#include <utility>

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerEventData.h"

namespace host {
namespace {

using platform::lua::LuaRef;

// Scripts hand a scene object or any of its components.
LuaListener* GetFor(platform::Object* object) { return LuaListener::Get(platform::SceneObject::Of(object)); }

LuaListener* GetWithData(platform::Object* object, LuaRef data) {
    return LuaListener::Get(platform::SceneObject::Of(object), std::move(data));
}

}  // namespace

HOST_DESCRIBE(LuaListener) {
    type.Field("onStart", &LuaListener::onStart)
        .Field("onDestroy", &LuaListener::onDestroy)
        .Field("onClick", &LuaListener::onClick)
        .Field("data", &LuaListener::data)
        .Static<&GetFor, &GetWithData>("Get");
}

LuaListener* LuaListener::Get(platform::SceneObject* go) {
    if (!go) return nullptr;
    auto* listener = go->GetComponent<LuaListener>();
    return listener ? listener : go->AddComponent<LuaListener>();
}

LuaListener* LuaListener::Get(platform::Component* com) { return Get(com ? &com->Owner() : nullptr); }

LuaListener* LuaListener::Get(platform::SceneObject* go, LuaRef data) {
    LuaListener* listener = Get(go);
    if (listener) listener->data = std::move(data);
    return listener;
}

LuaListener* LuaListener::Get(platform::Component* com, LuaRef data) {
    return Get(com ? &com->Owner() : nullptr, std::move(data));
}

void LuaListener::Start() {
    if (onStart) onStart.Call(data);
}

void LuaListener::OnPointerClick(platform::PointerEventData& event) {
    if (onClick) onClick.Call(&Owner(), data, &event);
}

void LuaListener::OnDestroy() {
    if (onDestroy) {
        onDestroy.Call(data);
        onDestroy.Release();
    }
    onStart.Release();
    onClick.Release();
    data.Release();
}

}  // namespace host
