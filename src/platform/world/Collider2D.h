#pragma once

#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

class b2Body;

namespace host::platform {

// The base of the 2D shapes that take part in trigger contacts. Contacts are
// looked for in the fixed step between an object that moves (one with a
// Rigidbody2D on it or above it) and any other collider; when either of the
// two is a trigger, both objects' components hear OnTriggerEnter2D when the
// shapes begin to overlap and OnTriggerExit2D when they stop, once each per
// crossing. A collider that is disabled or destroyed while overlapping
// reports the exit at once.
class Collider2D : public Component {
    HOST_OBJECT(Collider2D, Component)

public:
    bool isTrigger = false;
    Vec2 offset;

    // The shape in the object's local space, as convex pieces (a box is one).
    virtual std::vector<std::vector<Vec2>> LocalPieces() const = 0;
    // Whether a world point lies inside the shape.
    bool OverlapPoint(Vec2 world) const;
    // The smallest world rectangle around the shape.
    Rect Bounds() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual bool ContainsLocal(Vec2 local) const = 0;
    // The shape changed: its pieces are made again in the next step.
    void ShapeChanged() { ++mShapeVersion; }

private:
    friend class Physics2D;

    b2Body* mBody = nullptr;
    Affine mPlaced{0, 0, 0, 0};  // the transform the body's pieces were made for
    unsigned mShapeVersion = 0, mBuiltVersion = ~0u;
};

}  // namespace host::platform
