/*
 * Turns elapsed game time into frame steps. Update gathers time until m_FStep is reached, then
 * moves m_Index on and hands it to the subclass through ChangeFrame, or calls EndRun once the run
 * is over.
 */
#include "widgets/FrameAnimation.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"

namespace host {

HOST_DESCRIBE(FrameAnimation) {
    type.Property("fps", &FrameAnimation::Fps, &FrameAnimation::SetFps)
        .Property("isPlay", &FrameAnimation::IsPlay, &FrameAnimation::SetIsPlay)
        .Method<&FrameAnimation::RebuildData>("RebuildData")
        .Method<&FrameAnimation::ChangeFrame>("ChangeFrame")
        .Method<&FrameAnimation::Stop>("Stop");
}

void FrameAnimation::SetFps(int fps) {
    m_FPS = fps;
    RebuildData();
}

void FrameAnimation::RebuildData() { m_FStep = 1.0f / static_cast<float>(m_FPS); }

void FrameAnimation::Update() {
    if (m_FPS <= 0 || !m_IsPlay || !CanShow()) return;
    m_DeltaTime += static_cast<float>(GetEngine().Time().deltaTime);
    if (m_DeltaTime < m_FStep) return;
    // Keeps the surplus for the next frame: at 8 fps the step is 0.125, so 0.15 gathered leaves
    // 0.025.
    m_DeltaTime -= m_FStep;
    ++m_Index;
    if (m_Index < RunLength())
        ChangeFrame(m_Index);
    else
        EndRun();
}

}  // namespace host
