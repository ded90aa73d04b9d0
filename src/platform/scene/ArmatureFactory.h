#pragma once

#include <set>
#include <string>

namespace host::platform {

// The skeleton and texture atlas data that armatures are built from, by name.
class ArmatureFactory {
public:
    static void AddData(const std::string& name);
    static bool HasSkeletonData(const std::string& name);
    static bool HasTextureAtlasData(const std::string& name);
    static void RemoveSkeletonData(const std::string& name);
    static void RemoveTextureAtlasData(const std::string& name);

private:
    static std::set<std::string>& Skeletons();
    static std::set<std::string>& Atlases();
};

}  // namespace host::platform
