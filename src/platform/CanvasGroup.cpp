#include "platform/CanvasGroup.h"

namespace host::platform {

HOST_DESCRIBE(CanvasGroup) { type.Field("alpha", &CanvasGroup::alpha); }

}  // namespace host::platform
