#include "net/NetworkManager.h"

namespace host {

HOST_DESCRIBE(NetworkManager) {}

}  // namespace host
