#include "script/LuaFunctions.h"

#include "assets/AssetManager.h"
#include "core/AppFacade.h"
#include "script/LuaManager.h"
#include "util/Util.h"

namespace host {
namespace {

// Installed before main, as the type descriptions are.
const bool kLent = (Util::SetStateLookup(&LuaFunctions::State), true);

}  // namespace

platform::lua::LuaState* LuaFunctions::State() {
    auto* manager = AppFacade::Instance().GetManager<LuaManager>();
    return manager ? manager->luaState.get() : nullptr;
}

void Util::ClearMemory() {
    if (auto* state = LuaFunctions::State()) state->Collect();
    if (auto* assets = AppFacade::Instance().GetManager<AssetManager>()) assets->UnloadUnusedAssets();
}

}  // namespace host
