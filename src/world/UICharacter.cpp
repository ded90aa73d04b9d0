/*
 * Moves a UI character in a straight line and shows the frames that face its way. MoveTo turns a
 * target into a velocity and a remaining time; Update feeds UpdateFrame, which spends that time,
 * lands on the target and calls FinishMove. The onFinish handler may start another move at once,
 * and m_SmoothTime carries the excess time into it.
 */
#include "world/UICharacter.h"

#include <cmath>
#include <stdexcept>

#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"
#include "platform/templates/ObjectField.h"
#include "world/Facing.h"

namespace host {

HOST_DESCRIBE(UICharacter) {
    type.Constant("Status", StatusNames<4>{})
        .Field("anim", &UICharacter::anim)
        .Field("character", &UICharacter::character)
        .Field("status", &UICharacter::status)
        .Field("onFinish", &UICharacter::onFinish)
        .Property("IsMoving", &UICharacter::IsMoving)
        .Property("Direction", &UICharacter::Direction, &UICharacter::SetDirection)
        .Method<&UICharacter::InitData>("InitData")
        .Static<&UICharacter::CalculateStatus>("CalculateStatus")
        .Method<&UICharacter::SetStatus>("SetStatus")
        .Method<&UICharacter::MoveTo>("MoveTo")
        .Method<&UICharacter::Stop>("Stop");
}
static const platform::ObjectField::Registrar kUICharacterAnim(UICharacter::StaticType(), "anim", &UICharacter::anim);
static const platform::ObjectField::Registrar kUICharacterData(UICharacter::StaticType(), "character",
                                                               &UICharacter::character);

void UICharacter::Awake() { InitData(character.Get()); }

void UICharacter::Update() { UpdateFrame(static_cast<float>(GetEngine().Time().unscaledDeltaTime)); }

void UICharacter::InitData(CharacterData* data) {
    // Null is stored too and leaves the frames as they are, but a later change of status then
    // throws.
    character = data;
    if (!data) return;
    UISpriteAnimation* frames = anim.Get();
    if (!frames) throw std::runtime_error("UICharacter has no frame animation");
    frames->SetSprites(data->GetSprites(status));
}

UICharacter::Status UICharacter::CalculateStatus(platform::Vec3 dir) { return static_cast<Status>(FacingOf(dir)); }

void UICharacter::SetStatus(Status val) {
    if (val == status) return;
    CharacterData* data = character.Get();
    UISpriteAnimation* frames = anim.Get();
    if (!data) throw std::runtime_error("UICharacter has no CharacterData");
    if (!frames) throw std::runtime_error("UICharacter has no frame animation");
    frames->SetSprites(data->GetSprites(val));
    // Set last, so a throw above leaves the old status and the same change can be tried again.
    status = val;
}

void UICharacter::MoveTo(platform::Vec3 target, float speed) {
    const platform::Vec3 p = GetTransform().LocalPosition();
    const platform::Vec3 offset = target - platform::Vec3{p.x, p.y, 0};
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // Already at the target: onFinish runs inside this call, and the division by distance is
    // avoided.
    if (distance <= 0) {
        FinishMove();
        return;
    }
    const platform::Vec3 dir = offset * (1 / distance);
    SetStatus(CalculateStatus(dir));
    m_MoveTarget = target;
    m_MoveSpeed = dir * speed;
    // From the origin to (3, 4, 0) at speed 10, the distance is 5, the velocity (6, 8, 0) and the
    // time 0.5 seconds. The speed must be positive for the move to end.
    m_MoveTime = distance / speed;
    m_IsMoving = true;
}

void UICharacter::UpdateFrame(float dt) {
    if (!m_IsMoving) return;
    if (m_SmoothTime > 0) {
        dt += m_SmoothTime;
        m_SmoothTime = 0;
    }
    m_MoveTime -= dt;
    auto& transform = GetTransform();
    if (m_MoveTime <= 0) {
        // With 0.010 seconds left and a frame of 0.016, 0.006 is kept and added to the next move's
        // first frame.
        m_SmoothTime = -m_MoveTime;
        transform.SetLocalPosition(m_MoveTarget);
        // Cleared before FinishMove, because the handler may call MoveTo, and clearing it
        // afterwards would cancel that new move.
        m_IsMoving = false;
        FinishMove();
        return;
    }
    transform.SetLocalPosition(transform.LocalPosition() + m_MoveSpeed * dt);
}

void UICharacter::FinishMove() {
    // A copy: the handler may replace itself, which would free it mid-call.
    if (auto finish = onFinish) finish();
}

}  // namespace host
