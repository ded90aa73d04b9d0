#include "platform/VideoPlayer.h"

#include "platform/Log.h"

namespace host::platform {
namespace {

class HeadlessVideoPlayer final : public VideoPlayer {
public:
    void PlayFullScreen(const std::string& file) override { Log::Info("Video " + file + " played (no screen)"); }
};

}  // namespace

VideoPlayer& VideoPlayer::Current() {
    static HeadlessVideoPlayer player;
    return player;
}

}  // namespace host::platform
