#pragma once

#include "core/IManager.h"
#include "platform/scene/Component.h"

namespace host {

class AppFacade;

// Base of the host's managers: components on the host object, registered
// with the facade under their class name.
class Manager : public platform::Component, public IManager {
    HOST_OBJECT(Manager, platform::Component)

public:
    Manager();

    AppFacade* facade;
    bool isInit = false;

    void Initialize() override { isInit = true; }
};

}  // namespace host
