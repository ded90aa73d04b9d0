#pragma once

#include "core/Manager.h"

namespace host {

// Named pools of reusable scene objects.
class PoolManager : public Manager {
    HOST_OBJECT(PoolManager, Manager)
};

}  // namespace host
