#pragma once

#include "platform/scene/Component.h"

namespace host::platform {

// Marks an object, with its children, as one that moves: its colliders are
// tested for trigger contacts against all others in every fixed step. It
// follows its transform; nothing pushes it.
class Rigidbody2D : public Component {
    HOST_OBJECT(Rigidbody2D, Component)
};

}  // namespace host::platform
