#include "platform/scene/Time.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/object/TypeInfo.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <stdexcept>

namespace host::platform {

HOST_DESCRIBE_STATIC(Time) {
    type.StaticProperty("deltaTime", &Time::DeltaTime)
        .StaticProperty("unscaledDeltaTime", &Time::UnscaledDeltaTime)
        .StaticProperty("time", &Time::CurrentTime)
        .StaticProperty("unscaledTime", &Time::UnscaledTime)
        .StaticProperty("fixedDeltaTime", &Time::FixedDeltaTime)
        .StaticProperty("frameCount", &Time::FrameCount)
        .StaticProperty("timeScale", &Time::TimeScale)
        .StaticProperty("maximumDeltaTime", &Time::MaximumDeltaTime)
        .Static<&Time::SetTimeScale>("SetTimeScale")
        .Static<&Time::SetMaximumDeltaTime>("SetMaximumDeltaTime");
}

double Time::DeltaTime() { return Engine::Current().Time().deltaTime; }

double Time::UnscaledDeltaTime() { return Engine::Current().Time().unscaledDeltaTime; }

double Time::CurrentTime() { return Engine::Current().Time().time; }

double Time::UnscaledTime() { return Engine::Current().Time().unscaledTime; }

double Time::FixedDeltaTime() { return Engine::Current().Time().fixedDeltaTime; }

std::int64_t Time::FrameCount() { return Engine::Current().Time().frameCount; }

double Time::TimeScale() { return Engine::Current().Time().timeScale; }

// A negative or endless scale would run the clock backwards or past every wait.
void Time::SetTimeScale(double scale) {
    if (!(scale >= 0 && std::isfinite(scale)))
        throw std::invalid_argument("Time.timeScale must be a finite number, 0 or more");
    Engine::Current().SetTimeScale(scale);
}

double Time::MaximumDeltaTime() { return Engine::Current().Time().maximumDeltaTime; }

// No limit at all would bring back the catch-up storms it exists to prevent.
void Time::SetMaximumDeltaTime(double seconds) {
    if (!(seconds > 0 && std::isfinite(seconds)))
        throw std::invalid_argument("Time.maximumDeltaTime must be a finite number above 0");
    Engine::Current().SetMaximumDeltaTime(seconds);
}

}  // namespace host::platform
