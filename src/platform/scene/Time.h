#pragma once

#include <cstdint>

namespace host::platform {

// The frame clock of the engine of this process, as scripts read it.
class Time {
public:
    static double DeltaTime();
    static double UnscaledDeltaTime();
    static double CurrentTime();  // scaled game time at this frame
    static double UnscaledTime();
    static double FixedDeltaTime();
    static std::int64_t FrameCount();
    static double TimeScale();
    static void SetTimeScale(double scale);  // throws for a negative or endless scale
    static double MaximumDeltaTime();
    static void SetMaximumDeltaTime(double seconds);  // throws unless positive and finite
};

}  // namespace host::platform
