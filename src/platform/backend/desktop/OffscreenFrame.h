#pragma once

#include <memory>
#include <string>

#include "platform/backend/desktop/Renderer.h"
#include "platform/backend/desktop/SdlPtr.h"

namespace host::platform::desktop {

// A picture of the screen drawn by SDL's software renderer: needs no
// display, and the same frame gives the same pixels on every run.
class OffscreenFrame {
public:
    OffscreenFrame(int width, int height, std::shared_ptr<Font> defaultFont);
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    void Draw(const Engine& engine);
    // ARGB8888 pixels of the last frame drawn.
    const SDL_Surface& Surface() const { return *mSurface; }
    // False, with a log line, when the file cannot be written.
    bool SavePng(const std::string& path) const;

private:
    SdlPtr<SDL_Surface> mSurface;
    SdlPtr<SDL_Renderer> mSoftware;
    std::unique_ptr<Renderer> mRenderer;  // holds textures of mSoftware, so is destroyed first
};

}  // namespace host::platform::desktop
