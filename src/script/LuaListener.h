#pragma once

#include "platform/lua/LuaFunction.h"
#include "platform/lua/LuaRef.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"

namespace host {

// Reports its object's start, clicks and destruction to script functions,
// with the value the script handed to Get.
class LuaListener : public platform::Component, public platform::IPointerClickHandler {
    HOST_OBJECT(LuaListener, platform::Component)

public:
    // The object's listener, attached when it has none; none for none. A
    // transform is a component: its object's listener.
    static LuaListener* Get(platform::SceneObject* go);
    static LuaListener* Get(platform::Component* com);
    // The same, then data replaces the listener's value.
    static LuaListener* Get(platform::SceneObject* go, platform::lua::LuaRef data);
    static LuaListener* Get(platform::Component* com, platform::lua::LuaRef data);

    void Start() override;
    void OnDestroy() override;
    void OnPointerClick(platform::PointerEventData& event) override;

    platform::lua::LuaFunction onStart;
    platform::lua::LuaFunction onDestroy;
    platform::lua::LuaFunction onClick;
    platform::lua::LuaRef data;
};

}  // namespace host
