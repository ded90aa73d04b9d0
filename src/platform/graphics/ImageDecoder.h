#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Texture.h"

namespace host::platform {

// Turns an encoded picture (PNG or JPEG) into a texture. A back end
// provides it.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // None, with a log line naming the picture, when the bytes are not one.
    virtual std::shared_ptr<Texture> Decode(std::string name, std::string_view bytes) const = 0;
};

}  // namespace host::platform
