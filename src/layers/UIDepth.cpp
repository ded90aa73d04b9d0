#include "layers/UIDepth.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"

namespace host {

HOST_DESCRIBE(UIDepth) { type.Field("order", &UIDepth::order).Field("isUI", &UIDepth::isUI); }

void UIDepth::OnEnable() {
    if (mStarted) Apply();  // the first enable comes before start, which applies
}

void UIDepth::Start() {
    mStarted = true;
    Apply();
}

void UIDepth::Apply() {
    platform::SceneObject& go = Owner();
    if (!isUI) {
        for (platform::Renderer* renderer : platform::Renderer::InTree(go)) renderer->sortingOrder = order;
        return;
    }
    auto* canvas = go.GetComponent<platform::Canvas>();
    if (!canvas) canvas = go.AddComponent<platform::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = order;
    if (!go.GetComponent<platform::GraphicRaycaster>()) go.AddComponent<platform::GraphicRaycaster>();
}

}  // namespace host
