#include "script/UIListener.h"

#include <utility>

#include "platform/controls/Dropdown.h"
#include "platform/controls/InputField.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/Slider.h"
#include "platform/controls/Toggle.h"
#include "platform/lua/TypeBuilder.h"
#include "script/ListenerLookup.h"

namespace host {

using Lookup = ListenerLookup<UIListener>;

HOST_DESCRIBE(UIListener) {
    type.Field("onChange", &UIListener::onChange)
        .Field("onSubmit", &UIListener::onSubmit)
        .Field("data", &UIListener::data)
        .Static<&Lookup::GetFor, &Lookup::GetWithData>("Get");
}

UIListener* UIListener::Get(platform::SceneObject* go) { return Lookup::Get(go); }
UIListener* UIListener::Get(platform::Component* com) { return Lookup::Get(com); }
UIListener* UIListener::Get(platform::SceneObject* go, platform::lua::LuaRef data) {
    return Lookup::Get(go, std::move(data));
}
UIListener* UIListener::Get(platform::Component* com, platform::lua::LuaRef data) {
    return Lookup::Get(com, std::move(data));
}

template <class W, class... A>
void UIListener::Subscribe(W& widget, platform::Event<A...> W::*event,
                           platform::lua::LuaFunction UIListener::*handler) {
    const int id = (widget.*event).Subscribe([this, handler](A... value) {
        // Copies: the script may replace either while it runs.
        const platform::lua::LuaFunction call = this->*handler;
        const platform::lua::LuaRef given = data;
        if (call) call.Call(value..., given);
    });
    mUnsubscribe.push_back([target = platform::Ref<W>(&widget), event, id] {
        if (W* w = target.Get()) (w->*event).Unsubscribe(id);
    });
}

void UIListener::Start() {
    platform::SceneObject& go = Owner();
    if (auto* field = go.GetComponent<platform::InputField>()) {
        if (onChange) Subscribe(*field, &platform::InputField::onValueChanged, &UIListener::onChange);
        if (onSubmit) Subscribe(*field, &platform::InputField::onEndEdit, &UIListener::onSubmit);
    } else if (auto* slider = go.GetComponent<platform::Slider>()) {
        Subscribe(*slider, &platform::Slider::onValueChanged, &UIListener::onChange);
    } else if (auto* toggle = go.GetComponent<platform::Toggle>()) {
        Subscribe(*toggle, &platform::Toggle::onValueChanged, &UIListener::onChange);
    } else if (auto* scroll = go.GetComponent<platform::ScrollView>()) {
        Subscribe(*scroll, &platform::ScrollView::onValueChanged, &UIListener::onChange);
    } else if (auto* dropdown = go.GetComponent<platform::Dropdown>()) {
        Subscribe(*dropdown, &platform::Dropdown::onValueChanged, &UIListener::onChange);
    }
}

void UIListener::OnDestroy() {
    for (auto& unsubscribe : mUnsubscribe) unsubscribe();
    mUnsubscribe.clear();
    onChange.Release();
    onSubmit.Release();
    data.Release();
}

}  // namespace host
