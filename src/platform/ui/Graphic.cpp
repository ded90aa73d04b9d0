#include "platform/ui/Graphic.h"

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(Graphic) {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace host::platform
