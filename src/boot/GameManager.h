#pragma once

#include "core/Manager.h"

namespace host {

// Runs the boot flow: settings, config, extraction and the content update.
class GameManager : public Manager {
    HOST_OBJECT(GameManager, Manager)
};

}  // namespace host
