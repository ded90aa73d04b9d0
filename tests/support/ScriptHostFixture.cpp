#include "support/ScriptHostFixture.h"

#include "assets/AssetManager.h"
#include "core/AppConst.h"

namespace host::test {

void ScriptHostFixture::SetUp() {
    HostFixture::SetUp();
    StartHost();
    Facade().AddManager<AssetManager>();
    lua = Facade().AddManager<LuaManager>();
}

void ScriptHostFixture::StartScripts(const Scripts& scripts) {
    WriteStartupBundles(AppConst::CachePath(), scripts);
    Facade().GetManager<AssetManager>()->Initialize();
    lua->Initialize();
}

std::string ScriptHostFixture::Global(const std::string& name) const {
    lua->luaState->DoString("function __global() return tostring(" + name + ") end", "=global");
    return lua->GetFunction("__global").Call<std::string>();
}

}  // namespace host::test
