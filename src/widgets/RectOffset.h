#pragma once

#include "platform/object/Object.h"
#include "platform/object/TypeInfo.h"

namespace host {

// Space kept inside a rectangle's edges, in whole UI units. An object of
// its own, so that a script changes its owner's by `owner.padding.top = 10`.
class RectOffset : public platform::Object {
    HOST_OBJECT(RectOffset, platform::Object)

public:
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    // Both sides of an axis together.
    float Horizontal() const { return static_cast<float>(left) + static_cast<float>(right); }
    float Vertical() const { return static_cast<float>(top) + static_cast<float>(bottom); }
};

}  // namespace host
