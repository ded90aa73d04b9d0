#pragma once

#include "platform/scene/Component.h"

namespace host {

// Grows an object made for 720 x 1280 so that it still covers a screen of
// another aspect ratio.
class UIScreenAdjustor : public platform::Component {
    HOST_OBJECT(UIScreenAdjustor, platform::Component)

public:
    void Start() override;
};

}  // namespace host
