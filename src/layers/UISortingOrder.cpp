#include "layers/UISortingOrder.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace host {
namespace {

const platform::Canvas* CanvasAbove(const platform::SceneObject& go) {
    for (const platform::SceneObject* o = go.Parent(); o; o = o->Parent())
        if (const auto* canvas = o->GetComponent<platform::Canvas>()) return canvas;
    return nullptr;
}

}  // namespace

HOST_DESCRIBE(UISortingOrder) {
    type.Field("orderInParent", &UISortingOrder::orderInParent).Method<&UISortingOrder::Reset>("Reset");
}

void UISortingOrder::Reset() {
    platform::SceneObject& go = Owner();
    const platform::Canvas* above = CanvasAbove(go);
    if (auto* own = go.GetComponent<platform::Canvas>()) {
        if (!above) return;
        own->overrideSorting = true;
        own->sortingOrder = above->DrawOrder() + orderInParent;
        return;
    }
    if (!above) return;
    for (platform::Renderer* renderer : platform::Renderer::InTree(go))
        renderer->sortingOrder = above->DrawOrder() + orderInParent;
}

}  // namespace host
