#include "script/LuaFunctions.h"

#include "core/AppFacade.h"
#include "script/LuaManager.h"
#include "util/Util.h"

namespace host {
namespace {

// Installed before main, as the type descriptions are.
const bool kLent = (Util::SetFunctionLookup(&LuaFunctions::Find), true);

}  // namespace

platform::lua::LuaFunction LuaFunctions::Find(const std::string& name) {
    auto* manager = AppFacade::Instance().GetManager<LuaManager>();
    return manager ? manager->GetFunction(name) : platform::lua::LuaFunction();
}

}  // namespace host
