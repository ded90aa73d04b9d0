#pragma once

#include "core/IManager.h"
#include "platform/Component.h"

namespace host {

// Owns the script state and runs the main script.
class LuaManager : public platform::Component, public IManager {
    HOST_OBJECT(LuaManager, platform::Component)

public:
    void Initialize() override {}
};

}  // namespace host
