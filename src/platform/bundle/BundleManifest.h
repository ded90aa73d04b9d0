#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::platform {

// The build's dependency list: for every bundle name, the names of all the
// bundles it depends on, directly or indirectly. The build computes the
// closure; the manifest keeps the lists as given.
class BundleManifest {
public:
    using Table = std::map<std::string, std::vector<std::string>, std::less<>>;

    BundleManifest() = default;
    explicit BundleManifest(Table dependencies) : mDependencies(std::move(dependencies)) {}

    // Empty for a bundle the manifest does not list.
    const std::vector<std::string>& Dependencies(std::string_view bundleName) const;
    // Every listed bundle, in name order.
    std::vector<std::string> AllBundles() const;

    const Table& Entries() const { return mDependencies; }
    friend bool operator==(const BundleManifest&, const BundleManifest&) = default;

private:
    Table mDependencies;
};

}  // namespace host::platform
