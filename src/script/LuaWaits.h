#pragma once

#include "platform/lua/ClassBinder.h"
#include "platform/lua/LuaState.h"

namespace host {

// The script waits: host functions "WaitForSeconds", "WaitForFixedUpdate",
// "WaitForEndOfFrame", "Yield" and "StopCoroutine", whose frame tasks run on
// the live script-host component, and the script-side wrappers that suspend
// the calling coroutine, plus "StartCoroutine".
void RegisterWaits(platform::lua::LuaState& state, const platform::lua::Rename& rename);

}  // namespace host
