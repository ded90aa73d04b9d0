#include "boot/GameManager.h"

namespace host {

HOST_DESCRIBE(GameManager) {}

}  // namespace host
