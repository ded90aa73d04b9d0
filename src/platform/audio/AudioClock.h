#pragma once

#include "platform/scene/Engine.h"

namespace host::platform {

// Moves on, at the start of each frame, the voices of the back end's audio
// output that no device plays, by the frame's real length: sound runs in
// real time as a device plays it, whatever the time scale. Made by the first
// source that plays.
class AudioClock final : public EngineService {
public:
    explicit AudioClock(Engine& engine) : mEngine(engine) {}
    void Poll() override;

private:
    Engine& mEngine;
};

}  // namespace host::platform
