#pragma once

#include <string>

#include "platform/base/Event.h"
#include "platform/scene/Renderer.h"

namespace host::platform {

// A skeletal animation player, enough for what the host asks of one: play
// an animation a number of times, stop, and a "complete" event when the
// plays are done. Each play of an animation lasts `duration` seconds.
class Armature : public Renderer {
    HOST_OBJECT(Armature, Renderer)

public:
    std::string animationName;  // the configured animation
    float duration = 1;         // seconds per play
    int playTimes = 0;          // the animation's own play count; 0 loops forever

    // An empty name plays the configured animation; a count of -1 uses its own.
    void Play(const std::string& name = "", int times = -1);
    // An empty name stops every animation.
    void Stop(const std::string& name = "");
    bool IsPlaying() const { return !mPlaying.empty(); }
    const std::string& Playing() const { return mPlaying; }

    Event<> complete;

    void Update() override;

private:
    std::string mPlaying;
    int mTimes = 0;
    double mElapsed = 0;
};

}  // namespace host::platform
