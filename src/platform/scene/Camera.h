#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace host::platform {

// An orthographic camera looking down the z axis at the 2D world: the view
// is 2 x orthographicSize world units high, as wide as the screen's aspect
// makes it, centred on the camera's position. Screen points are in pixels
// from the screen's lower-left corner, y up; z is the distance along the
// view, kept as it is.
class Camera : public Component {
    HOST_OBJECT(Camera, Component)

public:
    float orthographicSize = 5;  // half the view height in world units

    // The first enabled camera on an active object tagged "MainCamera".
    static Camera* Main();

    // Half the view's width and height in world units.
    Vec2 HalfViewSize() const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;

private:
    static Vec2 ScreenSize();
};

}  // namespace host::platform
