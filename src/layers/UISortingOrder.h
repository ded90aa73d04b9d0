#pragma once

#include "platform/scene/Component.h"

namespace host {

// Places its object a fixed number of steps above the canvas it sits in:
// its own canvas, when it has one, or else every renderer of the object and
// its children. Nothing changes without a canvas above.
class UISortingOrder : public platform::Component {
    HOST_OBJECT(UISortingOrder, platform::Component)

public:
    int orderInParent = 1;

    void Start() override { Reset(); }
    // Applies the order again, against the canvas's order now.
    void Reset();
};

}  // namespace host
