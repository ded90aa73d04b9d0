#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace host::platform {

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalArea };

// What the host may ask about the device and the installed application.
// The back end fills these in at start; tests set them to what they need.
struct DeviceFacts {
    std::string systemLanguage = "English";  // "English", "Korean", "ChineseSimplified", ...
    int screenWidth = 1080;                   // pixels
    int screenHeight = 1920;
    int pointerSize = static_cast<int>(sizeof(void*));
    std::string packageId = "com.example.gamehost";
    Reachability reachability = Reachability::ViaLocalArea;
    std::string persistentDataPath;  // writable per-user directory
    std::string packageRoot;         // root of the read-only installed package
};

class Device {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static const DeviceFacts& Facts();
    static void SetFacts(DeviceFacts facts);

    // The current UTC time; tests replace the clock with a fixed one.
    static std::chrono::system_clock::time_point UtcNow();
    static void SetUtcClock(Clock clock);  // an empty clock restores the system clock

    // Requests the host makes of the device; the back end honours what it can,
    // and they are recorded so that they can be checked.
    static void RequestKeepAwake(bool on);
    static void RequestFrameRate(int framesPerSecond);
    static bool KeepAwake();
    static int TargetFrameRate();  // -1 until requested
};

}  // namespace host::platform
