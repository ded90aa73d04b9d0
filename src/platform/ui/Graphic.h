#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace host::platform {

// Base of what a canvas draws inside a UI rectangle.
class Graphic : public Component {
    HOST_OBJECT(Graphic, Component)

public:
    Color color{};
    bool raycastTarget = true;
};

}  // namespace host::platform
