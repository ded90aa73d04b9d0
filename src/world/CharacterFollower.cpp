/*
 * Steers its own object towards a point behind a leader. While a leader is set, each Update asks
 * GetTarget for that point, turns the CharacterAnimation beside it and moves the transform itself,
 * without that component's MoveTo. Both positions are compared as local ones, so leader and
 * follower need parents with the same frame.
 */
#include "world/CharacterFollower.h"

#include <cmath>
#include <stdexcept>

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/templates/ObjectField.h"

namespace host {

HOST_DESCRIBE(CharacterFollower) {
    type.Field("leader", &CharacterFollower::leader)
        .Field("distance", &CharacterFollower::distance)
        .Field("speed", &CharacterFollower::speed);
}
static const platform::ObjectField::Registrar kFollowerLeader(CharacterFollower::StaticType(), "leader",
                                                              &CharacterFollower::leader);

namespace {
// Closer than this to the point behind the leader, the follower stands.
constexpr float kHaltDistance = 0.1f;
}  // namespace

// With distance 1, a leader at (3, 2) facing right gives (2, 2), and one facing down gives (3, 3);
// None has no back and gives the leader's own position.
platform::Vec3 CharacterFollower::GetTarget() const {
    const platform::Vec3 p = leader->GetTransform().LocalPosition();
    switch (static_cast<CharacterAnimation::Status>(leader->Direction())) {
        case CharacterAnimation::Status::Down: return {p.x, p.y + distance, p.z};
        case CharacterAnimation::Status::Left: return {p.x + distance, p.y, p.z};
        case CharacterAnimation::Status::Right: return {p.x - distance, p.y, p.z};
        case CharacterAnimation::Status::Up: return {p.x, p.y - distance, p.z};
        default: return p;
    }
}

void CharacterFollower::Start() { mAnim = Owner().GetComponent<CharacterAnimation>(); }

void CharacterFollower::Update() {
    auto& transform = GetTransform();
    if (leader) {
        const platform::Vec3 p = transform.LocalPosition();
        const platform::Vec3 t = GetTarget();
        const platform::Vec3 offset{t.x - p.x, t.y - p.y, 0};
        const float gap = std::hypot(offset.x, offset.y);
        if (gap <= kHaltDistance) {
            mIsMoving = false;
            return;
        }
        // Checked only once a step is needed, so a missing component is no error while the
        // follower stands.
        CharacterAnimation* anim = mAnim.Get();
        if (!anim)
            throw std::logic_error("CharacterFollower on " + Owner().Path() + " has no CharacterAnimation to turn");
        const platform::Vec3 dir = offset * (1 / gap);
        anim->SetStatus(anim->CalculateStatus(dir));
        mMoveTarget = {t.x, t.y, 0};
        mMoveSpeed = dir * speed;
        // 1 / 5 = 0.2 s with the defaults. A leader renews it each frame, so it runs out only in a
        // frame at least that long, or after the leader is gone.
        mMoveTime = distance / speed;
        mIsMoving = true;
    } else if (!mIsMoving) {
        // No leader and no step under way; a step already begun still runs to its end below.
        return;
    }
    const auto dt = static_cast<float>(GetEngine().Time().deltaTime);
    mMoveTime -= dt;
    if (mMoveTime > 0) {
        transform.SetLocalPosition(transform.LocalPosition() + mMoveSpeed * dt);
    } else {
        transform.SetLocalPosition(mMoveTarget);
        mIsMoving = false;
    }
}

}  // namespace host
