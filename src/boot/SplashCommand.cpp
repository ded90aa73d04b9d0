#include "boot/SplashCommand.h"

#include "core/AppConst.h"
#include "core/AppFacade.h"
#include "core/HostLog.h"
#include "core/NotiConst.h"
#include "layers/LayerManager.h"
#include "platform/templates/TemplateLibrary.h"
#include "platform/ui/CanvasGroup.h"

namespace host {

void SplashCommand::Execute(const Notification&) {
    LogInfo("App Splash...");
    LayerManager* layer = Facade().AddManager<LayerManager>();
    layer->Initialize();
    if (!AppConst::IsShowSplash) {
        SendNotification(NotiConst::PRELOAD);
        return;
    }
    auto& engine = platform::Engine::Current();
    platform::SceneObject* splash = platform::TemplateLibrary::Of(engine).Instantiate("SplashView", layer->UIRoot() ? &layer->UIRoot()->Owner() : nullptr);
    platform::SceneObject* groupObject = splash ? splash->Find("Group") : nullptr;
    auto* group = groupObject ? groupObject->GetComponent<platform::CanvasGroup>() : nullptr;
    if (!group) {
        LogError("SplashView has no Group with a CanvasGroup");
        if (splash) engine.Destroy(*splash);
        SendNotification(NotiConst::PRELOAD);
        return;
    }
    // Fully visible from 0.5 s to 2 s, gone at 2.5 s.
    group->alpha = 0;
    group->Fade(1, 0.5);
    platform::Ref<platform::SceneObject> splashRef = splash;
    group->Fade(0, 0.5).SetDelay(2).OnComplete([splashRef] {
        if (auto* s = splashRef.Get()) s->GetEngine().Destroy(*s);
        AppFacade::Instance().SendNotification(NotiConst::PRELOAD);
    });
}

}  // namespace host
