#pragma once

#include <functional>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "widgets/UISpriteAnimation.h"
#include "world/CharacterData.h"

namespace host {

// A walking character inside the UI: moves in straight lines on the unscaled
// clock, faces its way through a UI frame animation, and spends the time a
// move overshot at the start of the next, so that chained moves do not pause.
class UICharacter : public platform::Component {
    HOST_OBJECT(UICharacter, platform::Component)

public:
    // Also the row of the frames in CharacterData.
    enum Status : int { Down = 0, Left = 1, Right = 2, Up = 3 };

    platform::Ref<UISpriteAnimation> anim;
    platform::Ref<CharacterData> character;
    Status status = Down;
    std::function<void()> onFinish;  // when a straight move ends

    void Awake() override;
    void Update() override;

    void InitData(CharacterData* data);  // shows the row of the current status
    static Status CalculateStatus(platform::Vec3 dir);
    void SetStatus(Status val);
    bool IsMoving() const { return m_IsMoving; }
    int Direction() const { return status; }
    void SetDirection(int val) { SetStatus(static_cast<Status>(val)); }

    virtual void UpdateFrame(float dt);
    virtual void FinishMove();
    virtual void MoveTo(platform::Vec3 target, float speed);
    virtual void Stop() { m_IsMoving = false; }

private:
    platform::Vec3 m_MoveSpeed{};
    platform::Vec3 m_MoveTarget{};
    float m_MoveTime = 0;
    bool m_IsMoving = false;
    float m_SmoothTime = 0;  // overshot by the last move, for the next
};

}  // namespace host
