#pragma once

#include "platform/scene/Component.h"

namespace host {

// Sizes the main camera so that world art of `pixelsPerUnit` pixels per unit
// lands on whole screen pixels, `ppuScale` screen pixels per art pixel.
class UIPixelPerfectCamera : public platform::Component {
    HOST_OBJECT(UIPixelPerfectCamera, platform::Component)

public:
    int ppuScale = 2;
    int pixelsPerUnit = 32;

    void Start() override;
};

}  // namespace host
