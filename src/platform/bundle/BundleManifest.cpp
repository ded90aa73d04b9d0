#include "platform/bundle/BundleManifest.h"

namespace host::platform {

const std::vector<std::string>& BundleManifest::Dependencies(std::string_view bundleName) const {
    static const std::vector<std::string> none;
    const auto found = mDependencies.find(bundleName);
    return found == mDependencies.end() ? none : found->second;
}

std::vector<std::string> BundleManifest::AllBundles() const {
    std::vector<std::string> names;
    names.reserve(mDependencies.size());
    for (const auto& [name, dependencies] : mDependencies) names.push_back(name);
    return names;
}

}  // namespace host::platform
