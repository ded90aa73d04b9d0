#include "platform/backend/desktop/Window.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/backend/desktop/OffscreenFrame.h"
#include "platform/base/Log.h"

namespace host::platform::desktop {

std::unique_ptr<Window> Window::Open(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Info(std::string("No display for a window: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window(width, height));
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        Log::Info("No display for a window: the video driver is " + std::string(driver));
        return nullptr;
    }
    SDL_Rect usable{0, 0, width, height};
    SDL_GetDisplayUsableBounds(0, &usable);
    const double scale = std::min({1.0, static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height});
    const int w = std::max(1, static_cast<int>(width * scale)), h = std::max(1, static_cast<int>(height * scale));
    window->mWindow.reset(SDL_CreateWindow("gamehost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0));
    if (window->mWindow) window->mRenderer.reset(SDL_CreateRenderer(window->mWindow.get(), -1, SDL_RENDERER_SOFTWARE));
    if (window->mRenderer) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // a smooth picture when scaled down
        window->mFrame.reset(SDL_CreateTexture(window->mRenderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_STREAMING, width, height));
    }
    if (!window->mFrame) {
        Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_StopTextInput();  // on only while something takes text
    Log::Info("Window of " + std::to_string(w) + " x " + std::to_string(h) + " pixels for a screen of " +
              std::to_string(width) + " x " + std::to_string(height));
    return window;
}

Window::~Window() {
    mFrame.reset();
    mRenderer.reset();
    mWindow.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Show(const OffscreenFrame& frame) {
    const SDL_Surface& picture = frame.Surface();
    SDL_UpdateTexture(mFrame.get(), nullptr, picture.pixels, picture.pitch);
    SDL_RenderClear(mRenderer.get());
    SDL_RenderCopy(mRenderer.get(), mFrame.get(), nullptr, nullptr);
    SDL_RenderPresent(mRenderer.get());
}

bool Window::HandleEvents(Input& input, bool takesText) {
    if (takesText != static_cast<bool>(SDL_IsTextInputActive())) {
        if (takesText)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(mWindow.get(), &width, &height);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            mClosed = true;
        else
            mInput.Translate(event, width, height, input);
    }
    return mClosed;
}

}  // namespace host::platform::desktop
