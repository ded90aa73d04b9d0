#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "world/CharacterAnimation.h"

namespace host {

// The character the player steers: besides straight moves it walks freely in
// a direction where onVerify lets it, keeps its position with z at 0, and
// reports its steps and stops at a fixed tick of the wall clock, so that
// other players can follow it, and the named zones ("door_12") it crosses.
class MainCharacterAnimation : public CharacterAnimation {
    HOST_OBJECT(MainCharacterAnimation, CharacterAnimation)

public:
    // (from, to, time in ms since 1970, mode): mode 0 on a straight move,
    // 1 in free movement.
    std::function<void(platform::Vec3, platform::Vec3, double, int)> onNextStep;
    // (direction, position, time in ms since 1970)
    std::function<void(int, platform::Vec3, double)> onStopStep;
    // The first two parts of the zone's name.
    std::function<void(std::string, std::string)> onEnterTrigger;
    std::function<void(std::string, std::string)> onExitTrigger;
    // Whether a point may be stood on; required for free movement.
    std::function<bool(platform::Vec3)> onVerify;
    // After each frame the character moved or tried to.
    std::function<void()> onUpdate;
    float Tick = 0.5f;  // seconds between reports

    // Free movement at dir × speed (dir's length scales the speed); it ends
    // a straight move without onFinish.
    void MoveDirect(platform::Vec3 dir, float speed);
    void StopDirect();

    void OnTriggerEnter2D(platform::Collider2D& other) override;
    void OnTriggerExit2D(platform::Collider2D& other) override;
    void Update() override;
    platform::Vec3 Position() const override { return m_Position; }
    void SetPosition(platform::Vec3 position) override;
    void MoveTo(platform::Vec3 target, float speed) override;
    // Also when it was not moving, the stop is reported.
    void Stop() override;

private:
    void ReportPathStep();
    void ReportDirectStep();
    void ReportStop();

    platform::Vec3 m_Offset{0.8f, 0.8f, 0};  // the footprint's far corner
    float m_NextTick = 0;                    // seconds since the last report
    bool m_IsStart = false;                  // the next frame starts a move
    bool m_IsDirect = false;
    platform::Vec3 m_Position;
    std::int64_t m_LastTime = 0;  // wall clock at the last frame, ms
};

}  // namespace host
