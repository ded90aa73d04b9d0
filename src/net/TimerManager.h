#pragma once

#include "core/Manager.h"

namespace host {

// Runs timer entries once per interval on the frame loop.
class TimerManager : public Manager {
    HOST_OBJECT(TimerManager, Manager)
};

}  // namespace host
