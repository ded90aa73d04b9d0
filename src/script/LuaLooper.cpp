#include "script/LuaLooper.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"

namespace host {

HOST_DESCRIBE(LuaLooper) { type.HostOnly(); }

void LuaLooper::Start() {
    if (!luaState) return;
    UpdateEvent = platform::lua::LuaFunction(luaState->GetTable("UpdateBeat"));
    LateUpdateEvent = platform::lua::LuaFunction(luaState->GetTable("LateUpdateBeat"));
    FixedUpdateEvent = platform::lua::LuaFunction(luaState->GetTable("FixedUpdateBeat"));
}

void LuaLooper::Update() {
    const auto& time = GetEngine().Time();
    if (luaState && UpdateEvent) UpdateEvent.Call(time.deltaTime, time.unscaledDeltaTime);
}

void LuaLooper::LateUpdate() {
    if (luaState && LateUpdateEvent) LateUpdateEvent.Call();
}

void LuaLooper::FixedUpdate() {
    if (luaState && FixedUpdateEvent) FixedUpdateEvent.Call(GetEngine().Time().fixedDeltaTime);
}

void LuaLooper::Destroy() {
    UpdateEvent.Release();
    LateUpdateEvent.Release();
    FixedUpdateEvent.Release();
    luaState = nullptr;
}

}  // namespace host
