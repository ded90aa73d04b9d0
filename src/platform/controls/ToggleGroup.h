#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace host::platform {

class Toggle;

// Keeps at most one of its toggles on; unless it allows switching off, one
// of them always is once it has started.
class ToggleGroup : public Component {
    HOST_OBJECT(ToggleGroup, Component)

public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    void SetAllTogglesOff();
    // The toggles of the group that are on.
    std::vector<Toggle*> ActiveToggles() const;

    void Start() override;

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle& toggle);

    std::vector<Ref<Toggle>> mToggles;
};

}  // namespace host::platform
