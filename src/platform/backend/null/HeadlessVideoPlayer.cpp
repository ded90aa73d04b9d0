#include "platform/backend/null/HeadlessVideoPlayer.h"

#include "platform/base/Log.h"

namespace host::platform::null {

void HeadlessVideoPlayer::PlayFullScreen(const std::string& file) { Log::Info("Video " + file + " played (no screen)"); }

}  // namespace host::platform::null
