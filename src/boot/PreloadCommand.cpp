#include "boot/PreloadCommand.h"

#include "assets/AssetManager.h"
#include "assets/PoolManager.h"
#include "audio/AudioManager.h"
#include "boot/GameManager.h"
#include "boot/PreloadMediator.h"
#include "boot/PreloadView.h"
#include "core/AppFacade.h"
#include "core/HostLog.h"
#include "lang/LangManager.h"
#include "layers/LayerManager.h"
#include "net/NetworkManager.h"
#include "net/ThreadManager.h"
#include "net/TimerManager.h"
#include "script/LuaManager.h"

namespace host {

void PreloadCommand::Execute(const Notification&) {
    LogInfo("App Preload...");
    AppFacade& facade = Facade();
    PreloadMediator::Show(*facade.AddManager<LayerManager>());
    // Attached in this order; none is initialised yet. GameManager starts the
    // boot flow as it is attached.
    facade.AddManager<LangManager>();
    facade.AddManager<AssetManager>();
    facade.AddManager<LuaManager>();
    facade.AddManager<AudioManager>();
    facade.AddManager<TimerManager>();
    facade.AddManager<NetworkManager>();
    facade.AddManager<ThreadManager>();
    facade.AddManager<PoolManager>();
    facade.AddManager<GameManager>();
}

}  // namespace host
