#include "platform/backend/desktop/OffscreenFrame.h"

#include <stdexcept>

#include <SDL_image.h>

#include "platform/base/Log.h"

namespace host::platform::desktop {

OffscreenFrame::OffscreenFrame(int width, int height, std::shared_ptr<Font> defaultFont)
    : mSurface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
    if (!mSurface) throw std::runtime_error(std::string("cannot make a picture of the screen: ") + SDL_GetError());
    mSoftware.reset(SDL_CreateSoftwareRenderer(mSurface.get()));
    if (!mSoftware) throw std::runtime_error(std::string("cannot make the software renderer: ") + SDL_GetError());
    mRenderer = std::make_unique<Renderer>(mSoftware.get(), std::move(defaultFont));
}

void OffscreenFrame::Draw(const Engine& engine) {
    mRenderer->Draw(engine);
    SDL_RenderPresent(mSoftware.get());  // runs the queued drawing
}

bool OffscreenFrame::SavePng(const std::string& path) const {
    if (IMG_SavePNG(mSurface.get(), path.c_str()) != 0) {
        Log::Error("Cannot write the screenshot " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace host::platform::desktop
