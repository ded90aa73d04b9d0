#include "platform/backend/null/StbImageDecoder.h"

#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/base/Log.h"

namespace host::platform::null {

std::shared_ptr<Texture> StbImageDecoder::Decode(std::string name, std::string_view bytes) const {
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgba = bytes.size() > INT_MAX ? nullptr
                                           : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                                   static_cast<int>(bytes.size()), &width, &height,
                                                                   &channels, STBI_rgb_alpha);
    if (!rgba) {
        Log::Error("Cannot read the picture " + name + ": " + (bytes.size() > INT_MAX ? "too large" : stbi_failure_reason()));
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(rgba);
    return std::make_shared<Texture>(std::move(name), width, height, std::move(pixels));
}

}  // namespace host::platform::null
