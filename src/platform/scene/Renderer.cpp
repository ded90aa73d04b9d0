#include "platform/scene/Renderer.h"

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(Renderer) { type.Field("sortingOrder", &Renderer::sortingOrder); }

}  // namespace host::platform
