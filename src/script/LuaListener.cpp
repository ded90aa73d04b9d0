#include "script/LuaListener.h"

#include <utility>

#include "platform/lua/TypeBuilder.h"
#include "platform/ui/PointerEventData.h"
#include "script/ListenerLookup.h"

namespace host {

using Lookup = ListenerLookup<LuaListener>;

HOST_DESCRIBE(LuaListener) {
    type.Field("onStart", &LuaListener::onStart)
        .Field("onDestroy", &LuaListener::onDestroy)
        .Field("onClick", &LuaListener::onClick)
        .Field("data", &LuaListener::data)
        .Static<&Lookup::GetFor, &Lookup::GetWithData>("Get");
}

LuaListener* LuaListener::Get(platform::SceneObject* go) { return Lookup::Get(go); }
LuaListener* LuaListener::Get(platform::Component* com) { return Lookup::Get(com); }
LuaListener* LuaListener::Get(platform::SceneObject* go, platform::lua::LuaRef data) {
    return Lookup::Get(go, std::move(data));
}
LuaListener* LuaListener::Get(platform::Component* com, platform::lua::LuaRef data) {
    return Lookup::Get(com, std::move(data));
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
