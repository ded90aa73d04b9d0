#include "platform/MeshModifier.h"

namespace host::platform {

HOST_DESCRIBE(MeshModifier) {}

}  // namespace host::platform
