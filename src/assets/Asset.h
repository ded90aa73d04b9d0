#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/BundleAsset.h"
#include "platform/BundleFile.h"

namespace host {

// One asset loaded from a bundle. It shares the bundle's bytes, so it stays
// valid after the bundle is unloaded; the bytes are freed with the last
// asset or bundle holding them. Textures come as their encoded bytes and
// measures: decoding pixels is the drawing back end's business.
class Asset {
public:
    Asset(std::shared_ptr<const platform::BundleFile> bundle, const platform::BundleAsset& record)
        : mBundle(std::move(bundle)), mRecord(&record) {}

    platform::AssetKind Kind() const { return mRecord->kind; }
    // The full name stored in the bundle, e.g. "ui/icons/coin.png".
    std::string_view Name() const { return mRecord->name; }
    // Text, template JSON, encoded texture or sound.
    std::string_view Bytes() const { return mRecord->bytes; }
    // The kind's details (TextureInfo, SpriteInfo...), or null for another kind.
    template <class T>
    const T* Details() const {
        return std::get_if<T>(&mRecord->details);
    }

private:
    std::shared_ptr<const platform::BundleFile> mBundle;
    const platform::BundleAsset* mRecord;
};

}  // namespace host
