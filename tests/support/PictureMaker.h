#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/Texture.h"

namespace host::test {

// Encodes textures as PNG or JPEG files in memory with SDL2_image, for
// fixtures that need real pictures.
class PictureMaker {
public:
    static std::string Png(const platform::Texture& texture);
    static std::string Jpeg(const platform::Texture& texture);
    // The signature and header chunk of a PNG of that size, without its
    // pixels: what a picture that would take gigabytes needs of bytes.
    static std::string PngHeader(std::uint32_t width, std::uint32_t height);
    // Every pixel different: red x, green y (from the top), blue 7, alpha 255.
    static platform::Texture Pattern(int width, int height);
};

}  // namespace host::test
