#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace host::platform {

class Component;
class Engine;
struct TaskState;

// Something a frame task can wait for: an HTTP request, work on other
// threads... The frame loop polls it once per frame; it may finish on any
// thread, and what it made is visible to whoever sees it done.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool IsDone() const { return mDone.load(std::memory_order_acquire); }

protected:
    void Finish() { mDone.store(true, std::memory_order_release); }

private:
    std::atomic<bool> mDone{false};
};

// A frame task: a coroutine run by the frame loop and owned by a component.
// Awaiting a Task runs it as a nested step of the awaiting task.
class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle done) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        TaskState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Task(Task&& other) noexcept : mHandle(std::exchange(other.mHandle, {})) {}
    Task& operator=(Task&& other) noexcept;
    ~Task();

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const;

private:
    friend class Engine;
    explicit Task(Handle handle) : mHandle(handle) {}
    Handle mHandle;
};

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, FixedStep, Operation };

// What a frame task awaits: co_await Wait::Seconds(3);
struct Wait {
    WaitKind kind;
    double seconds = 0;
    std::shared_ptr<const AsyncOperation> operation;

    static Wait Seconds(double s) { return {WaitKind::Seconds, s, nullptr}; }          // scaled game time
    static Wait RealSeconds(double s) { return {WaitKind::RealSeconds, s, nullptr}; }  // ignores the time scale
    static Wait NextFrame() { return {WaitKind::NextFrame, 0, nullptr}; }
    static Wait EndOfFrame() { return {WaitKind::EndOfFrame, 0, nullptr}; }
    static Wait FixedStep() { return {WaitKind::FixedStep, 0, nullptr}; }
    static Wait For(std::shared_ptr<const AsyncOperation> op) { return {WaitKind::Operation, 0, std::move(op)}; }

    bool await_ready() const noexcept { return kind == WaitKind::Operation && operation->IsDone(); }
    void await_suspend(Task::Handle task) const;
    void await_resume() const noexcept {}
};

// Identifies a running task so that it can be stopped.
struct TaskHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// The frame loop's record of one running task.
struct TaskState {
    TaskState(Engine& e, Component& o, std::uint64_t i, Task t) : engine(&e), owner(&o), id(i), root(std::move(t)) {}

    Engine* engine;
    Component* owner;
    std::uint64_t id;
    Task root;
    std::coroutine_handle<> resume;  // the innermost suspended coroutine
    WaitKind waiting = WaitKind::None;
    double until = 0;
    std::int64_t frame = 0;  // frame in which it suspended
    std::shared_ptr<const AsyncOperation> operation;
    bool running = false;
    bool stopped = false;
    bool finished = false;
};

}  // namespace host::platform
