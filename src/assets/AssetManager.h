#pragma once

#include "core/Manager.h"

namespace host {

// Loads assets from the bundles in the download cache.
class AssetManager : public Manager {
    HOST_OBJECT(AssetManager, Manager)
};

}  // namespace host
