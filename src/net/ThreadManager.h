#pragma once

#include "core/Manager.h"

namespace host {

// The worker thread that unpacks the packaged archive.
class ThreadManager : public Manager {
    HOST_OBJECT(ThreadManager, Manager)
};

}  // namespace host
