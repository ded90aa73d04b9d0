#pragma once

#include "platform/scene/Component.h"

namespace host {

// Gives its object an absolute sorting order, applied at start and again
// whenever the object is enabled: as UI, through a canvas of its own that
// overrides sorting (with a raycaster, so its elements still take pointer
// events); otherwise on every renderer of the object and its children.
class UIDepth : public platform::Component {
    HOST_OBJECT(UIDepth, platform::Component)

public:
    int order = 2;
    bool isUI = true;

    void OnEnable() override;
    void Start() override;

private:
    void Apply();

    bool mStarted = false;
};

}  // namespace host
