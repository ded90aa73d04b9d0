#pragma once

#include "platform/lua/LuaFunction.h"
#include "platform/lua/LuaRef.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"

namespace host {

// Reports presses and releases on its object to script functions, each
// with (scene object, event, data): the event comes before the data, unlike
// LuaListener's click.
class PointerListener : public platform::Component,
                        public platform::IPointerDownHandler,
                        public platform::IPointerUpHandler {
    HOST_OBJECT(PointerListener, platform::Component)

public:
    // The object's listener, attached when it has none; none for none.
    static PointerListener* Get(platform::SceneObject* go);
    static PointerListener* Get(platform::Component* com);
    // The same, then data replaces the listener's value.
    static PointerListener* Get(platform::SceneObject* go, platform::lua::LuaRef data);
    static PointerListener* Get(platform::Component* com, platform::lua::LuaRef data);

    void OnPointerDown(platform::PointerEventData& event) override;
    void OnPointerUp(platform::PointerEventData& event) override;
    void OnDestroy() override;

    platform::lua::LuaFunction PointerDown;
    platform::lua::LuaFunction PointerUp;
    platform::lua::LuaRef data;
};

}  // namespace host
