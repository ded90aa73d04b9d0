#pragma once

#include "platform/scene/Component.h"

namespace host {

// Keeps `scale` screen pixels per unit whatever the canvas scale.
class UINativeAdjustor : public platform::Component {
    HOST_OBJECT(UINativeAdjustor, platform::Component)

public:
    float scale = 1;

    void Start() override;
};

}  // namespace host
