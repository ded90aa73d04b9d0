#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace host::platform {

// Base of what draws apart from the UI's graphics: sprites, tiles, particle
// effects, skeletal animations. Renderers draw in z order, then by sorting
// order; shown inside the UI, a renderer takes its place among the canvases
// by its sorting order, as a canvas of that order would.
class Renderer : public Component {
    HOST_OBJECT(Renderer, Component)

public:
    int sortingOrder = 0;

    // The renderers of an object and of all its descendants, inactive ones
    // included, parents before children.
    static std::vector<Renderer*> InTree(const SceneObject& root);
};

}  // namespace host::platform
