#include "platform/scene/ArmatureFactory.h"

namespace host::platform {

std::set<std::string>& ArmatureFactory::Skeletons() {
    static std::set<std::string> names;
    return names;
}

std::set<std::string>& ArmatureFactory::Atlases() {
    static std::set<std::string> names;
    return names;
}

void ArmatureFactory::AddData(const std::string& name) {
    Skeletons().insert(name);
    Atlases().insert(name);
}

bool ArmatureFactory::HasSkeletonData(const std::string& name) { return Skeletons().contains(name); }

bool ArmatureFactory::HasTextureAtlasData(const std::string& name) { return Atlases().contains(name); }

void ArmatureFactory::RemoveSkeletonData(const std::string& name) { Skeletons().erase(name); }

void ArmatureFactory::RemoveTextureAtlasData(const std::string& name) { Atlases().erase(name); }

}  // namespace host::platform
