// libFuzzer target: the desktop back end's sound decoders on arbitrary bytes.
// Sounds come from bundles; damaged ones must give none, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/backend/desktop/PcmSound.h"
#include "platform/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (host::platform::Log::ClearSinks(), true);
    (void)quiet;
    host::platform::desktop::PcmSound::Decode("fuzz", std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
