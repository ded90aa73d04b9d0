#pragma once

#include <array>
#include <string>

#include "platform/scene/Transform.h"

namespace host::platform {

class Canvas;
class Engine;
class SceneObject;

// A layout value of a UI rectangle, read as the Vec2 it holds. Written
// whole, it notes a move (Transform::Moves), so that what caches places, as
// the event system's hit test does, knows to look again; its parts are
// therefore read-only.
class LayoutVec2 {
public:
    LayoutVec2(Vec2 value) : mValue(value) {}
    LayoutVec2(const LayoutVec2& other) : mValue(other.mValue) {}
    LayoutVec2& operator=(Vec2 value) {
        mValue = value;
        Transform::NoteMove();
        return *this;
    }
    LayoutVec2& operator=(const LayoutVec2& other) { return *this = other.mValue; }
    operator Vec2() const { return mValue; }

private:
    Vec2 mValue;

public:
    const float& x = mValue.x;
    const float& y = mValue.y;
};

// Templates set and read it as a Vec2.
template <>
struct FieldTraits<LayoutVec2> : FieldTraits<Vec2> {};

// The transform of a UI object: a rectangle placed by anchors within its
// parent's rectangle. Anchors and pivot are fractions of the parent's and
// the own rectangle; the anchored position is the pivot's offset from the
// anchor reference point; the size delta is what the rectangle adds to the
// distance between the anchors. A root canvas drives its own rectangle: it
// covers the screen, scaled by the canvas scaler.
class UIRect : public Transform {
    HOST_OBJECT(UIRect, Transform)

public:
    LayoutVec2 anchorMin{Vec2{0.5f, 0.5f}};
    LayoutVec2 anchorMax{Vec2{0.5f, 0.5f}};
    LayoutVec2 pivot{Vec2{0.5f, 0.5f}};
    LayoutVec2 anchoredPosition{Vec2{}};
    LayoutVec2 sizeDelta{Vec2{100, 100}};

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

// A new object whose transform is a UI rectangle, under a parent or at the top.
SceneObject& CreateUIObject(Engine& engine, std::string name, SceneObject* parent = nullptr);

}  // namespace host::platform
