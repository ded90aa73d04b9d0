#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Math.h"
#include "platform/object/Object.h"

namespace host::platform {

struct FrameTime;

// Easing curves: the share of the way covered at a share of the time, 0 at 0
// and 1 at 1 (back and elastic overshoot on the way).
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

float EaseValue(Ease ease, float t);

// A value moving to an end value over a duration along an easing curve
// (linear unless set), after an optional delay, in scaled game time or, when
// set, in unscaled time. The start value is read when the delay is over. It
// ends early, without its completion call, when its target is destroyed.
class Tween {
public:
    Tween& SetDelay(double seconds) {
        mDelay = seconds;
        return *this;
    }
    Tween& SetEase(Ease ease) {
        mEase = ease;
        return *this;
    }
    // On: it runs on while the time scale slows or stops the game.
    Tween& SetUnscaled(bool unscaled) {
        mUnscaled = unscaled;
        return *this;
    }
    Tween& OnComplete(std::function<void()> callback) {
        mOnComplete = std::move(callback);
        return *this;
    }
    void Kill() { mKilled = true; }
    // Its number in the runner, for those who cannot keep the reference.
    std::int64_t Id() const { return mId; }

private:
    friend class TweenRunner;

    Ref<Object> mTarget;
    std::function<Vec2()> mGet;
    std::function<void(Vec2)> mSet;
    std::function<void()> mOnComplete;
    Vec2 mFrom;
    Vec2 mTo;
    double mDuration = 0;
    double mDelay = 0;
    double mElapsed = 0;
    std::int64_t mBornFrame = 0;
    std::int64_t mId = 0;
    Ease mEase = Ease::Linear;
    bool mUnscaled = false;
    bool mStarted = false;
    bool mKilled = false;
};

// Runs the tweens once per frame. A tween made during a frame first moves on
// the next one. The reference returned is valid until the tween ends.
class TweenRunner {
public:
    explicit TweenRunner(const FrameTime& time) : mTime(time) {}

    Tween& To(Object& target, std::function<float()> get, std::function<void(float)> set, float to, double duration);
    Tween& To(Object& target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, double duration);
    // Kills the running tween of that number; false when there is none.
    bool Kill(std::int64_t id);

    void Step();

private:
    const FrameTime& mTime;
    std::vector<std::unique_ptr<Tween>> mTweens;
    std::int64_t mLastId = 0;
};

}  // namespace host::platform
