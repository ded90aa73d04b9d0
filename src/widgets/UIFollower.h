#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace host {

// Keeps its object at an offset from another in x and y, every tick; its
// own depth stays as it is.
class UIFollower : public platform::Component {
    HOST_OBJECT(UIFollower, platform::Component)

public:
    platform::Ref<platform::Transform> follow;
    platform::Vec3 offset{};

    void Start() override;
    void Update() override;

private:
    platform::Transform* mTrans = nullptr;
};

}  // namespace host
