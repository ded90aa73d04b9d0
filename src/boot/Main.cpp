#include "boot/Main.h"

#include "boot/PreloadCommand.h"
#include "boot/SplashCommand.h"
#include "boot/StartupCommand.h"
#include "core/AppConst.h"
#include "core/AppFacade.h"
#include "core/NotiConst.h"
#include "native/SDKAdapter.h"
#include "platform/device/Device.h"
#include "platform/lua/TypeBuilder.h"
#include "script/MixHelper.h"

namespace host {

HOST_DESCRIBE(Main) {}

namespace {

void RegisterBootCommands(AppFacade& facade) {
    facade.RegisterCommand<SplashCommand>(NotiConst::SPLASH);
    facade.RegisterCommand<PreloadCommand>(NotiConst::PRELOAD);
    facade.RegisterCommand<StartupCommand>(NotiConst::STARTUP);
}

const bool kBootCommands = AppFacade::AddSetup(&RegisterBootCommands);

}  // namespace

void Main::Start() {
    AppFacade& facade = AppFacade::Instance();
    if (facade.MainObject()) {
        // The first scene was loaded again: the running host stays as it is.
        GetEngine().Destroy(Owner());
        return;
    }
    SDKAdapter::GetInstance();
    AppConst::AppID = platform::Device::Facts().packageId;
    // The installed package is readable through the engine from the start.
    // A bad name table ends the start-up here: no script could find its names.
    MixHelper::Initialize();
    platform::Device::RequestKeepAwake(true);
    platform::Device::RequestFrameRate(AppConst::GameFrameRate);
    facade.Startup(Owner());
}

}  // namespace host
