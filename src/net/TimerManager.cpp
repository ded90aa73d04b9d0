#include "net/TimerManager.h"

namespace host {

HOST_DESCRIBE(TimerManager) {}

}  // namespace host
