// What Util reaches of the script host and the assets, which sit above
// util/, registered with Util as the program starts.
#include "assets/AssetManager.h"
#include "core/AppFacade.h"
#include "script/LuaManager.h"
#include "util/Util.h"

namespace host {
namespace {

platform::lua::LuaState* ScriptState() {
    auto* manager = AppFacade::Instance().GetManager<LuaManager>();
    return manager ? manager->luaState.get() : nullptr;
}

void ClearMemory() {
    if (auto* state = ScriptState()) state->Collect();
    if (auto* assets = AppFacade::Instance().GetManager<AssetManager>()) assets->UnloadUnusedAssets();
}

const bool kRegistered = Util::SetScriptHost({&ScriptState, &ClearMemory});

}  // namespace
}  // namespace host
