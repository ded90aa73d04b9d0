#include "platform/scene/Armature.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"

namespace host::platform {

HOST_DESCRIBE(Armature) {
    type.Field("animationName", &Armature::animationName)
        .Field("duration", &Armature::duration)
        .Field("playTimes", &Armature::playTimes);
}

void Armature::Play(const std::string& name, int times) {
    mPlaying = name.empty() ? animationName : name;
    mTimes = times < 0 ? playTimes : times;
    mElapsed = 0;
}

void Armature::Stop(const std::string& name) {
    if (name.empty() || name == mPlaying) mPlaying.clear();
}

void Armature::Update() {
    if (mPlaying.empty() || mTimes == 0) return;
    mElapsed += GetEngine().Time().deltaTime;
    if (mElapsed + 1e-9 < static_cast<double>(duration) * mTimes) return;
    mPlaying.clear();
    complete.Invoke();
}

}  // namespace host::platform
