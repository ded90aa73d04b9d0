#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Task.h"
#include "platform/ui/RawImage.h"

namespace host {

// A raw image that shows a picture (PNG or JPEG) from an http(s) address or
// from a file of the installed package, at the picture's own size. At its
// start it loads its path: an address when the path has "://", otherwise a
// file relative to the package. What fails to load hides the object, with
// a log line; what loads shows it again.
class UIStreamImage : public platform::Component {
    HOST_OBJECT(UIStreamImage, platform::Component)

public:
    // Longer answers are no picture the game shows: the transfer stops there.
    static constexpr std::uint64_t kMaxBytes = 16 * 1024 * 1024;

    std::string path;

    void Start() override;
    // Downloads the picture as a frame task of this component; the body is
    // kept in memory, nothing is written to disk.
    void LoadURL(const std::string& url);
    // Reads the packaged file through the native services adapter.
    void LoadStream(const std::string& file);

private:
    platform::Task Download(std::string url);
    // Shows the picture in the bytes, or hides the object when there are
    // none or they are no picture; `source` names them in the log.
    void Apply(std::string_view bytes, const std::string& source);
    void Fail(const std::string& source, const std::string& reason);
    platform::RawImage* Image();

    platform::Ref<platform::RawImage> mImage;
};

}  // namespace host
