#include "platform/audio/AudioClock.h"

#include "platform/backend/Backend.h"

namespace host::platform {

void AudioClock::Poll() { Backend::Current().Audio().Advance(mEngine.Time().unscaledDeltaTime); }

}  // namespace host::platform
