#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Texture.h"

namespace host::platform {

// Turns an encoded picture (PNG or JPEG) into a texture. The back end of the
// build supplies the decoder; the engine layer only knows this function.
class ImageDecoder {
public:
    // None, with a log line naming the picture, when the bytes are not one.
    static std::shared_ptr<Texture> Decode(std::string name, std::string_view bytes);
};

}  // namespace host::platform
