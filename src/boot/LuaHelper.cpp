#include "boot/LuaHelper.h"

#include "assets/AssetManager.h"
#include "audio/AudioManager.h"
#include "boot/GameManager.h"
#include "core/AppFacade.h"
#include "lang/LangManager.h"
#include "layers/LayerManager.h"
#include "net/NetworkManager.h"
#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE_STATIC(LuaHelper) {
    type.Static<&LuaHelper::GetLangManager>("GetLangManager")
        .Static<&LuaHelper::GetLayerManager>("GetLayerManager")
        .Static<&LuaHelper::GetAssetManager>("GetAssetManager")
        .Static<&LuaHelper::GetNetManager>("GetNetManager")
        .Static<&LuaHelper::GetAudioManager>("GetAudioManager")
        .Static<&LuaHelper::GetGameManager>("GetGameManager");
}

LangManager* LuaHelper::GetLangManager() { return AppFacade::Instance().GetManager<LangManager>(); }
LayerManager* LuaHelper::GetLayerManager() { return AppFacade::Instance().GetManager<LayerManager>(); }
AssetManager* LuaHelper::GetAssetManager() { return AppFacade::Instance().GetManager<AssetManager>(); }
NetworkManager* LuaHelper::GetNetManager() { return AppFacade::Instance().GetManager<NetworkManager>(); }
AudioManager* LuaHelper::GetAudioManager() { return AppFacade::Instance().GetManager<AudioManager>(); }
GameManager* LuaHelper::GetGameManager() { return AppFacade::Instance().GetManager<GameManager>(); }

}  // namespace host
