#include "platform/backend/null/StbImageDecoder.h"

#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Log.h"

namespace host::platform::null {

std::string PictureHeaderRefusal(std::string_view bytes) {
    if (bytes.size() > INT_MAX) return "too large";
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                               &height, &channels))
        return stbi_failure_reason();
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return "it declares a side longer than " + std::to_string(kMaxPictureSide) + " pixels";
    return {};
}

std::shared_ptr<Texture> StbImageDecoder::Decode(std::string name, std::string_view bytes) const {
    if (const std::string refusal = PictureHeaderRefusal(bytes); !refusal.empty()) {
        Log::Error("Cannot read the picture " + name + ": " + refusal);
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &width, &height, &channels, STBI_rgb_alpha);
    if (!rgba) {
        Log::Error("Cannot read the picture " + name + ": " + stbi_failure_reason());
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(rgba);
    return std::make_shared<Texture>(std::move(name), width, height, std::move(pixels));
}

}  // namespace host::platform::null
