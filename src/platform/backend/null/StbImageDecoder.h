#pragma once

#include "platform/graphics/ImageDecoder.h"

namespace host::platform::null {

// Decodes PNG and JPEG pictures with stb_image: no window system needed.
class StbImageDecoder final : public ImageDecoder {
public:
    std::shared_ptr<Texture> Decode(std::string name, std::string_view bytes) const override;
};

}  // namespace host::platform::null
