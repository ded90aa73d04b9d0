#include "platform/device/Device.h"

namespace host::platform {
namespace {

struct DeviceState {
    DeviceFacts facts;
    Device::Clock clock;
    bool keepAwake = false;
    int targetFrameRate = -1;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

}  // namespace

const DeviceFacts& Device::Facts() { return State().facts; }

void Device::SetFacts(DeviceFacts facts) { State().facts = std::move(facts); }

std::chrono::system_clock::time_point Device::UtcNow() {
    auto& clock = State().clock;
    return clock ? clock() : std::chrono::system_clock::now();
}

void Device::SetUtcClock(Clock clock) { State().clock = std::move(clock); }

void Device::RequestKeepAwake(bool on) { State().keepAwake = on; }

void Device::RequestFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }

bool Device::KeepAwake() { return State().keepAwake; }

int Device::TargetFrameRate() { return State().targetFrameRate; }

}  // namespace host::platform
