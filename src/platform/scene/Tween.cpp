#include "platform/scene/Tween.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"

namespace host::platform {

Tween& TweenRunner::To(Object& target, std::function<float()> get, std::function<void(float)> set,
                       float to, double duration) {
    auto tween = std::make_unique<Tween>();
    tween->mTarget = &target;
    tween->mGet = std::move(get);
    tween->mSet = std::move(set);
    tween->mTo = to;
    tween->mDuration = duration;
    tween->mBornFrame = mTime.frameCount;
    mTweens.push_back(std::move(tween));
    return *mTweens.back();
}

void TweenRunner::Step() {
    const double dt = mTime.deltaTime;
    const size_t count = mTweens.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& t = *mTweens[i];
        if (t.mKilled || t.mBornFrame == mTime.frameCount) continue;
        if (!t.mTarget) {
            t.mKilled = true;
            continue;
        }
        t.mElapsed += dt;
        if (t.mElapsed + kTimeEpsilon < t.mDelay) continue;
        if (!t.mStarted) {
            t.mStarted = true;
            t.mFrom = t.mGet();
        }
        const double run = t.mElapsed - t.mDelay;
        const bool done = run + kTimeEpsilon >= t.mDuration;
        t.mSet(done ? t.mTo : t.mFrom + (t.mTo - t.mFrom) * static_cast<float>(run / t.mDuration));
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
