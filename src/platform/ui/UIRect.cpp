#include "platform/ui/UIRect.h"

#include <memory>

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace host::platform {

namespace {

SceneObject* NewUIObject(std::string name, Transform* parent) {
    return &CreateUIObject(Engine::Current(), std::move(name), parent ? &parent->Owner() : nullptr);
}

}  // namespace

// Scripts see the layout values as vectors.
namespace lua {
template <>
struct Stack<LayoutVec2> : Stack<Vec2> {};
}  // namespace lua

// Scripts make UI objects where they make the others.
HOST_EXTEND(SceneObject, UI) { type.Static<&NewUIObject>("NewUI"); }

SceneObject& CreateUIObject(Engine& engine, std::string name, SceneObject* parent) {
    return engine.CreateObject(std::move(name), parent, std::make_unique<UIRect>());
}

Vec2 ScreenPointToLocalPoint(const UIRect& rect, Vec2 screenPoint, const Camera* camera) {
    const Vec3 world = camera ? camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0}) : Vec3{screenPoint.x, screenPoint.y, 0};
    return rect.InverseTransformPoint(world).xy();
}

HOST_DESCRIBE(UIRect) {
    type.Field("anchorMin", &UIRect::anchorMin)
        .Field("anchorMax", &UIRect::anchorMax)
        .Field("pivot", &UIRect::pivot)
        .Field("anchoredPosition", &UIRect::anchoredPosition)
        .Field("sizeDelta", &UIRect::sizeDelta)
        .Property("offsetMin", &UIRect::OffsetMin, &UIRect::SetOffsetMin)
        .Property("offsetMax", &UIRect::OffsetMax, &UIRect::SetOffsetMax);
}

const Canvas* UIRect::RootCanvas() const {
    return mCanvas && mCanvas->IsRootCanvas() ? mCanvas : nullptr;
}

Rect UIRect::ParentRect() const {
    const auto* parent = dynamic_cast<const UIRect*>(Parent());
    return parent ? parent->GetRect() : Rect{};
}

Rect UIRect::GetRect() const {
    Vec2 size;
    if (const Canvas* canvas = RootCanvas()) {
        size = canvas->Size();
    } else {
        const Rect parent = ParentRect();
        size = Vec2::Scale(parent.size(), Vec2(anchorMax) - anchorMin) + sizeDelta;
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 UIRect::AnchorReference() const {
    const Rect parent = ParentRect();
    return parent.min() + Vec2::Scale(parent.size(), Lerp(anchorMin, anchorMax, pivot));
}

Vec3 UIRect::LocalPosition() const {
    if (const Canvas* canvas = RootCanvas()) {
        // The pivot's point of the screen, so that the rectangle covers it.
        const Vec2 p = Vec2::Scale(canvas->ScreenSize(), pivot);
        return {p.x, p.y, 0};
    }
    const Vec2 p = AnchorReference() + anchoredPosition;
    return {p.x, p.y, mLocalZ};
}

void UIRect::SetLocalPosition(Vec3 position) {
    if (RootCanvas()) return;
    anchoredPosition = position.xy() - AnchorReference();  // notes the move
    mLocalZ = position.z;
}

Vec3 UIRect::LocalScale() const {
    if (const Canvas* canvas = RootCanvas()) {
        const float s = canvas->ScaleFactor();
        return {s, s, 1};
    }
    return Transform::LocalScale();
}

Vec2 UIRect::OffsetMin() const { return Vec2(anchoredPosition) - Vec2::Scale(sizeDelta, pivot); }

void UIRect::SetOffsetMin(Vec2 value) {
    const Vec2 change = value - OffsetMin();
    sizeDelta = Vec2(sizeDelta) - change;
    anchoredPosition = Vec2(anchoredPosition) + Vec2::Scale(change, Vec2{1, 1} - pivot);
}

Vec2 UIRect::OffsetMax() const { return Vec2(anchoredPosition) + Vec2::Scale(sizeDelta, Vec2{1, 1} - pivot); }

void UIRect::SetOffsetMax(Vec2 value) {
    const Vec2 change = value - OffsetMax();
    sizeDelta = Vec2(sizeDelta) + change;
    anchoredPosition = Vec2(anchoredPosition) + Vec2::Scale(change, pivot);
}

std::array<Vec3, 4> UIRect::LocalCorners() const {
    const Rect r = GetRect();
    return {Vec3{r.x, r.y, 0}, Vec3{r.x, r.y + r.height, 0}, Vec3{r.x + r.width, r.y + r.height, 0},
            Vec3{r.x + r.width, r.y, 0}};
}

std::array<Vec3, 4> UIRect::WorldCorners() const {
    const Affine m = LocalToWorld();
    auto corners = LocalCorners();
    for (auto& c : corners) c = m.Apply(c);
    return corners;
}

}  // namespace host::platform
