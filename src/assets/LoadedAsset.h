#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "assets/Asset.h"
#include "platform/object/TypeInfo.h"

namespace host {

namespace platform {
class SceneObject;
class Transform;
}  // namespace platform

// An asset as scripts hold it. The script value owns it, so the asset lives
// as long as the script keeps it.
class LoadedAsset : public platform::Object {
    HOST_OBJECT(LoadedAsset, platform::Object)

public:
    explicit LoadedAsset(Asset asset) : mAsset(std::move(asset)) {}

    const Asset& Get() const { return mAsset; }
    // The full name stored in the bundle.
    std::string_view Name() const { return mAsset.Name(); }
    // The stored bytes: a text asset's text.
    std::string_view Text() const { return mAsset.Bytes(); }
    // A copy of a template under parent (or at the top); none, with an error
    // line, for an asset of another kind.
    platform::SceneObject* Instantiate(platform::Transform* parent) const;

private:
    Asset mAsset;
};

}  // namespace host
