#include "assets/LoadedAsset.h"

#include "core/HostLog.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

namespace host {

HOST_DESCRIBE(LoadedAsset) {
    type.Property("name", &LoadedAsset::Name)
        .Property("text", &LoadedAsset::Text)
        .Method<&LoadedAsset::Instantiate>("Instantiate");
}

platform::SceneObject* LoadedAsset::Instantiate(platform::Transform* parent) const {
    const auto prefab = mAsset.Template();
    if (!prefab) {
        LogError("Cannot instantiate " + std::string(Name()) + ": not a template");
        return nullptr;
    }
    return &prefab->Instantiate(platform::Engine::Current(), parent ? &parent->Owner() : nullptr);
}

}  // namespace host
