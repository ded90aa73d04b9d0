#pragma once

#include <string_view>

#include "core/AppConst.h"
#include "platform/base/Log.h"

namespace host {

// The host's log. Information lines are silent while logging is switched off
// by the config key "LOGGER"; warnings and errors always appear.
inline void LogInfo(std::string_view message) {
    if (AppConst::IsLogger) platform::Log::Info(message);
}

inline void LogWarning(std::string_view message) { platform::Log::Warning(message); }

inline void LogError(std::string_view message) { platform::Log::Error(message); }

}  // namespace host
