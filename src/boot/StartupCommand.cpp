#include "boot/StartupCommand.h"

#include "assets/AssetManager.h"
#include "audio/AudioManager.h"
#include "boot/PreloadMediator.h"
#include "core/AppFacade.h"
#include "core/HostLog.h"
#include "lang/LangManager.h"
#include "net/NetworkManager.h"
#include "script/LuaManager.h"

namespace host {

void StartupCommand::Execute(const Notification&) {
    LogInfo("App Startup...");
    AppFacade& facade = Facade();
    auto* lang = facade.GetManager<LangManager>();
    auto* lua = facade.GetManager<LuaManager>();
    auto* assets = facade.GetManager<AssetManager>();
    auto* network = facade.GetManager<NetworkManager>();
    auto* audio = facade.GetManager<AudioManager>();
    // The asset manager reads the bundle manifest before the scripts start.
    for (IManager* manager : {static_cast<IManager*>(lang), static_cast<IManager*>(assets),
                              static_cast<IManager*>(lua), static_cast<IManager*>(network),
                              static_cast<IManager*>(audio)})
        if (manager) manager->Initialize();
    if (Mediator* mediator = facade.RetrieveMediator(PreloadMediator::NAME)) {
        if (platform::Component* view = mediator->ViewComponent()) view->GetEngine().Destroy(view->Owner());
        facade.RemoveMediator(PreloadMediator::NAME);
    }
}

}  // namespace host
