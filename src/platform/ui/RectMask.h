#pragma once

#include "platform/scene/Component.h"

namespace host::platform {

// Clips what is drawn below its object, and what the pointer reaches there,
// to its rectangle on the screen (the rectangle's bounds, within those of the
// masks above it): the viewport of a scroll view shows only the rows inside
// it, and a row scrolled out of it takes no press. Masks act within their
// sorting canvas; a nested canvas that sorts on its own is not clipped.
class RectMask : public Component {
    HOST_OBJECT(RectMask, Component)
};

}  // namespace host::platform
