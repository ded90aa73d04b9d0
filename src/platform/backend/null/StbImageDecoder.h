#pragma once

#include "platform/graphics/ImageDecoder.h"

namespace host::platform::null {

// Decodes PNG and JPEG pictures with stb_image: no window system needed.
class StbImageDecoder final : public ImageDecoder {
public:
    std::shared_ptr<Texture> Decode(std::string name, std::string_view bytes) const override;
};

// Pictures come from downloads too: a few bytes may declare a size whose
// pixels would take gigabytes. Each side may be at most this long.
inline constexpr int kMaxPictureSide = 8192;

// Why the picture's header rules it out before any pixel is decoded (no
// picture stb_image reads, or a declared side above kMaxPictureSide), or
// empty when it may be decoded. Both back ends ask it, so that they take
// the same pictures.
std::string PictureHeaderRefusal(std::string_view bytes);

}  // namespace host::platform::null
