#include "assets/PoolManager.h"

namespace host {

HOST_DESCRIBE(PoolManager) {}

}  // namespace host
