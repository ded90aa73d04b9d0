#include "platform/scene/Component.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace host::platform {

HOST_DESCRIBE(Component) {
    type.Property("enabled", &Component::Enabled, &Component::SetEnabled)
        .Property("isActiveAndEnabled", &Component::IsActiveAndEnabled)
        .Property("gameObject", &Component::Owner)
        .Property("transform", &Component::GetTransform);
}

Transform& Component::GetTransform() const { return mOwner->GetTransform(); }

Engine& Component::GetEngine() const { return mOwner->GetEngine(); }

void Component::SetEnabled(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    GetEngine().OnEnabledChanged(*this);
}

TaskHandle Component::StartTask(Task task) { return GetEngine().StartTask(*this, std::move(task)); }

void Component::StopTask(TaskHandle handle) { GetEngine().StopTask(handle); }

void Component::StopAllTasks() { GetEngine().StopTasks(*this); }

InvokeHandle Component::Invoke(std::function<void()> call, double delay) {
    return GetEngine().AddInvoke(*this, std::move(call), delay, 0);
}

InvokeHandle Component::InvokeRepeating(std::function<void()> call, double delay, double interval) {
    return GetEngine().AddInvoke(*this, std::move(call), delay, interval);
}

void Component::CancelInvoke(InvokeHandle handle) { GetEngine().CancelInvoke(handle); }

}  // namespace host::platform
