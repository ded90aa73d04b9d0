#pragma once

namespace host {

// Notification names. The Extract names are event keys of the worker
// thread and never pass through the facade.
struct NotiConst {
    static constexpr const char* SPLASH = "Splash";
    static constexpr const char* PRELOAD = "Preload";
    static constexpr const char* STARTUP = "Startup";
    static constexpr const char* UPDATE_PROGRESS = "UpdateProgress";
    static constexpr const char* UPDATE_FINISH = "UpdateFinish";
    static constexpr const char* EXTRACT_FILE = "ExtractFile";
    static constexpr const char* EXTRACT_UPDATE = "ExtractUpdate";
    static constexpr const char* EXTRACT_FINISH = "ExtractFinish";
    static constexpr const char* EXTRACT_STREAM = "ExtractStream";
};

}  // namespace host
