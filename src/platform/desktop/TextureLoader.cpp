#include "platform/desktop/TextureLoader.h"

#include <cstring>

#include <SDL_image.h>

#include "platform/Log.h"
#include "platform/desktop/SdlPtr.h"

namespace host::platform::desktop {
namespace {

std::shared_ptr<Texture> FromSurface(std::string name, SdlPtr<SDL_Surface> loaded) {
    if (!loaded) {
        Log::Error("Cannot read the picture " + name + ": " + IMG_GetError());
        return nullptr;
    }
    SdlPtr<SDL_Surface> rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        Log::Error("Cannot convert the picture " + name + ": " + SDL_GetError());
        return nullptr;
    }
    const auto rowBytes = static_cast<size_t>(rgba->w) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(pixels.data() + rowBytes * static_cast<size_t>(y),
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch, rowBytes);
    return std::make_shared<Texture>(std::move(name), rgba->w, rgba->h, std::move(pixels));
}

}  // namespace

std::shared_ptr<Texture> TextureLoader::FromBytes(std::string name, std::string_view bytes) {
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return FromSurface(std::move(name), SdlPtr<SDL_Surface>(IMG_Load_RW(source, 1)));
}

std::shared_ptr<Texture> TextureLoader::FromFile(const std::string& path) {
    return FromSurface(path, SdlPtr<SDL_Surface>(IMG_Load(path.c_str())));
}

}  // namespace host::platform::desktop
