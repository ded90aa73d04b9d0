#pragma once

#include <memory>

#include "platform/backend/AudioOutput.h"
#include "platform/backend/Screen.h"
#include "platform/device/VideoPlayer.h"
#include "platform/graphics/ImageDecoder.h"

namespace host::platform {

class PackageReader;

// What a back end gives the engine layer and the host: picture decoding, a
// screen for the frames, video playback and sound. The executable makes the back
// end it was built with and installs it for the run; tests install the one
// they need.
class Backend {
public:
    virtual ~Backend() = default;

    virtual const ImageDecoder& Images() const = 0;
    virtual VideoPlayer& Video() = 0;
    virtual AudioOutput& Audio() = 0;
    // None when the request needs nothing this back end can give (no
    // display for a window and no picture asked for, or no drawing at all).
    virtual std::unique_ptr<Screen> OpenScreen(const Screen::Request& request, const PackageReader& package) = 0;

    // The installed back end; std::logic_error when there is none.
    static Backend& Current();

    // Installs a back end for as long as it lives; the one before returns
    // afterwards.
    class Installation {
    public:
        explicit Installation(Backend& backend);
        ~Installation();
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;

    private:
        Backend* mPrevious;
    };
};

}  // namespace host::platform
