#include "assets/AssetManager.h"

namespace host {

HOST_DESCRIBE(AssetManager) {}

}  // namespace host
