#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/null/ClockAudio.h"
#include "platform/backend/null/HeadlessVideoPlayer.h"
#include "platform/backend/null/StbImageDecoder.h"

namespace host::platform::null {

// The back end without a window system: pictures decode, videos end at
// once, sounds play silently on the engine's clock, and nothing is drawn. Headless builds and most tests run on it.
class NullBackend final : public Backend {
public:
    const ImageDecoder& Images() const override { return mImages; }
    VideoPlayer& Video() override { return mVideo; }
    AudioOutput& Audio() override { return mAudio; }
    std::unique_ptr<Screen> OpenScreen(const Screen::Request&, const PackageReader&) override { return nullptr; }

private:
    StbImageDecoder mImages;
    HeadlessVideoPlayer mVideo;
    ClockAudio mAudio;
};

}  // namespace host::platform::null
