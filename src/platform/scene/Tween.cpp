#include "platform/scene/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"

namespace host::platform {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;             // the overshoot of the back curves, about 10%
constexpr float kBackInOut = kBack * 1.525f;  // the same overshoot for each half

// Four falling parabolas, each a smaller bounce than the one before.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    const auto arc = [t](float middle, float top) { return n * (t - middle / d) * (t - middle / d) + top; };
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return arc(1.5f, 0.75f);
    if (t < 2.5f / d) return arc(2.25f, 0.9375f);
    return arc(2.625f, 0.984375f);
}

}  // namespace

float EaseValue(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: return 1 + (kBack + 1) * std::pow(t - 1, 3.0f) + kBack * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
        case Ease::InElastic:
            if (t <= 0 || t >= 1) return t;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            if (t <= 0 || t >= 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InOutElastic:
            if (t <= 0 || t >= 1) return t;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f))) / 2
                            : std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f)) / 2 + 1;
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

Tween& TweenRunner::To(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
                       double duration) {
    return To(
        target,
        [get = std::move(get)] {
            return Vec2{get(), 0};
        },
        [set = std::move(set)](Vec2 v) { set(v.x); }, Vec2{to, 0}, duration);
}

Tween& TweenRunner::To(Object& target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                       double duration) {
    auto tween = std::make_unique<Tween>();
    tween->mTarget = &target;
    tween->mGet = std::move(get);
    tween->mSet = std::move(set);
    tween->mTo = to;
    tween->mDuration = duration;
    tween->mBornFrame = mTime.frameCount;
    tween->mId = ++mLastId;
    mTweens.push_back(std::move(tween));
    return *mTweens.back();
}

bool TweenRunner::Kill(std::int64_t id) {
    for (auto& t : mTweens)
        if (t->mId == id && !t->mKilled) {
            t->mKilled = true;
            return true;
        }
    return false;
}

void TweenRunner::Step() {
    const size_t count = mTweens.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& t = *mTweens[i];
        if (t.mKilled || t.mBornFrame == mTime.frameCount) continue;
        if (!t.mTarget) {
            t.mKilled = true;
            continue;
        }
        t.mElapsed += t.mUnscaled ? mTime.unscaledDeltaTime : mTime.deltaTime;
        if (t.mElapsed + kTimeEpsilon < t.mDelay) continue;
        if (!t.mStarted) {
            t.mStarted = true;
            t.mFrom = t.mGet();
        }
        const double run = t.mElapsed - t.mDelay;
        const bool done = run + kTimeEpsilon >= t.mDuration;
        t.mSet(done ? t.mTo : t.mFrom + (t.mTo - t.mFrom) * EaseValue(t.mEase, static_cast<float>(run / t.mDuration)));
        if (!done) continue;
        t.mKilled = true;
        if (t.mOnComplete) {
            try {
                t.mOnComplete();
            } catch (const std::exception& e) {
                Log::Error(std::string("Tween completion failed: ") + e.what());
            }
        }
    }
    std::erase_if(mTweens, [](const std::unique_ptr<Tween>& t) { return t->mKilled; });
}

}  // namespace host::platform
