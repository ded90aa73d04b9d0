#pragma once

#include "platform/scene/Component.h"

namespace host::platform {

// Base of what draws outside the UI's graphics: sprites, tiles, particles,
// skeletons. Renderers draw in z order, then by sorting order; shown inside
// the UI, the sorting order places them among the canvases.
class Renderer : public Component {
    HOST_OBJECT(Renderer, Component)

public:
    int sortingOrder = 0;
};

}  // namespace host::platform
