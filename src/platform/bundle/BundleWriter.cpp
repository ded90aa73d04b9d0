#include "platform/bundle/BundleWriter.h"

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/base/Strings.h"
#include "platform/bundle/BundleFile.h"

namespace host::platform {
namespace {

template <class T>
void Put(std::string& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i) & 0xFF);
}

template <class T>
T Narrow(std::size_t value, std::string_view what) {
    if (value > std::numeric_limits<T>::max())
        throw std::invalid_argument(std::string(what) + " is too long for a bundle");
    return static_cast<T>(value);
}

void PutString(std::string& out, std::string_view text) {
    Put(out, Narrow<std::uint16_t>(text.size(), std::string("\"").append(text.substr(0, 64)).append("\"")));
    out += text;
}

void PutFloat(std::string& out, float value, std::string_view asset) {
    if (!std::isfinite(value)) throw std::invalid_argument("\"" + std::string(asset) + "\": a number is not finite");
    Put(out, std::bit_cast<std::uint32_t>(value));
}

void PutBundleName(std::string& out, std::string_view name) {
    if (!StaysInside(name)) throw std::invalid_argument("the bundle name \"" + std::string(name) + "\" leaves its folder");
    PutString(out, name);
}

// A material's shader or a shader's effect, then the parameters.
std::string NamedParameters(std::string_view asset, std::string_view head,
                            std::span<const MaterialParameter> parameters) {
    std::string details;
    PutString(details, head);
    Put(details, Narrow<std::uint16_t>(parameters.size(), "the parameter list of \"" + std::string(asset) + "\""));
    for (const auto& parameter : parameters) {
        PutString(details, parameter.name);
        PutFloat(details, parameter.value, asset);
    }
    return details;
}

std::uint64_t Aligned(std::uint64_t offset) {
    return (offset + BundleFile::kAlignment - 1) / BundleFile::kAlignment * BundleFile::kAlignment;
}

}  // namespace

void BundleWriter::AddText(std::string_view name, std::string_view text) { Add(AssetKind::Text, name, text, {}); }

void BundleWriter::AddTexture(std::string_view name, std::string_view encoded, std::uint32_t width,
                              std::uint32_t height) {
    if (width == 0 || height == 0) throw std::invalid_argument("\"" + std::string(name) + "\": a texture without pixels");
    std::string details;
    Put(details, width);
    Put(details, height);
    Add(AssetKind::Texture, name, encoded, std::move(details));
    mTextures.emplace(name, TextureInfo{width, height});
}

void BundleWriter::AddSprite(std::string_view name, std::string_view texture, Rect rect, Vec2 pivot, Border border) {
    const auto found = mTextures.find(texture);
    if (found == mTextures.end())
        throw std::invalid_argument("\"" + std::string(name) + "\": no texture \"" + std::string(texture) + "\" yet");
    if (!FitsInside(rect, found->second))
        throw std::invalid_argument("\"" + std::string(name) + "\" lies outside its texture");
    if (!FitsInside(border, rect))
        throw std::invalid_argument("\"" + std::string(name) + "\": the border does not fit inside the sprite");
    std::string details;
    PutString(details, texture);
    for (const float value : {rect.x, rect.y, rect.width, rect.height, pivot.x, pivot.y, border.left, border.bottom,
                              border.right, border.top})
        PutFloat(details, value, name);
    Add(AssetKind::Sprite, name, {}, std::move(details));
}

void BundleWriter::AddAudioClip(std::string_view name, std::string_view encoded, float seconds) {
    if (!(seconds >= 0)) throw std::invalid_argument("\"" + std::string(name) + "\": a clip of negative length");
    std::string details;
    PutFloat(details, seconds, name);
    Add(AssetKind::AudioClip, name, encoded, std::move(details));
}

void BundleWriter::AddMaterial(std::string_view name, std::string_view shader,
                               std::span<const MaterialParameter> parameters) {
    Add(AssetKind::Material, name, {}, NamedParameters(name, shader, parameters));
}

void BundleWriter::AddShader(std::string_view name, std::string_view effect,
                             std::span<const MaterialParameter> parameters) {
    Add(AssetKind::Shader, name, {}, NamedParameters(name, effect, parameters));
}

void BundleWriter::AddObjectTemplate(std::string_view name, std::string_view json) {
    Add(AssetKind::ObjectTemplate, name, json, {});
}

void BundleWriter::AddManifest(std::string_view name, const BundleManifest& manifest) {
    std::string details;
    Put(details, Narrow<std::uint32_t>(manifest.Entries().size(), "the manifest"));
    for (const auto& [bundle, dependencies] : manifest.Entries()) {
        PutBundleName(details, bundle);
        Put(details, Narrow<std::uint32_t>(dependencies.size(), "the dependency list of " + bundle));
        for (const auto& dependency : dependencies) PutBundleName(details, dependency);
    }
    Add(AssetKind::Manifest, name, {}, std::move(details));
}

void BundleWriter::Add(AssetKind kind, std::string_view name, std::string_view payload, std::string details) {
    if (name.empty()) throw std::invalid_argument("an asset without a name");
    Narrow<std::uint16_t>(name.size(), "the name \"" + std::string(name.substr(0, 64)) + "\"");
    const bool added =
        mRecords.try_emplace({std::string(name), kind}, Record{std::string(payload), std::move(details)}).second;
    if (!added) throw std::invalid_argument("\"" + std::string(name) + "\" is added twice");
}

std::string BundleWriter::Bytes() const {
    std::uint64_t indexSize = 0;
    for (const auto& [key, record] : mRecords) indexSize += 1 + 2 + key.first.size() + 8 + 8 + record.details.size();

    std::string file(BundleFile::kMagic);
    Put(file, BundleFile::kVersion);
    Put(file, Narrow<std::uint32_t>(mRecords.size(), "the asset list"));
    Put(file, Narrow<std::uint32_t>(indexSize, "the index"));
    const auto sizeAt = file.size();
    Put(file, std::uint64_t{0});  // the file size, known at the end

    std::uint64_t end = BundleFile::kHeaderSize + indexSize;
    for (const auto& [key, record] : mRecords) {
        const bool carriesBytes = CarriesBytes(key.second);
        const std::uint64_t offset = carriesBytes ? Aligned(end) : 0;
        Put(file, key.second);
        PutString(file, key.first);
        Put(file, offset);
        Put(file, std::uint64_t{record.payload.size()});
        file += record.details;
        if (carriesBytes) end = offset + record.payload.size();
    }
    for (const auto& [key, record] : mRecords) {
        if (!CarriesBytes(key.second)) continue;
        file.resize(Aligned(file.size()), '\0');
        file += record.payload;
    }
    std::string size;
    Put(size, std::uint64_t{file.size()});
    file.replace(sizeAt, size.size(), size);
    return file;
}

}  // namespace host::platform
