#include "platform/backend/null/ClockAudio.h"

namespace host::platform::null {

std::shared_ptr<const Sound> ClockAudio::Decode(std::string_view, std::string_view, double seconds) {
    return std::make_shared<Sound>(seconds);
}

}  // namespace host::platform::null
