#pragma once

#include "platform/lua/LuaFunction.h"
#include "platform/lua/LuaRef.h"
#include "platform/scene/Component.h"

namespace host {

// A one-shot delayed script call: once delayTime seconds of real time have
// passed (the time scale plays no part, so a paused game still gets it),
// the component disables itself and calls onFinish(data). Get enables it
// again for the next call; delayTime has to be set anew.
class UIDelayCall : public platform::Component {
    HOST_OBJECT(UIDelayCall, platform::Component)

public:
    // The object's delayed call, attached when it has none, enabled; none for none.
    static UIDelayCall* Get(platform::SceneObject* go);
    // The same for the object of a component (a transform is one).
    static UIDelayCall* Get(platform::Component* com);

    platform::lua::LuaFunction onFinish;
    float delayTime = 0;  // seconds
    platform::lua::LuaRef data;

    void Update() override;
    void OnDestroy() override;
};

}  // namespace host
