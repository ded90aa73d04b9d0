#pragma once

#include <array>
#include <string>

#include "platform/scene/Transform.h"

namespace host::platform {

class Camera;
class Canvas;
class Engine;
class SceneObject;

// A layout value of a UI rectangle, read as the Vec2 it holds. Every write,
// of the whole or of x or y alone, notes a move (Transform::Moves), so that
// what caches places, as the event system's hit test does, knows to look
// again.
class LayoutVec2 {
public:
    // One coordinate of its value, read and written as a float.
    template <float Vec2::*Part>
    class Axis {
    public:
        explicit Axis(LayoutVec2& owner) : mOwner(owner) {}
        // Not copied: a copy would still read and write its owner, so that
        // `auto y = rect.anchoredPosition.y` would follow later moves.
        Axis(const Axis&) = delete;
        Axis& operator=(const Axis& other) { return *this = static_cast<float>(other); }
        Axis& operator=(float value) {
            mOwner.mValue.*Part = value;
            Transform::NoteMove();
            return *this;
        }
        Axis& operator+=(float delta) { return *this = *this + delta; }
        Axis& operator-=(float delta) { return *this = *this - delta; }
        operator float() const { return mOwner.mValue.*Part; }

    private:
        LayoutVec2& mOwner;
    };

    LayoutVec2(Vec2 value) : mValue(value) {}
    // The parts belong to this value, not to the one copied.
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
    Axis<&Vec2::x> x{*this};
    Axis<&Vec2::y> y{*this};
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

// A screen point (pixels, origin at the lower-left corner) in the local space
// of a rectangle, seen through the camera of the canvas it is on; none for a
// screen overlay, whose world space is the screen's pixels.
Vec2 ScreenPointToLocalPoint(const UIRect& rect, Vec2 screenPoint, const Camera* camera);

// A new object whose transform is a UI rectangle, under a parent or at the top.
SceneObject& CreateUIObject(Engine& engine, std::string name, SceneObject* parent = nullptr);

}  // namespace host::platform
