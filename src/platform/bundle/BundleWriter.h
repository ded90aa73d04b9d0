#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/Math.h"
#include "platform/bundle/BundleAsset.h"
#include "platform/bundle/BundleManifest.h"

namespace host::platform {

// Collects assets and writes them as one bundle file that BundleFile reads.
// Input the file could not hold, or that BundleFile would refuse, throws
// std::invalid_argument naming the asset: a name used twice for one kind,
// an empty name, texts over 65,535 bytes where the format keeps a length of
// 16 bits, numbers that are not finite, a sprite outside its texture or a
// border outside its sprite.
class BundleWriter {
public:
    void AddText(std::string_view name, std::string_view text);
    void AddTexture(std::string_view name, std::string_view encoded, std::uint32_t width, std::uint32_t height);
    // After its texture.
    void AddSprite(std::string_view name, std::string_view texture, Rect rect, Vec2 pivot, Border border = {});
    void AddAudioClip(std::string_view name, std::string_view encoded, float seconds);
    void AddMaterial(std::string_view name, std::string_view shader, std::span<const MaterialParameter> parameters);
    void AddShader(std::string_view name, std::string_view effect, std::span<const MaterialParameter> parameters);
    void AddObjectTemplate(std::string_view name, std::string_view json);
    void AddManifest(std::string_view name, const BundleManifest& manifest);

    // The whole file.
    std::string Bytes() const;

private:
    struct Record {
        std::string payload;
        std::string details;  // the kind's fields after the payload's place
    };

    void Add(AssetKind kind, std::string_view name, std::string_view payload, std::string details);

    std::map<std::pair<std::string, AssetKind>, Record> mRecords;  // in the file's order
    std::map<std::string, TextureInfo, std::less<>> mTextures;
};

}  // namespace host::platform
