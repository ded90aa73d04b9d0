#pragma once

#include <any>
#include <string>
#include <vector>

#include "core/Notification.h"
#include "platform/scene/Component.h"

namespace host {

class AppFacade;

// A screen controller: handles the notifications it is interested in on
// behalf of its view component.
class Mediator {
public:
    Mediator(std::string name, platform::Component* view) : mName(std::move(name)), mView(view) {}
    virtual ~Mediator() = default;

    const std::string& MediatorName() const { return mName; }
    platform::Component* ViewComponent() const { return mView.Get(); }

    virtual std::vector<std::string> ListNotificationInterests() const { return {}; }
    virtual void HandleNotification(const Notification& /*notification*/) {}
    virtual void OnRegister() {}
    virtual void OnRemove() {}

    AppFacade& Facade() const;
    void SendNotification(std::string name, std::any body = {}, std::string type = {}) const;

private:
    std::string mName;
    platform::Ref<platform::Component> mView;
};

}  // namespace host
