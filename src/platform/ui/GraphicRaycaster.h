#pragma once

#include "platform/scene/Component.h"

namespace host::platform {

// Makes the graphics of the canvas on its object reachable by the pointer.
// A graphic is tested by the raycaster of its nearest canvas: the graphics of
// a nested canvas without one of its own take no pointer events.
class GraphicRaycaster : public Component {
    HOST_OBJECT(GraphicRaycaster, Component)
};

}  // namespace host::platform
