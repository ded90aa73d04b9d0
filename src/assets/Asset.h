#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/audio/AudioClip.h"
#include "platform/bundle/BundleAsset.h"
#include "platform/bundle/BundleFile.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/templates/ObjectTemplate.h"

namespace host {

// One asset loaded from a bundle. It shares the bundle's bytes, so it stays
// valid after the bundle is unloaded; the bytes are freed with the last
// asset or bundle holding them. Textures, sprites, templates and audio clips
// come with the object made from them: the decoded texture (shared by the
// sprites cut from it), the sprite over that texture, the parsed template,
// the clip over the sound's bytes, the material with its shader's effect
// and parameters.
class Asset {
public:
    using Object =
        std::variant<std::monostate, std::shared_ptr<platform::Texture>, std::shared_ptr<const platform::Sprite>,
                     std::shared_ptr<const platform::ObjectTemplate>, std::shared_ptr<platform::AudioClip>,
                     std::shared_ptr<const platform::Material>>;

    Asset(std::shared_ptr<const platform::BundleFile> bundle, const platform::BundleAsset& record, Object object = {})
        : mBundle(std::move(bundle)), mRecord(&record), mObject(std::move(object)) {}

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

    // Null for the other kinds.
    std::shared_ptr<platform::Texture> Texture() const { return Get<std::shared_ptr<platform::Texture>>(); }
    std::shared_ptr<const platform::Sprite> Sprite() const { return Get<std::shared_ptr<const platform::Sprite>>(); }
    std::shared_ptr<const platform::ObjectTemplate> Template() const {
        return Get<std::shared_ptr<const platform::ObjectTemplate>>();
    }
    std::shared_ptr<platform::AudioClip> AudioClip() const { return Get<std::shared_ptr<platform::AudioClip>>(); }
    // Shared by every load: give a graphic a copy of it to change its parameters.
    std::shared_ptr<const platform::Material> Material() const {
        return Get<std::shared_ptr<const platform::Material>>();
    }

private:
    template <class T>
    T Get() const {
        const auto* object = std::get_if<T>(&mObject);
        return object ? *object : nullptr;
    }

    std::shared_ptr<const platform::BundleFile> mBundle;
    const platform::BundleAsset* mRecord;
    Object mObject;
};

}  // namespace host
