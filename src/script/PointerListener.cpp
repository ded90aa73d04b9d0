#include "script/PointerListener.h"

#include <utility>

#include "platform/lua/TypeBuilder.h"
#include "platform/ui/PointerEventData.h"
#include "script/ListenerLookup.h"

namespace host {

using Lookup = ListenerLookup<PointerListener>;

HOST_DESCRIBE(PointerListener) {
    type.Field("PointerDown", &PointerListener::PointerDown)
        .Field("PointerUp", &PointerListener::PointerUp)
        .Field("data", &PointerListener::data)
        .Static<&Lookup::GetFor, &Lookup::GetWithData>("Get");
}

PointerListener* PointerListener::Get(platform::SceneObject* go) { return Lookup::Get(go); }
PointerListener* PointerListener::Get(platform::Component* com) { return Lookup::Get(com); }
PointerListener* PointerListener::Get(platform::SceneObject* go, platform::lua::LuaRef data) {
    return Lookup::Get(go, std::move(data));
}
PointerListener* PointerListener::Get(platform::Component* com, platform::lua::LuaRef data) {
    return Lookup::Get(com, std::move(data));
}

void PointerListener::OnPointerDown(platform::PointerEventData& event) {
    if (PointerDown) PointerDown.Call(&Owner(), &event, data);
}

void PointerListener::OnPointerUp(platform::PointerEventData& event) {
    if (PointerUp) PointerUp.Call(&Owner(), &event, data);
}

void PointerListener::OnDestroy() {
    PointerDown.Release();
    PointerUp.Release();
}

}  // namespace host
