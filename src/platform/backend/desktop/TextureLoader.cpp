/*
 * Turns encoded pictures, from memory or from a file, into engine textures of tightly packed RGBA
 * pixels. Both ways load an SDL surface and end in FromSurface, which converts it if needed and
 * copies its rows. A failure is logged and gives null.
 */
#include "platform/backend/desktop/TextureLoader.h"

#include <SDL_image.h>

#include "platform/backend/desktop/SdlPtr.h"
#include "platform/backend/null/StbImageDecoder.h"
#include "platform/base/Log.h"

namespace host::platform::desktop {
namespace {

// Takes over the surface. A null one is reported with SDL_image's last error, so call this right
// after loading.
std::shared_ptr<Texture> FromSurface(std::string name, SdlPtr<SDL_Surface> loaded) {
    if (!loaded) {
        Log::Error("Cannot read the picture " + name + ": " + IMG_GetError());
        return nullptr;
    }
    // Pictures with an alpha channel mostly decode as RGBA32 already; a
    // conversion would copy every pixel once more.
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
        // The conversion finishes before reset frees the old surface it reads from.
        loaded.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!loaded) {
            Log::Error("Cannot convert the picture " + name + ": " + SDL_GetError());
            return nullptr;
        }
    }
    const auto rowBytes = static_cast<size_t>(loaded->w) * 4;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(rowBytes * static_cast<size_t>(loaded->h));
    for (int y = 0; y < loaded->h; ++y) {
        // Steps by pitch but copies only rowBytes, as rows may be padded: a width of 3 keeps 12
        // bytes.
        const auto* row = static_cast<const std::uint8_t*>(loaded->pixels) + static_cast<ptrdiff_t>(y) * loaded->pitch;
        pixels.insert(pixels.end(), row, row + rowBytes);
    }
    return std::make_shared<Texture>(std::move(name), loaded->w, loaded->h, std::move(pixels));
}

}  // namespace

std::shared_ptr<Texture> TextureLoader::Decode(std::string name, std::string_view bytes) const {
    // Bytes refused by their header never reach SDL_image.
    if (const std::string refusal = null::PictureHeaderRefusal(bytes); !refusal.empty()) {
        Log::Error("Cannot read the picture " + name + ": " + refusal);
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close the source, also on failure.
    return FromSurface(std::move(name), SdlPtr<SDL_Surface>(IMG_Load_RW(source, 1)));
}

std::shared_ptr<Texture> TextureLoader::FromFile(const std::string& path) {
    return FromSurface(path, SdlPtr<SDL_Surface>(IMG_Load(path.c_str())));
}

}  // namespace host::platform::desktop
