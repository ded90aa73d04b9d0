#pragma once

#include <functional>
#include <vector>

#include "platform/base/Event.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/LuaRef.h"
#include "platform/scene/Component.h"

namespace host {

// Reports the value changes of the control on its object to script
// functions, with the value the script handed to Get. At its start it binds
// to the first of: a text input field, a slider, a toggle, a scroll view, a
// dropdown; that one only, once. onChange gets (new value, data); a text
// field also reports the end of editing to onSubmit as (final text, data).
// A text field's events are subscribed only when their function is set at
// the start.
class UIListener : public platform::Component {
    HOST_OBJECT(UIListener, platform::Component)

public:
    // The object's listener, attached when it has none; none for none.
    static UIListener* Get(platform::SceneObject* go);
    static UIListener* Get(platform::Component* com);
    // The same, then data replaces the listener's value.
    static UIListener* Get(platform::SceneObject* go, platform::lua::LuaRef data);
    static UIListener* Get(platform::Component* com, platform::lua::LuaRef data);

    void Start() override;
    void OnDestroy() override;

    platform::lua::LuaFunction onChange;
    platform::lua::LuaFunction onSubmit;
    platform::lua::LuaRef data;

private:
    // Calls `handler`, when it holds a function then, on each of the widget's events.
    template <class W, class... A>
    void Subscribe(W& widget, platform::Event<A...> W::*event, platform::lua::LuaFunction UIListener::*handler);

    std::vector<std::function<void()>> mUnsubscribe;
};

}  // namespace host
