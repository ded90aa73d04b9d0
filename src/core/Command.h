#pragma once

#include <any>
#include <string>

#include "core/Notification.h"

namespace host {

class AppFacade;

// Runs for one notification; the facade makes a new one for each.
class Command {
public:
    virtual ~Command() = default;
    virtual void Execute(const Notification& notification) = 0;

    AppFacade& Facade() const;
    void SendNotification(std::string name, std::any body = {}, std::string type = {}) const;
};

}  // namespace host
