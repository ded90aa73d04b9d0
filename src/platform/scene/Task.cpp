#include "platform/scene/Task.h"

#include <utility>

#include "platform/base/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host::platform {

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (mHandle) mHandle.destroy();
        mHandle = std::exchange(other.mHandle, {});
    }
    return *this;
}

Task::~Task() {
    if (mHandle) mHandle.destroy();
}

std::coroutine_handle<> Task::await_suspend(Handle parent) noexcept {
    auto& child = mHandle.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    return mHandle;
}

void Task::await_resume() const {
    if (auto error = mHandle.promise().error) std::rethrow_exception(error);
}

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle done) noexcept {
    auto& promise = done.promise();
    if (promise.continuation) return promise.continuation;
    // The root task ended: its error has nobody to go to but the log.
    TaskState& state = *promise.state;
    state.finished = true;
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::Error("Task of " + state.owner->Type().name + " on " + state.owner->Owner().Name() +
                       " failed: " + e.what());
        } catch (...) {
            Log::Error("Task of " + state.owner->Type().name + " failed");
        }
    }
    return std::noop_coroutine();
}

void Wait::await_suspend(Task::Handle task) const {
    TaskState& state = *task.promise().state;
    const FrameTime& time = state.engine->Time();
    state.resume = task;
    state.waiting = kind;
    state.frame = time.frameCount;
    state.operation = operation;
    state.until = kind == WaitKind::RealSeconds ? time.unscaledTime + seconds : time.time + seconds;
}

}  // namespace host::platform
