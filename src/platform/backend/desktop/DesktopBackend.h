#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/desktop/SdlAudio.h"
#include "platform/backend/desktop/TextureLoader.h"
#include "platform/backend/null/HeadlessVideoPlayer.h"

namespace host::platform::desktop {

// The SDL2 back end: pictures decoded by SDL2_image, frames drawn by SDL's
// software renderer into a window or an off-screen picture, sound through
// SDL's audio device. It plays no video yet, so videos end at once as they
// do without a screen.
class DesktopBackend final : public Backend {
public:
    const ImageDecoder& Images() const override { return mImages; }
    VideoPlayer& Video() override { return mVideo; }
    AudioOutput& Audio() override { return mAudio; }
    std::unique_ptr<Screen> OpenScreen(const Screen::Request& request, const PackageReader& package) override;

private:
    TextureLoader mImages;
    null::HeadlessVideoPlayer mVideo;
    SdlAudio mAudio;
};

}  // namespace host::platform::desktop
