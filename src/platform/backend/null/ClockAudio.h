#pragma once

#include "platform/backend/AudioOutput.h"

namespace host::platform::null {

// Sound without a device: nothing is decoded or heard, and each voice runs
// for the length its bundle gives on the engine's clock, so that a clip ends
// on time in headless runs and tests.
class ClockAudio final : public AudioOutput {
public:
    std::shared_ptr<const Sound> Decode(std::string_view name, std::string_view bytes, double seconds) override;
};

}  // namespace host::platform::null
