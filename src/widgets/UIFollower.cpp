#include "widgets/UIFollower.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/templates/ObjectField.h"

namespace host {

HOST_DESCRIBE(UIFollower) { type.Field("follow", &UIFollower::follow).Field("offset", &UIFollower::offset); }
static const platform::ObjectField::Registrar kFollowerFollow(UIFollower::StaticType(), "follow", &UIFollower::follow);

void UIFollower::Start() { mTrans = &GetTransform(); }

void UIFollower::Update() {
    const platform::Transform* target = follow.Get();
    if (!target) return;
    const platform::Vec3 to = target->Position() + offset;
    const platform::Vec3 at = mTrans->Position();
    // An unchanged place is not written: a write counts as a move for every
    // cache of places.
    if (at.x != to.x || at.y != to.y) mTrans->SetPosition({to.x, to.y, at.z});
}

}  // namespace host
