#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/object/Object.h"

namespace host::platform {

struct FrameTime;

// A value moving linearly to an end value over a duration, after an optional
// delay, in scaled game time. The start value is read when the delay is over.
// It ends early, without its completion call, when its target is destroyed.
class Tween {
public:
    Tween& SetDelay(double seconds) {
        mDelay = seconds;
        return *this;
    }
    Tween& OnComplete(std::function<void()> callback) {
        mOnComplete = std::move(callback);
        return *this;
    }
    void Kill() { mKilled = true; }

private:
    friend class TweenRunner;

    Ref<Object> mTarget;
    std::function<float()> mGet;
    std::function<void(float)> mSet;
    std::function<void()> mOnComplete;
    float mFrom = 0;
    float mTo = 0;
    double mDuration = 0;
    double mDelay = 0;
    double mElapsed = 0;
    std::int64_t mBornFrame = 0;
    bool mStarted = false;
    bool mKilled = false;
};

// Runs the tweens once per frame. A tween made during a frame first moves on
// the next one. The reference returned is valid until the tween ends.
class TweenRunner {
public:
    explicit TweenRunner(const FrameTime& time) : mTime(time) {}

    Tween& To(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
              double duration);

    void Step();

private:
    const FrameTime& mTime;
    std::vector<std::unique_ptr<Tween>> mTweens;
};

}  // namespace host::platform
