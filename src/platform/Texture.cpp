#include "platform/Texture.h"

#include <stdexcept>

namespace host::platform {

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : mName(std::move(name)), mWidth(width), mHeight(height), mPixels(std::move(rgba)) {
    if (width < 0 || height < 0 || mPixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument("texture " + mName + ": pixel data does not match " + std::to_string(width) +
                                    " x " + std::to_string(height));
}

}  // namespace host::platform
