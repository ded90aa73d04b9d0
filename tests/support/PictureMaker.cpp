#include "support/PictureMaker.h"

#include <SDL_image.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace host::test {
namespace {

using Saver = int (*)(SDL_Surface*, SDL_RWops*);

std::string Encode(const platform::Texture& texture, Saver save) {
    // SDL only reads the pixels, but takes them as writable.
    auto* pixels = const_cast<std::uint8_t*>(texture.Pixels().data());
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, texture.Width(), texture.Height(), 32, texture.Width() * 4,
                                           SDL_PIXELFORMAT_RGBA32),
        &SDL_FreeSurface);
    std::vector<char> buffer(static_cast<std::size_t>(texture.Width() * texture.Height()) * 8 + 4096);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    if (!surface || !out || save(surface.get(), out) != 0) throw std::runtime_error(IMG_GetError());
    const auto size = SDL_RWtell(out);
    SDL_RWclose(out);
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}

}  // namespace

std::string PictureMaker::Png(const platform::Texture& texture) {
    return Encode(texture, [](SDL_Surface* s, SDL_RWops* out) { return IMG_SavePNG_RW(s, out, 0); });
}

std::string PictureMaker::PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const std::uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((side >> shift) & 0xff);
    bytes += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA, no interlace
    bytes += std::string(4, '\0');              // the checksum, never reached
    return bytes;
}

std::string PictureMaker::Jpeg(const platform::Texture& texture) {
    return Encode(texture, [](SDL_Surface* s, SDL_RWops* out) { return IMG_SaveJPG_RW(s, out, 0, 95); });
}

platform::Texture PictureMaker::Pattern(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255});
    return platform::Texture("pattern", width, height, std::move(rgba));
}

}  // namespace host::test
