#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Texture.h"

namespace host::platform::desktop {

// Reads pictures (PNG and the other formats SDL2_image knows) into textures.
class TextureLoader {
public:
    // None, with a log line, when the bytes or the file are not a picture.
    static std::shared_ptr<Texture> FromBytes(std::string name, std::string_view bytes);
    static std::shared_ptr<Texture> FromFile(const std::string& path);
};

}  // namespace host::platform::desktop
