#pragma once

#include <memory>
#include <string>

#include "platform/templates/ObjectTemplate.h"

namespace host {

// A description of a pool, for whoever sets pools up from data; the pools
// themselves never read it.
struct PoolInfo {
    std::string poolName;
    std::shared_ptr<const platform::ObjectTemplate> prefab;
    int poolSize = 0;
    bool fixedSize = false;
};

}  // namespace host
