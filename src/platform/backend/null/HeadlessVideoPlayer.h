#pragma once

#include "platform/device/VideoPlayer.h"

namespace host::platform::null {

// Without a screen a video ends as soon as it starts; the log tells it ran.
class HeadlessVideoPlayer final : public VideoPlayer {
public:
    void PlayFullScreen(const std::string& file) override;
};

}  // namespace host::platform::null
