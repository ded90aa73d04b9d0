#pragma once

#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/world/ParticleEmitter.h"

namespace host {

// The lifetime of a particle effect: its object hides itself `duration`
// seconds after each activation, unless it loops.
class UIParticleAnimation : public platform::Component {
    HOST_OBJECT(UIParticleAnimation, platform::Component)

public:
    float duration = 1;
    bool isLoop = false;
    std::function<void(platform::SceneObject*)> onComplete;  // when the duration is over

    void Play();
    // Multiplies the emitters' current scale by `scale` unless it equals the
    // factor given last; nothing before the emitters are collected at start.
    void SetScale(float scale);

    void OnEnable() override { mDeltaTime = 0; }
    void Start() override;
    void Update() override;

private:
    std::vector<platform::Ref<platform::ParticleEmitter>> mPars;
    bool mCollected = false;
    float mDeltaTime = 0;
    float mScale = 1;
};

}  // namespace host
