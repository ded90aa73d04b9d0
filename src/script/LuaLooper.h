#pragma once

#include "platform/lua/LuaFunction.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/Component.h"

namespace host {

// Drives the scripts' beats: each frame "UpdateBeat" with the frame's time
// and unscaled time, "LateUpdateBeat", and at each fixed step
// "FixedUpdateBeat" with the fixed step. A script error in a beat is raised
// from that hook; the next frame runs the beats again.
class LuaLooper : public platform::Component {
    HOST_OBJECT(LuaLooper, platform::Component)

public:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override { Destroy(); }

    // Releases the beats and forgets the state.
    void Destroy();

    platform::lua::LuaFunction UpdateEvent;
    platform::lua::LuaFunction LateUpdateEvent;
    platform::lua::LuaFunction FixedUpdateEvent;
    platform::lua::LuaState* luaState = nullptr;
};

}  // namespace host
