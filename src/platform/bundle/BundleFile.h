#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/BundleAsset.h"

namespace host::platform {

// An open bundle file (format in docs/bundle-format.md). Opening reads the
// index once, checking every record. A large file is mapped, so that asset
// bytes are read from the disk only when used; a small one is read whole. A
// file that is missing or damaged opens as none, with a warning naming the
// fault.
class BundleFile {
public:
    static constexpr std::string_view kMagic = "GHAB";
    static constexpr std::uint32_t kVersion = 3;  // 2: sprites have a border; 3: shaders
    static constexpr std::size_t kHeaderSize = 24;
    static constexpr std::uint64_t kAlignment = 16;  // of every payload's offset
    static constexpr std::size_t kReadWholeLimit = 64 << 10;  // larger files are mapped

    static std::unique_ptr<BundleFile> Open(const std::string& path);
    // The same checks on bytes in memory.
    static std::unique_ptr<BundleFile> OpenBytes(std::string bytes);

    ~BundleFile();
    BundleFile(const BundleFile&) = delete;
    BundleFile& operator=(const BundleFile&) = delete;

    const BundleAsset* Find(std::string_view name, AssetKind kind) const;
    // The assets of that name, one per kind, in kind order.
    std::span<const BundleAsset> Named(std::string_view name) const;
    // The sprites cut from the texture of that name, in name order.
    std::vector<const BundleAsset*> SubAssets(std::string_view textureName) const;
    // Every asset, in name order, then kind order.
    std::span<const BundleAsset> Assets() const { return mAssets; }

private:
    BundleFile() = default;
    static std::unique_ptr<BundleFile> ReadIndex(std::unique_ptr<BundleFile> file, std::string_view source);

    std::string mBytes;         // the contents, when read whole
    void* mMapping = nullptr;   // or the mapped file
    std::size_t mMappingSize = 0;
    std::string_view mData;     // whichever of the two holds the contents
    std::vector<BundleAsset> mAssets;
};

}  // namespace host::platform
