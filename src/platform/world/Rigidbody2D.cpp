/*
 * Describes a marker component with no fields for scripts or templates.
 */
#include "platform/world/Rigidbody2D.h"

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(Rigidbody2D) {}

}  // namespace host::platform
