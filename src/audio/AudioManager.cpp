#include "audio/AudioManager.h"

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(AudioManager) {}

}  // namespace host
