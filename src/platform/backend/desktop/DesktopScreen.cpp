#include "platform/backend/desktop/DesktopScreen.h"

#include "platform/ui/EventSystem.h"

namespace host::platform::desktop {

void DesktopScreen::Draw(const Engine& engine) {
    mFrame->Draw(engine);
    if (mWindow) mWindow->Show(*mFrame);
}

bool DesktopScreen::HandleEvents(Engine& engine) {
    return mWindow && mWindow->HandleEvents(Input::Of(engine), EventSystem::Of(engine).TakesText());
}

}  // namespace host::platform::desktop
