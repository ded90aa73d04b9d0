#include "support/Recorder.h"

#include "platform/scene/SceneObject.h"
#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE_UNREGISTERED(Recorder) {}

std::vector<std::string>& Recorder::Calls() {
    static std::vector<std::string> calls;
    return calls;
}

void Recorder::Record(std::string_view hook) {
    Calls().push_back(Owner().Name() + "." + std::string(hook));
    if (action) action(hook);
}

}  // namespace host::platform
