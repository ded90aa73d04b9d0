#include "net/NetworkManager.h"

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(NetworkManager) {}

}  // namespace host
