#pragma once

#include <memory>

#include "platform/backend/desktop/SdlInput.h"
#include "platform/backend/desktop/SdlPtr.h"

namespace host::platform::desktop {

class OffscreenFrame;

// A desktop window that shows the frames of an off-screen picture, scaled
// down to fit the display, so that it shows exactly what a screenshot holds.
class Window {
public:
    // None, with a log line, when there is no display to open it on.
    static std::unique_ptr<Window> Open(int width, int height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Show(const OffscreenFrame& frame);
    // Handles the pending window events, the player's input going to
    // `input`; asks for typed text while takesText holds. True once the
    // window was closed.
    bool HandleEvents(Input& input, bool takesText);

private:
    Window(int width, int height) : mInput(width, height) {}

    SdlPtr<SDL_Window> mWindow;
    SdlPtr<SDL_Renderer> mRenderer;
    SdlPtr<SDL_Texture> mFrame;
    SdlInput mInput;
    bool mClosed = false;
};

}  // namespace host::platform::desktop
