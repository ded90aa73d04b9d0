#include "platform/world/ParticleEmitter.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"

namespace host::platform {

HOST_DESCRIBE(ParticleEmitter) {
    type.Field("playOnAwake", &ParticleEmitter::playOnAwake)
        .Field("loop", &ParticleEmitter::loop)
        .Field("duration", &ParticleEmitter::duration)
        .Property("isPlaying", &ParticleEmitter::IsPlaying)
        .Method<&ParticleEmitter::Play>("Play")
        .Method<&ParticleEmitter::Stop>("Stop");
}

void ParticleEmitter::Play() {
    mPlaying = true;
    mTime = 0;
}

void ParticleEmitter::Stop() { mPlaying = false; }

void ParticleEmitter::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleEmitter::Update() {
    if (!mPlaying) return;
    mTime += static_cast<float>(GetEngine().Time().deltaTime);
    if (!loop && mTime >= duration) mPlaying = false;
}

}  // namespace host::platform
