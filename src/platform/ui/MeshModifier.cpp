#include "platform/ui/MeshModifier.h"

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(MeshModifier) {}

}  // namespace host::platform
