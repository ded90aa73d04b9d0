#pragma once

#include "platform/scene/Component.h"

namespace host {

// The entry component on the first scene. Its start runs the start-up
// sequence; on a reload of the first scene it removes itself.
class Main : public platform::Component {
    HOST_OBJECT(Main, platform::Component)

public:
    void Start() override;
};

}  // namespace host
