#pragma once

namespace host {

// Settings of the script bridge.
struct LuaConst {
    static inline bool openLuaSocket = true;     // open the socket and mime modules
    static inline bool openLuaDebugger = false;  // no remote debugger on the device
};

}  // namespace host
