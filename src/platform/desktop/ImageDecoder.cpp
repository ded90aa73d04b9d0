// The desktop build decodes pictures with SDL2_image.
#include "platform/ImageDecoder.h"

#include "platform/desktop/TextureLoader.h"

namespace host::platform {

std::shared_ptr<Texture> ImageDecoder::Decode(std::string name, std::string_view bytes) {
    return desktop::TextureLoader::FromBytes(std::move(name), bytes);
}

}  // namespace host::platform
