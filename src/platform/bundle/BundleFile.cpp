#include "platform/bundle/BundleFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "platform/base/Log.h"
#include "platform/base/Strings.h"

namespace host::platform {
namespace {

// Why a bundle is refused; thrown while reading the index, caught by the open.
struct Damage {
    std::string reason;
};

// kind, name length, one byte of name, payload offset and size.
constexpr std::size_t kSmallestRecord = 1 + 2 + 1 + 8 + 8;

// Reads little-endian fields from the index, never past its end.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : mBytes(bytes) {}

    bool AtEnd() const { return mBytes.empty(); }

    std::string_view Take(std::size_t count) {
        if (count > mBytes.size()) throw Damage{"the index ends inside a record"};
        const auto part = mBytes.substr(0, count);
        mBytes.remove_prefix(count);
        return part;
    }

    template <class T>
    T Unsigned() {
        const auto bytes = Take(sizeof(T));
        T value = 0;
        for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>(value << 8 | static_cast<unsigned char>(bytes[i]));
        return value;
    }

    float Float() {
        const auto value = std::bit_cast<float>(Unsigned<std::uint32_t>());
        if (!std::isfinite(value)) throw Damage{"a number is not finite"};
        return value;
    }

    std::string_view String() { return Take(Unsigned<std::uint16_t>()); }

    // A count of items of at least itemSize bytes each, refused when the rest
    // of the index could not hold them, so that nothing is sized from it.
    std::size_t Count(std::uint64_t count, std::size_t itemSize) const {
        if (count > mBytes.size() / itemSize)
            throw Damage{"a count of " + std::to_string(count) + " does not fit in the index"};
        return static_cast<std::size_t>(count);
    }

private:
    std::string_view mBytes;
};

auto Key(const BundleAsset& asset) { return std::tie(asset.name, asset.kind); }

const BundleAsset* FindIn(std::span<const BundleAsset> assets, std::string_view name, AssetKind kind) {
    const auto key = std::tie(name, kind);
    const auto found = std::lower_bound(assets.begin(), assets.end(), key,
                                        [](const BundleAsset& asset, const auto& k) { return Key(asset) < k; });
    return found != assets.end() && Key(*found) == key ? &*found : nullptr;
}

// The payload's bytes; payloads follow the index in record order without overlapping.
std::string_view Payload(std::string_view data, std::uint64_t offset, std::uint64_t size, std::uint64_t& end) {
    if (offset % BundleFile::kAlignment != 0) throw Damage{"a payload is not aligned"};
    if (offset < end) throw Damage{"a payload overlaps the index or an earlier payload"};
    if (offset > data.size() || size > data.size() - offset) throw Damage{"a payload runs past the end of the file"};
    end = offset + size;
    return data.substr(offset, size);
}

std::string BundleName(Cursor& index) {
    std::string name(index.String());
    if (!StaysInside(name)) throw Damage{"the bundle name \"" + name + "\" leaves its folder"};
    return name;
}

BundleManifest ReadManifest(Cursor& index) {
    BundleManifest::Table table;
    const auto bundles = index.Count(index.Unsigned<std::uint32_t>(), 2 + 1 + 4);
    for (std::size_t i = 0; i < bundles; ++i) {
        auto name = BundleName(index);
        std::vector<std::string> dependencies(index.Count(index.Unsigned<std::uint32_t>(), 2 + 1));
        for (auto& dependency : dependencies) dependency = BundleName(index);
        if (!table.emplace(name, std::move(dependencies)).second)
            throw Damage{"the bundle \"" + name + "\" is listed twice"};
    }
    return BundleManifest(std::move(table));
}

std::vector<MaterialParameter> ReadParameters(Cursor& index) {
    std::vector<MaterialParameter> parameters(index.Count(index.Unsigned<std::uint16_t>(), 2 + 4));
    for (auto& parameter : parameters) {
        parameter.name = index.String();
        parameter.value = index.Float();
    }
    return parameters;
}

BundleAsset ReadRecord(Cursor& index, std::string_view data, std::uint64_t& payloadEnd) {
    BundleAsset asset;
    const auto kind = index.Unsigned<std::uint8_t>();
    if (kind < 1 || kind > static_cast<std::uint8_t>(AssetKind::Shader))
        throw Damage{"unknown asset kind " + std::to_string(kind)};
    asset.kind = static_cast<AssetKind>(kind);
    asset.name = index.String();
    if (asset.name.empty()) throw Damage{"an asset without a name"};
    const auto offset = index.Unsigned<std::uint64_t>();
    const auto size = index.Unsigned<std::uint64_t>();
    if (CarriesBytes(asset.kind)) {
        asset.bytes = Payload(data, offset, size, payloadEnd);
    } else if (offset != 0 || size != 0) {
        throw Damage{"an asset of a kind without bytes has a payload"};
    }
    switch (asset.kind) {
        case AssetKind::Texture: {
            TextureInfo texture;
            texture.width = index.Unsigned<std::uint32_t>();
            texture.height = index.Unsigned<std::uint32_t>();
            if (texture.width == 0 || texture.height == 0) throw Damage{"a texture without pixels"};
            asset.details = texture;
            break;
        }
        case AssetKind::Sprite: {
            SpriteInfo sprite;
            sprite.texture = index.String();
            sprite.rect.x = index.Float();
            sprite.rect.y = index.Float();
            sprite.rect.width = index.Float();
            sprite.rect.height = index.Float();
            sprite.pivot.x = index.Float();
            sprite.pivot.y = index.Float();
            Border& b = sprite.border;
            b.left = index.Float(), b.bottom = index.Float(), b.right = index.Float(), b.top = index.Float();
            if (!FitsInside(b, sprite.rect)) throw Damage{"a sprite's border does not fit inside it"};
            asset.details = sprite;
            break;
        }
        case AssetKind::AudioClip: {
            const AudioClipInfo clip{index.Float()};
            if (clip.seconds < 0) throw Damage{"an audio clip of negative length"};
            asset.details = clip;
            break;
        }
        case AssetKind::Material: {
            const auto shader = index.String();
            asset.details = MaterialInfo{shader, ReadParameters(index)};
            break;
        }
        case AssetKind::Shader: {
            const auto effect = index.String();
            asset.details = ShaderInfo{effect, ReadParameters(index)};
            break;
        }
        case AssetKind::Manifest: asset.details = ReadManifest(index); break;
        case AssetKind::Text:
        case AssetKind::ObjectTemplate: break;
    }
    return asset;
}

std::vector<BundleAsset> ReadAssets(std::string_view data) {
    if (data.size() < BundleFile::kHeaderSize) throw Damage{"the file is shorter than its header"};
    Cursor header(data.substr(0, BundleFile::kHeaderSize));
    if (header.Take(BundleFile::kMagic.size()) != BundleFile::kMagic) throw Damage{"bad magic"};
    if (const auto version = header.Unsigned<std::uint32_t>(); version != BundleFile::kVersion)
        throw Damage{"unsupported version " + std::to_string(version)};
    const auto count = header.Unsigned<std::uint32_t>();
    const auto indexSize = header.Unsigned<std::uint32_t>();
    if (const auto fileSize = header.Unsigned<std::uint64_t>(); fileSize != data.size())
        throw Damage{"the header gives " + std::to_string(fileSize) + " bytes, the file has " +
                     std::to_string(data.size())};
    if (indexSize > data.size() - BundleFile::kHeaderSize) throw Damage{"the index runs past the end of the file"};

    Cursor index(data.substr(BundleFile::kHeaderSize, indexSize));
    std::vector<BundleAsset> assets;
    assets.reserve(index.Count(count, kSmallestRecord));
    std::uint64_t payloadEnd = BundleFile::kHeaderSize + indexSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        try {
            assets.push_back(ReadRecord(index, data, payloadEnd));
        } catch (const Damage& damage) {
            throw Damage{"record " + std::to_string(i) + ": " + damage.reason};
        }
        if (i > 0 && !(Key(assets[i - 1]) < Key(assets[i])))
            throw Damage{"record " + std::to_string(i) + ": out of order or repeated"};
    }
    if (!index.AtEnd()) throw Damage{"the index is longer than its records"};

    for (const auto& asset : assets) {
        const auto* sprite = std::get_if<SpriteInfo>(&asset.details);
        if (!sprite) continue;
        const auto* texture = FindIn(assets, sprite->texture, AssetKind::Texture);
        if (!texture) throw Damage{"the sprite \"" + std::string(asset.name) + "\" has no texture"};
        if (!FitsInside(sprite->rect, std::get<TextureInfo>(texture->details)))
            throw Damage{"the sprite \"" + std::string(asset.name) + "\" lies outside its texture"};
    }
    return assets;
}

}  // namespace

std::unique_ptr<BundleFile> BundleFile::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Log::Warning("Cannot open bundle " + path + ": " + std::system_category().message(errno));
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        Log::Warning("Cannot open bundle " + path + ": not a regular file");
        return nullptr;
    }
    std::unique_ptr<BundleFile> file(new BundleFile);
    const auto size = static_cast<std::size_t>(status.st_size);
    // Setting up a mapping costs more than reading a small file whole.
    if (size <= kReadWholeLimit) {
        file->mBytes.resize(size);
        std::size_t done = 0;
        while (done < size) {
            const auto count = ::read(fd, file->mBytes.data() + done, size - done);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;  // a file shrunk meanwhile fails the size check
            done += static_cast<std::size_t>(count);
        }
        file->mBytes.resize(done);
        file->mData = file->mBytes;
    } else {
        void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapping == MAP_FAILED) {
            const int error = errno;
            ::close(fd);
            Log::Warning("Cannot map bundle " + path + ": " + std::system_category().message(error));
            return nullptr;
        }
        file->mMapping = mapping;
        file->mMappingSize = size;
        file->mData = {static_cast<const char*>(mapping), size};
    }
    ::close(fd);
    return ReadIndex(std::move(file), path);
}

std::unique_ptr<BundleFile> BundleFile::OpenBytes(std::string bytes) {
    std::unique_ptr<BundleFile> file(new BundleFile);
    file->mBytes = std::move(bytes);
    file->mData = file->mBytes;
    return ReadIndex(std::move(file), "in memory");
}

std::unique_ptr<BundleFile> BundleFile::ReadIndex(std::unique_ptr<BundleFile> file, std::string_view source) {
    try {
        file->mAssets = ReadAssets(file->mData);
    } catch (const Damage& damage) {
        Log::Warning("Damaged bundle " + std::string(source) + ": " + damage.reason);
        return nullptr;
    }
    return file;
}

BundleFile::~BundleFile() {
    if (mMapping) ::munmap(mMapping, mMappingSize);
}

const BundleAsset* BundleFile::Find(std::string_view name, AssetKind kind) const { return FindIn(mAssets, name, kind); }

std::span<const BundleAsset> BundleFile::Named(std::string_view name) const {
    struct ByName {
        bool operator()(const BundleAsset& asset, std::string_view key) const { return asset.name < key; }
        bool operator()(std::string_view key, const BundleAsset& asset) const { return key < asset.name; }
    };
    const auto [first, last] = std::equal_range(mAssets.begin(), mAssets.end(), name, ByName{});
    return std::span(mAssets).subspan(static_cast<std::size_t>(first - mAssets.begin()),
                                      static_cast<std::size_t>(last - first));
}

std::vector<const BundleAsset*> BundleFile::SubAssets(std::string_view textureName) const {
    std::vector<const BundleAsset*> sprites;
    for (const auto& asset : mAssets) {
        const auto* sprite = std::get_if<SpriteInfo>(&asset.details);
        if (sprite && sprite->texture == textureName) sprites.push_back(&asset);
    }
    return sprites;
}

}  // namespace host::platform
