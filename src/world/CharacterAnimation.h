#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/world/SpriteRenderer.h"
#include "widgets/UISpriteRenderAnimation.h"
#include "world/CharacterData.h"

namespace host {

// A walking character of the tile world: moves in straight lines at a given
// speed in its parent's frame (one unit a cell), shows the frame row of the
// direction it faces, tells the end of each move and fades inside a zone
// named "trigger".
class CharacterAnimation : public platform::Component {
    HOST_OBJECT(CharacterAnimation, platform::Component)

public:
    // Also the row of the direction in CharacterData.
    enum class Status : std::int32_t { Down = 0, Left = 1, Right = 2, Up = 3, None = 4 };

    platform::Ref<UISpriteRenderAnimation> anim;
    platform::Ref<platform::SpriteRenderer> shadow;
    platform::Ref<CharacterData> character;
    Status status = Status::None;
    // When a straight move arrives (not when it is stopped).
    std::function<void()> onFinish;

    // Takes the frames; with data the character faces down.
    void InitData(CharacterData* data);
    // The facing for a direction: x beats y, and a component counts only
    // beyond 0.5, so an exact diagonal faces sideways.
    Status CalculateStatus(platform::Vec3 dir) const;
    // Turns, showing the row's first frame; an error without frame data.
    void SetStatus(Status val);
    void SetAlpha(float alpha);  // the frames' and the shadow's
    // Blinks three times in 0.6 s, then takes the shadow's colour.
    void Fade();
    bool IsMoving() const { return m_IsMoving; }

    void Awake() override;
    void OnTriggerEnter2D(platform::Collider2D& other) override;
    void OnTriggerExit2D(platform::Collider2D& other) override;
    void Update() override;
    // Moves on by dt seconds; arrival is decided by the time left, and the
    // arriving step lands on the target exactly.
    virtual void UpdateFrame(float dt);
    virtual void FinishMove();
    virtual platform::Vec3 Position() const;
    virtual void SetPosition(platform::Vec3 position);
    virtual int Direction() const { return static_cast<int>(status); }
    virtual void SetDirection(int val) { SetStatus(static_cast<Status>(val)); }
    // A zero-length move finishes at once; a speed of 0 never arrives.
    virtual void MoveTo(platform::Vec3 target, float speed);
    virtual void Stop() { m_IsMoving = false; }

protected:
    platform::Vec3 m_MoveSpeed;  // cells per second
    platform::Vec3 m_MoveTarget;
    float m_MoveTime = 0;  // seconds left
    bool m_IsMoving = false;
};

}  // namespace host
