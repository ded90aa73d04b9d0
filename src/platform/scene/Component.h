#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/object/TypeInfo.h"
#include "platform/scene/Task.h"

namespace host::platform {

class Collider2D;
class Engine;
class SceneObject;
class Transform;

// Identifies a repeating or delayed call so that it can be cancelled.
struct InvokeHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// A behaviour attached to a scene object. Override the hooks you need; the
// frame loop only visits components whose class overrides Update,
// LateUpdate or FixedUpdate.
class Component : public Object {
    HOST_OBJECT(Component, Object)

public:
    Component() = default;

    SceneObject& Owner() const { return *mOwner; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;

    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return mLive; }
    // Destroyed, to go at the end of the frame.
    bool IsDestroyQueued() const { return mDestroyQueued; }

    // Frame tasks and repeating calls end with the component.
    TaskHandle StartTask(Task task);
    void StopTask(TaskHandle handle);
    void StopAllTasks();
    InvokeHandle Invoke(std::function<void()> call, double delay);
    InvokeHandle InvokeRepeating(std::function<void()> call, double delay, double interval);
    void CancelInvoke(InvokeHandle handle);

    // Lifecycle hooks, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // A 2D trigger began or stopped touching a collider of this object, told
    // after the fixed step's physics (platform/world/Physics2D.h).
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

    // What the description of every component class carries: how templates
    // make one, and which of the hooks the frame loop visits it overrides.
    template <class T>
    static void CompleteType(TypeInfo& info) {
        auto overrides = [](auto hook) { return !std::is_same_v<decltype(hook), void (Component::*)()>; };
        info.hooks = (overrides(&T::Update) ? TypeInfo::kUpdate : 0u) |
                     (overrides(&T::LateUpdate) ? TypeInfo::kLateUpdate : 0u) |
                     (overrides(&T::FixedUpdate) ? TypeInfo::kFixedUpdate : 0u);
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = [] { return std::unique_ptr<Component>(new T()); };
    }

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* mOwner = nullptr;
    bool mEnabled = true;
    bool mAwake = false;        // Awake has run
    bool mLive = false;         // OnEnable has run and OnDisable has not since
    bool mStarted = false;
    bool mStartQueued = false;
    bool mDestroyQueued = false;
    int mSlots[3] = {-1, -1, -1};  // positions in the engine's Update, LateUpdate, FixedUpdate lists
    int mTaskCount = 0;
};

}  // namespace host::platform
