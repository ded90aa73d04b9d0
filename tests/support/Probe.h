#pragma once

#include <cstddef>
#include <string>

#include "platform/scene/Component.h"

namespace host::platform {

// A component with a field of each kind. Awake notes what it sees, to show
// that every field of the whole tree is set before the first hook runs.
// Templates find it by name only while the test registers it.
class Probe : public Component {
    HOST_OBJECT(Probe, Component)

public:
    int count = 0;
    float ratio = 0;
    std::string label;
    bool flag = false;
    Vec2 offset;
    Color tint;

    struct Seen {
        int count = 0;
        std::string label;
        size_t children = 0;
        std::string firstChildLabel;
    } seen;

    void Awake() override;
};

}  // namespace host::platform
