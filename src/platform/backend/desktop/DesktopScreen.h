#pragma once

#include <memory>

#include "platform/backend/Screen.h"
#include "platform/backend/desktop/OffscreenFrame.h"
#include "platform/backend/desktop/Window.h"

namespace host::platform::desktop {

// Frames drawn by the software renderer, then shown in the window if there
// is one: the window shows exactly what a screenshot holds.
class DesktopScreen final : public Screen {
public:
    DesktopScreen(std::unique_ptr<OffscreenFrame> frame, std::unique_ptr<Window> window)
        : mFrame(std::move(frame)), mWindow(std::move(window)) {}

    void Draw(const Engine& engine) override;
    bool HandleEvents(Engine& engine) override;
    bool SavePng(const std::string& file) const override { return mFrame->SavePng(file); }

private:
    std::unique_ptr<OffscreenFrame> mFrame;
    std::unique_ptr<Window> mWindow;
};

}  // namespace host::platform::desktop
