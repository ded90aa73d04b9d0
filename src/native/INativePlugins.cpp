#include "native/INativePlugins.h"

#include "core/HostLog.h"

namespace host {

void INativePlugins::LogFailure(const std::string& method, const std::string& error) {
    LogInfo("Call Native Failed: " + method + "\n" + error);
}

}  // namespace host
