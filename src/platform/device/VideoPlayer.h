#pragma once

#include <string>

namespace host::platform {

// Plays a video file of the installed package full screen on black until it
// ends or the screen is touched. A back end provides it.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    virtual void PlayFullScreen(const std::string& file) = 0;
};

}  // namespace host::platform
