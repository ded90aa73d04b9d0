#include "net/ThreadManager.h"

namespace host {

HOST_DESCRIBE(ThreadManager) {}

}  // namespace host
