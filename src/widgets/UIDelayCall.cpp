#include "widgets/UIDelayCall.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host {
namespace {

// What scripts call: they hand a scene object or any of its components.
UIDelayCall* GetFor(platform::Object* object) { return UIDelayCall::Get(platform::SceneObject::Of(object)); }

}  // namespace

HOST_DESCRIBE(UIDelayCall) {
    type.Field("onFinish", &UIDelayCall::onFinish)
        .Field("delayTime", &UIDelayCall::delayTime)
        .Field("data", &UIDelayCall::data)
        .Static<&GetFor>("Get");
}

UIDelayCall* UIDelayCall::Get(platform::SceneObject* go) {
    if (!go) return nullptr;
    auto* call = go->GetComponent<UIDelayCall>();
    if (!call) call = go->AddComponent<UIDelayCall>();
    call->SetEnabled(true);
    return call;
}

UIDelayCall* UIDelayCall::Get(platform::Component* com) { return Get(com ? &com->Owner() : nullptr); }

void UIDelayCall::Update() {
    delayTime -= static_cast<float>(GetEngine().Time().unscaledDeltaTime);
    if (delayTime > 0) return;
    SetEnabled(false);
    // Copies: the script may replace either, or destroy the object, while it runs.
    const platform::lua::LuaFunction call = onFinish;
    const platform::lua::LuaRef given = data;
    if (call) call.Call(given);
}

void UIDelayCall::OnDestroy() {
    onFinish.Release();
    data.Release();
}

}  // namespace host
