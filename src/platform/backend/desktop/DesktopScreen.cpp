#include "platform/backend/desktop/DesktopScreen.h"

namespace host::platform::desktop {

void DesktopScreen::Draw(const Engine& engine) {
    mFrame->Draw(engine);
    if (mWindow) mWindow->Show(*mFrame);
}

}  // namespace host::platform::desktop
