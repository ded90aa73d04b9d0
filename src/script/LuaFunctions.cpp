// The members of Util that reach the script host and the assets, which sit
// above util/.
#include "assets/AssetManager.h"
#include "core/AppFacade.h"
#include "script/LuaManager.h"
#include "util/Util.h"

namespace host {

platform::lua::LuaState* Util::ScriptState() {
    auto* manager = AppFacade::Instance().GetManager<LuaManager>();
    return manager ? manager->luaState.get() : nullptr;
}

void Util::ClearMemory() {
    if (auto* state = ScriptState()) state->Collect();
    if (auto* assets = AppFacade::Instance().GetManager<AssetManager>()) assets->UnloadUnusedAssets();
}

}  // namespace host
