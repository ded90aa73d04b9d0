#include "script/LuaManager.h"

#include <lua.hpp>

#include <stdexcept>

#include "assets/AssetManager.h"
#include "core/AppFacade.h"
#include "platform/lua/StructLibrary.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/pb/PbLibrary.h"
#include "platform/sproto/SprotoLibrary.h"
#include "script/LuaConst.h"

extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace host {

HOST_DESCRIBE(LuaManager) {
    type.Method<&LuaManager::GetFunction>("GetFunction");
}

platform::lua::LuaState::FileLoader LuaManager::InitLoader() {
    auto* assets = AppFacade::Instance().GetManager<AssetManager>();
    if (!assets) throw std::logic_error("the script host needs the asset manager");
    luaLoader = std::make_unique<LuaLoader>(*assets);
    return [loader = luaLoader.get()](const std::string& fileName) { return loader->ReadFile(fileName); };
}

void LuaManager::OpenLibs() {
    auto& state = *luaState;
    state.OpenLibrary("sproto.core", &luaopen_sproto_core);
    state.OpenLibrary("pb", &luaopen_pb);
    state.OpenLibrary("struct", &luaopen_struct);
    state.OpenLibrary("lpeg", &luaopen_lpeg);
    if (LuaConst::openLuaSocket) {
        state.Preload("socket.core", &luaopen_socket_core);
        state.Preload("mime.core", &luaopen_mime_core);
    }
    state.OpenLibrary("cjson", &luaopen_cjson);
    state.OpenLibrary("cjson.safe", &luaopen_cjson_safe);
}

void LuaManager::Initialize() {
    luaLoader->InitBundles();
    luaState->Start();
    StartMain();
    StartLooper();
}

void LuaManager::StartMain() {
    LuaClient::StartMain();
    appPaused = luaState->GetFunction("pause");
    appResume = luaState->GetFunction("resume");
}

platform::Task LuaManager::Restart() {
    Destroy();
    co_await platform::Wait::NextFrame();
    Init();
    co_await platform::Wait::NextFrame();
}

platform::lua::LuaFunction LuaManager::GetFunction(const std::string& name) const {
    return luaState ? luaState->GetFunction(name) : platform::lua::LuaFunction();
}

void LuaManager::OnApplicationPause(bool isPause) {
    const auto& handler = isPause ? appPaused : appResume;
    if (handler) handler.Call();
}

void LuaManager::Destroy() {
    if (luaLoader) luaLoader->UnloadBundles();
    LuaClient::Destroy();
}

}  // namespace host
