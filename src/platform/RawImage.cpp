#include "platform/RawImage.h"

namespace host::platform {

HOST_DESCRIBE(RawImage) {}

}  // namespace host::platform
