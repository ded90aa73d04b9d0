#include "platform/ui/RectMask.h"

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(RectMask) {}

}  // namespace host::platform
