#pragma once

#include "platform/scene/Renderer.h"

namespace host::platform {

// Stands in for a particle effect: it draws nothing, but plays and stops,
// scales with its transform and sorts like any renderer, so that effects
// made in templates keep their timing and placement.
class ParticleEmitter : public Renderer {
    HOST_OBJECT(ParticleEmitter, Renderer)

public:
    bool playOnAwake = true;
    bool loop = false;
    float duration = 1;  // seconds of one run

    bool IsPlaying() const { return mPlaying; }
    void Play();
    void Stop();

    void OnEnable() override;
    void OnDisable() override { mPlaying = false; }
    void Update() override;

private:
    bool mPlaying = false;
    float mTime = 0;
};

}  // namespace host::platform
