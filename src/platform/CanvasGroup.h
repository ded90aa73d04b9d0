#pragma once

#include "platform/Component.h"

namespace host::platform {

// Multiplies the alpha of everything drawn under its object.
class CanvasGroup : public Component {
    HOST_OBJECT(CanvasGroup, Component)

public:
    float alpha = 1;
};

}  // namespace host::platform
