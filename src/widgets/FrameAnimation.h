#pragma once

#include "platform/scene/Component.h"

namespace host {

// A flip-book: steps through a run of frames at a fixed rate of scaled game
// time, at most one frame per tick, and leaves the end of a run to the kind.
class FrameAnimation : public platform::Component {
    HOST_OBJECT(FrameAnimation, platform::Component)

public:
    int Fps() const { return m_FPS; }
    void SetFps(int fps);
    bool IsPlay() const { return m_IsPlay; }
    void SetIsPlay(bool play) { m_IsPlay = play; }
    int Index() const { return m_Index; }

    virtual void RebuildData();
    virtual void ChangeFrame(int index) = 0;
    void Stop() { m_IsPlay = false; }

    void Update() override;

protected:
    // Whether there are frames and an element to show them on.
    virtual bool CanShow() = 0;
    virtual int RunLength() const = 0;
    virtual void EndRun() = 0;

    int m_FPS = 8;
    bool m_IsPlay = true;
    float m_DeltaTime = 0;
    float m_FStep = 1.0f / 8;
    int m_Index = 0;
};

}  // namespace host
