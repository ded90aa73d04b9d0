#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/desktop/TextureLoader.h"
#include "platform/backend/null/HeadlessVideoPlayer.h"

namespace host::platform::desktop {

// The SDL2 back end: pictures decoded by SDL2_image, frames drawn by SDL's
// software renderer into a window or an off-screen picture. It plays no
// video yet, so videos end at once as they do without a screen.
class DesktopBackend final : public Backend {
public:
    const ImageDecoder& Images() const override { return mImages; }
    VideoPlayer& Video() override { return mVideo; }
    std::unique_ptr<Screen> OpenScreen(const Screen::Request& request, const PackageReader& package) override;

private:
    TextureLoader mImages;
    null::HeadlessVideoPlayer mVideo;
};

}  // namespace host::platform::desktop
