#pragma once

namespace host::platform::lua {

// Calls into scripts from the host, and bound functions called by scripts,
// running on this thread. While there are none, no script runs here, so a
// call from the host starts at the bottom of the main thread's stack (see
// HostCall). A count left too high only costs speed: calls then take the
// path that is right anywhere.
inline thread_local int tCallDepth = 0;

// Counts one such call while it runs.
class CallDepthScope {
public:
    CallDepthScope() { ++tCallDepth; }
    ~CallDepthScope() { --tCallDepth; }
    CallDepthScope(const CallDepthScope&) = delete;
    CallDepthScope& operator=(const CallDepthScope&) = delete;
};

}  // namespace host::platform::lua
