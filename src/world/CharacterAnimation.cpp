/*
 * Moves a character by velocity and remaining time, and swaps its frame row when it turns. MoveTo
 * fixes facing, velocity and duration; Update then feeds frame time to UpdateFrame, which steps
 * the position until the time runs out and calls FinishMove. Positions go through the virtual
 * Position and SetPosition, so a derived class can keep its own. Turning needs the CharacterData
 * held in `character`.
 */
#include "world/CharacterAnimation.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/Tween.h"
#include "platform/templates/ObjectField.h"
#include "platform/world/Collider2D.h"
#include "world/Facing.h"

namespace host {

HOST_DESCRIBE(CharacterAnimation) {
    type.Constant("Status", StatusNames<5>{})
        .Field("status", &CharacterAnimation::status)
        .Field("anim", &CharacterAnimation::anim)
        .Field("shadow", &CharacterAnimation::shadow)
        .Field("character", &CharacterAnimation::character)
        .Field("onFinish", &CharacterAnimation::onFinish)
        .Property("Direction", &CharacterAnimation::Direction, &CharacterAnimation::SetDirection)
        .Property("Position", &CharacterAnimation::Position, &CharacterAnimation::SetPosition)
        .Property("IsMoving", &CharacterAnimation::IsMoving)
        .Method<&CharacterAnimation::InitData>("InitData")
        .Method<&CharacterAnimation::CalculateStatus>("CalculateStatus")
        .Method<&CharacterAnimation::SetStatus>("SetStatus")
        .Method<&CharacterAnimation::SetAlpha>("SetAlpha")
        .Method<&CharacterAnimation::Fade>("Fade")
        .Method<&CharacterAnimation::MoveTo>("MoveTo")
        .Method<&CharacterAnimation::Stop>("Stop");
}

namespace {
const platform::ObjectField::Registrar kAnim(CharacterAnimation::StaticType(), "anim", &CharacterAnimation::anim);
const platform::ObjectField::Registrar kShadow(CharacterAnimation::StaticType(), "shadow", &CharacterAnimation::shadow);
const platform::ObjectField::Registrar kCharacter(CharacterAnimation::StaticType(), "character",
                                                  &CharacterAnimation::character);

constexpr const char* kFadeZone = "trigger";
}  // namespace

void CharacterAnimation::Awake() { InitData(character.Get()); }

// Sets the row directly, since SetStatus would skip it when the status is Down already. Null data
// clears the reference but leaves the frames and status as they were.
void CharacterAnimation::InitData(CharacterData* data) {
    character = data;
    if (!data) return;
    if (anim) anim->SetSprites(data->GetSprites(static_cast<int>(Status::Down)));
    status = Status::Down;
}

CharacterAnimation::Status CharacterAnimation::CalculateStatus(platform::Vec3 dir) const {
    return static_cast<Status>(FacingOf(dir));
}

void CharacterAnimation::SetStatus(Status val) {
    // An unchanged facing returns here, so repeated calls in one direction don't restart the
    // cycle.
    if (val == status) return;
    if (!character) throw std::logic_error("CharacterAnimation on " + Owner().Path() + " has no CharacterData to turn");
    // Fetched before anything changes: GetSprites throws for a row it lacks, such as None (4) with
    // four rows, and the old facing then stays.
    const auto& frames = character->GetSprites(static_cast<int>(val));
    if (anim) anim->SetSprites(frames);
    status = val;
}

void CharacterAnimation::SetAlpha(float alpha) {
    if (anim) anim->SetAlpha(alpha);
    if (shadow) shadow->SetAlpha(alpha);
}

void CharacterAnimation::Fade() {
    platform::SpriteRenderer* renderer = anim ? anim->Renderer() : nullptr;
    if (!renderer) return;
    static constexpr std::array<float, 6> kBlink{0, 1, 0, 1, 0, 1};
    // The whole colour is copied, so alpha ends at the shadow's and not at the last step's 1.
    renderer->FadeSteps(kBlink, 0.1).OnComplete([renderer, shadow = shadow] {
        if (shadow) renderer->color = shadow->color;
    });
}

void CharacterAnimation::OnTriggerEnter2D(platform::Collider2D& other) {
    if (other.Owner().Name() == kFadeZone) SetAlpha(0.5f);
}

void CharacterAnimation::OnTriggerExit2D(platform::Collider2D& other) {
    if (other.Owner().Name() == kFadeZone) SetAlpha(1);
}

// Unscaled time keeps the walk at its speed when the game's time scale changes.
void CharacterAnimation::Update() { UpdateFrame(static_cast<float>(GetEngine().Time().unscaledDeltaTime)); }

void CharacterAnimation::UpdateFrame(float dt) {
    if (!m_IsMoving) return;
    m_MoveTime -= dt;
    if (m_MoveTime > 0) {
        SetPosition(Position() + m_MoveSpeed * dt);
        return;
    }
    SetPosition({m_MoveTarget.x, m_MoveTarget.y, Position().z});
    // Cleared before FinishMove, because onFinish may call MoveTo, and clearing it afterwards
    // would cancel that new move.
    m_IsMoving = false;
    FinishMove();
}

void CharacterAnimation::FinishMove() {
    if (onFinish) onFinish();
}

platform::Vec3 CharacterAnimation::Position() const { return GetTransform().LocalPosition(); }

void CharacterAnimation::SetPosition(platform::Vec3 position) { GetTransform().SetLocalPosition(position); }

void CharacterAnimation::MoveTo(platform::Vec3 target, float speed) {
    const platform::Vec3 p = Position();
    const float distance = std::hypot(target.x - p.x, target.y - p.y);
    if (distance <= 0) {
        FinishMove();
        return;
    }
    const platform::Vec3 delta = target - platform::Vec3{p.x, p.y, 0};
    // From (0, 0) to (3, 4) with z 0 at speed 10: distance 5, direction (0.6, 0.8), so it faces
    // right, moves (6, 8) a second and takes 0.5 s.
    const platform::Vec3 dir = delta * (1 / std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z));
    // Turns first: SetStatus may throw, and the fields of a running move are then still intact.
    SetStatus(CalculateStatus(dir));
    m_MoveTarget = target;
    m_MoveSpeed = dir * speed;
    m_MoveTime = distance / speed;
    m_IsMoving = true;
}

}  // namespace host
