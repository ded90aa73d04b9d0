#pragma once

#include <array>
#include <string>

#include "platform/scene/Transform.h"

namespace host::platform {

class Camera;
class Canvas;
class Engine;
class SceneObject;

// The transform of a UI object: a rectangle placed by anchors within its
// parent's rectangle. Anchors and pivot are fractions of the parent's and
// the own rectangle; the anchored position is the pivot's offset from the
// anchor reference point; the size delta is what the rectangle adds to the
// distance between the anchors. A root canvas drives its own rectangle: it
// covers the screen, scaled by the canvas scaler.
class UIRect : public Transform {
    HOST_OBJECT(UIRect, Transform)

public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // In local space: the pivot is at the origin.
    Rect GetRect() const;
    Vec2 OffsetMin() const;  // lower-left corner relative to the lower-left anchor
    void SetOffsetMin(Vec2 value);
    Vec2 OffsetMax() const;  // upper-right corner relative to the upper-right anchor
    void SetOffsetMax(Vec2 value);
    // Lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> LocalCorners() const;
    std::array<Vec3, 4> WorldCorners() const;

    Vec3 LocalPosition() const override;
    void SetLocalPosition(Vec3 position) override;
    Vec3 LocalScale() const override;

private:
    friend class Canvas;
    const Canvas* RootCanvas() const;  // the canvas that drives this rectangle, if any
    Rect ParentRect() const;
    Vec2 AnchorReference() const;

    const Canvas* mCanvas = nullptr;  // a canvas on this object
    float mLocalZ = 0;
};

// A screen point (pixels, origin at the lower-left corner) in the local space
// of a rectangle, seen through the camera of the canvas it is on; none for a
// screen overlay, whose world space is the screen's pixels.
Vec2 ScreenPointToLocalPoint(const UIRect& rect, Vec2 screenPoint, const Camera* camera);

// A new object whose transform is a UI rectangle, under a parent or at the top.
SceneObject& CreateUIObject(Engine& engine, std::string name, SceneObject* parent = nullptr);

}  // namespace host::platform
