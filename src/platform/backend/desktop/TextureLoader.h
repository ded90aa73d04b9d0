#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/ImageDecoder.h"

namespace host::platform::desktop {

// Reads pictures (PNG and the other formats SDL2_image knows) into textures.
class TextureLoader final : public ImageDecoder {
public:
    // None, with a log line, when the bytes or the file are not a picture.
    std::shared_ptr<Texture> Decode(std::string name, std::string_view bytes) const override;
    static std::shared_ptr<Texture> FromFile(const std::string& path);
};

}  // namespace host::platform::desktop
