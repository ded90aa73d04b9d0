/*
 * Drives two kinds of walking from the wall clock and reports them through callbacks. MoveTo uses
 * the inherited straight move, MoveDirect a free one that asks onVerify before each step. The
 * first Update of a move only stamps the time and reports; later ones move by the time since the
 * last stamp, report when a tick has passed and call onUpdate.
 */
#include "world/MainCharacterAnimation.h"

#include <stdexcept>
#include <string_view>

#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/Collider2D.h"
#include "util/Util.h"

namespace host {

HOST_DESCRIBE(MainCharacterAnimation) {
    type.Field("onNextStep", &MainCharacterAnimation::onNextStep)
        .Field("onStopStep", &MainCharacterAnimation::onStopStep)
        .Field("onEnterTrigger", &MainCharacterAnimation::onEnterTrigger)
        .Field("onExitTrigger", &MainCharacterAnimation::onExitTrigger)
        .Field("onVerify", &MainCharacterAnimation::onVerify)
        .Field("onUpdate", &MainCharacterAnimation::onUpdate)
        .Field("Tick", &MainCharacterAnimation::Tick)
        .Method<&MainCharacterAnimation::MoveDirect>("MoveDirect")
        .Method<&MainCharacterAnimation::StopDirect>("StopDirect");
}

namespace {

// The first two parts of a zone name cut at every "_" ("door_12": door and
// 12; "a_b_c": a and b); false for a name without one.
bool ZoneParts(std::string_view name, std::string& first, std::string& second) {
    const auto cut = name.find('_');
    if (cut == std::string_view::npos) return false;
    first = name.substr(0, cut);
    const std::string_view rest = name.substr(cut + 1);
    // Without a second "_" find gives npos and substr takes the whole rest; "door_" gives an empty
    // second part.
    second = rest.substr(0, rest.find('_'));
    return true;
}

}  // namespace

void MainCharacterAnimation::OnTriggerEnter2D(platform::Collider2D& other) {
    // The base handles the fading zone, whose name has no "_" and so is not reported here.
    CharacterAnimation::OnTriggerEnter2D(other);
    std::string first, second;
    if (ZoneParts(other.Owner().Name(), first, second) && onEnterTrigger) onEnterTrigger(first, second);
}

void MainCharacterAnimation::OnTriggerExit2D(platform::Collider2D& other) {
    CharacterAnimation::OnTriggerExit2D(other);
    std::string first, second;
    if (ZoneParts(other.Owner().Name(), first, second) && onExitTrigger) onExitTrigger(first, second);
}

void MainCharacterAnimation::SetPosition(platform::Vec3 position) {
    // Position() answers from this copy, so a transform moved without SetPosition is not noticed.
    m_Position = {position.x, position.y, 0};
    GetTransform().SetLocalPosition(m_Position);
}

void MainCharacterAnimation::MoveTo(platform::Vec3 target, float speed) {
    // Both flags are set before the base call, which may finish at once: onFinish could then start
    // another move, whose flags must stand.
    m_IsDirect = false;
    m_IsStart = true;
    CharacterAnimation::MoveTo(target, speed);
}

void MainCharacterAnimation::Stop() {
    m_IsMoving = false;
    ReportStop();
}

void MainCharacterAnimation::MoveDirect(platform::Vec3 dir, float speed) {
    SetStatus(CalculateStatus(dir));
    m_MoveSpeed = dir * speed;
    m_IsMoving = false;
    m_IsDirect = true;
    m_IsStart = true;
}

void MainCharacterAnimation::StopDirect() {
    if (!m_IsDirect) return;
    m_IsDirect = false;
    ReportStop();
}

void MainCharacterAnimation::Update() {
    if (!m_IsMoving && !m_IsDirect) return;
    const std::int64_t now = Util::GetTime();
    // The stamp is old or zero when a move starts from rest; stepping from it would make the
    // character jump.
    if (m_IsStart) {
        m_IsStart = false;
        m_LastTime = now;
        if (m_IsMoving)
            ReportPathStep();
        else
            ReportDirectStep();
        return;
    }
    const float dt = static_cast<float>(now - m_LastTime) * 0.001f;
    m_LastTime = now;
    if (m_IsMoving) {
        UpdateFrame(dt);  // may finish the move, and start the next one
        m_NextTick += dt;
        if (m_NextTick >= Tick) ReportPathStep();
    } else {
        if (!onVerify)
            throw std::logic_error("MainCharacterAnimation on " + Owner().Path() +
                                   " moves freely without onVerify to check its steps");
        const platform::Vec3 next = Position() + m_MoveSpeed * dt;
        // Both corners must be free: for next (2, 3) that is also (2.8, 3.8). A refused step isn't
        // taken, and free movement ends there.
        if (onVerify(next) && onVerify(next + m_Offset)) {
            SetPosition(next);
        } else {
            m_IsDirect = false;
            ReportStop();
        }
        m_NextTick += dt;
        if (m_NextTick >= Tick) ReportDirectStep();
    }
    if (onUpdate) onUpdate();
}

void MainCharacterAnimation::ReportPathStep() {
    // UpdateFrame may have finished the move just before this call.
    if (!m_IsMoving) return;
    const platform::Vec3 from = Position();
    // Where it will be in a second with the default tick, unless it arrives first.
    const float ahead = Tick + 0.5f;
    // With 1 s ahead and a velocity of (5, 0), a move with 3 s left reports a point 5 units on,
    // one with 0.6 s left its target.
    const platform::Vec3 to = m_MoveTime > ahead ? from + m_MoveSpeed * ahead : m_MoveTarget;
    if (onNextStep) onNextStep(from, to, static_cast<double>(m_LastTime), 0);
    m_NextTick = 0;
}

void MainCharacterAnimation::ReportDirectStep() {
    if (!m_IsDirect) return;
    const platform::Vec3 pos = Position();
    // Free movement has no known end, so from and to are the same point.
    if (onNextStep) onNextStep(pos, pos, static_cast<double>(m_LastTime), 1);
    m_NextTick = 0;
}

void MainCharacterAnimation::ReportStop() {
    if (onStopStep) onStopStep(static_cast<int>(status), Position(), Util::GetTimestamp());
    m_NextTick = 0;
}

}  // namespace host
