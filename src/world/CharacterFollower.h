#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "world/CharacterAnimation.h"

namespace host {

// Trails a leader character one `distance` behind its back, turning the
// character of its own object the way it walks. Each frame it aims a fresh
// step of distance / speed seconds at the point behind the leader, so it
// walks at `speed` towards that point and halts within 0.1 of it.
class CharacterFollower : public platform::Component {
    HOST_OBJECT(CharacterFollower, platform::Component)

public:
    platform::Ref<CharacterAnimation> leader;  // none: no following
    float distance = 1;
    float speed = 5;

    // The point behind the leader, by the way it faces.
    platform::Vec3 GetTarget() const;

    void Start() override;
    void Update() override;

private:
    platform::Ref<CharacterAnimation> mAnim;
    platform::Vec3 mMoveSpeed{};
    platform::Vec3 mMoveTarget{};
    float mMoveTime = 0;
    bool mIsMoving = false;
};

}  // namespace host
