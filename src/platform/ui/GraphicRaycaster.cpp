#include "platform/ui/GraphicRaycaster.h"

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(GraphicRaycaster) {}

}  // namespace host::platform
