#include "platform/ui/Canvas.h"

#include "platform/device/Device.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

HOST_DESCRIBE(Canvas) {
    type.Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Property("isRootCanvas", &Canvas::IsRootCanvas)
        .Property("scaleFactor", &Canvas::ScaleFactor);
}

bool Canvas::IsRootCanvas() const {
    for (SceneObject* o = Owner().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

int Canvas::DrawOrder() const {
    const Canvas* canvas = this;
    for (const SceneObject* o = Owner().Parent(); o && !canvas->overrideSorting; o = o->Parent())
        if (const auto* above = o->GetComponent<Canvas>()) canvas = above;
    return canvas->sortingOrder;
}

Vec2 Canvas::ScreenSize() {
    const auto& facts = Device::Facts();
    return {static_cast<float>(facts.screenWidth), static_cast<float>(facts.screenHeight)};
}

float Canvas::ScaleFactor() const {
    const auto* scaler = Owner().GetComponent<CanvasScaler>();
    return scaler ? scaler->ScaleFactor(ScreenSize()) : 1.0f;
}

Vec2 Canvas::Size() const { return ScreenSize() / ScaleFactor(); }

void Canvas::Awake() {
    if (auto* rect = dynamic_cast<UIRect*>(&GetTransform())) rect->mCanvas = this;
}

void Canvas::OnDestroy() {
    if (auto* rect = dynamic_cast<UIRect*>(&GetTransform())) rect->mCanvas = nullptr;
}

}  // namespace host::platform
