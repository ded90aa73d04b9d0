#pragma once

#include <string_view>

#include "core/AppConst.h"
#include "platform/base/Log.h"

namespace host {

// The host's information lines: silent while logging is switched off by the
// config key "LOGGER". Warnings and errors go to platform::Log directly.
inline void LogInfo(std::string_view message) {
    if (AppConst::IsLogger) platform::Log::Info(message);
}

}  // namespace host
