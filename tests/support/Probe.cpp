#include "support/Probe.h"

#include "platform/scene/SceneObject.h"
#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE_UNREGISTERED(Probe) {
    type.Field("count", &Probe::count)
        .Field("ratio", &Probe::ratio)
        .Field("label", &Probe::label)
        .Field("flag", &Probe::flag)
        .Field("offset", &Probe::offset)
        .Field("tint", &Probe::tint);
}

void Probe::Awake() {
    seen = {count, label, Owner().Children().size(), {}};
    if (!Owner().Children().empty())
        if (auto* probe = Owner().Children().front()->GetComponent<Probe>()) seen.firstChildLabel = probe->label;
}

}  // namespace host::platform
