#pragma once

#include <string>

namespace host::platform {

// Plays a video file of the installed package full screen on black until it
// ends or the screen is touched.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    virtual void PlayFullScreen(const std::string& file) = 0;

    // The back end's player; without a screen, one that logs and ends at once.
    static VideoPlayer& Current();
};

}  // namespace host::platform
