#include "platform/backend/desktop/DesktopBackend.h"

#include "platform/backend/desktop/DesktopScreen.h"
#include "platform/backend/desktop/TtfFont.h"

namespace host::platform::desktop {

std::unique_ptr<Screen> DesktopBackend::OpenScreen(const Screen::Request& request, const PackageReader& package) {
    std::unique_ptr<Window> window;
    if (request.window) window = Window::Open(request.width, request.height);
    if (!window && !request.picture) return nullptr;
    auto frame = std::make_unique<OffscreenFrame>(request.width, request.height,
                                                  TtfFont::FromPackage(package, request.font));
    return std::make_unique<DesktopScreen>(std::move(frame), std::move(window));
}

}  // namespace host::platform::desktop
