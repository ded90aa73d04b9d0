#pragma once

#include "core/Manager.h"

namespace host {

// The one TCP connection to the game server.
class NetworkManager : public Manager {
    HOST_OBJECT(NetworkManager, Manager)
};

}  // namespace host
