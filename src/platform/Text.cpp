#include "platform/Text.h"

namespace host::platform {

HOST_DESCRIBE(Text) {
    type.Field("text", &Text::text).Field("fontSize", &Text::fontSize).Field("alignment", &Text::alignment);
}

}  // namespace host::platform
