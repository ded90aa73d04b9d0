#include "audio/AudioManager.h"

namespace host {

HOST_DESCRIBE(AudioManager) {}

}  // namespace host
