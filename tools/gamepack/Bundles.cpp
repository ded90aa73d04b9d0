#include "Bundles.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "OutputFile.h"
#include "Progress.h"
#include "assets/BundleNames.h"
#include "platform/BundleManifest.h"
#include "platform/Files.h"
#include "platform/BundleWriter.h"

namespace host::gamepack {
namespace {

std::uint32_t BigEndian32(std::string_view bytes, size_t at) {
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A PNG's size from its header chunk, which the format puts first.
std::pair<std::uint32_t, std::uint32_t> PngSize(std::string_view bytes, const std::string& name) {
    if (bytes.size() < 24 || bytes.substr(0, 8) != "\x89PNG\r\n\x1a\n" || bytes.substr(12, 4) != "IHDR")
        throw std::runtime_error(name + " is not a PNG picture");
    return {BigEndian32(bytes, 16), BigEndian32(bytes, 20)};
}

void Add(platform::BundleWriter& bundle, const ContentTree::File& file) {
    const std::string extension = file.path.extension().string();
    const std::string bytes = platform::ReadWholeFile(file.path);
    if (extension == ".json") {
        bundle.AddObjectTemplate(file.name, bytes);
    } else if (extension == ".png") {
        const auto [width, height] = PngSize(bytes, file.name);
        bundle.AddTexture(file.name, bytes, width, height);
    } else if (extension == ".jpg" || extension == ".jpeg" || extension == ".wav" || extension == ".ogg" ||
               extension == ".mp3") {
        throw std::runtime_error(file.name + ": " + extension + " assets are not packed yet");
    } else {
        bundle.AddText(file.name, bytes);
    }
}

}  // namespace

void Bundles::Write(const ContentTree& tree, std::string_view folderTable, const std::filesystem::path& output) {
    BundleNames names = BundleNames::Parse(folderTable);
    std::map<std::string, platform::BundleWriter> bundles;
    Progress progress("bundles");
    size_t done = 0;
    for (const auto& file : tree.Files()) {
        if (auto bundle = names.BundleName(file.name))
            Add(bundles[*bundle], file);
        else
            std::fprintf(stderr, "gamepack: %s is in no bundle of the folder table\n", file.name.c_str());
        progress.Show(static_cast<double>(++done) / static_cast<double>(tree.Files().size()));
    }
    std::filesystem::create_directories(output);
    platform::BundleManifest::Table dependencies;
    for (auto& [name, bundle] : bundles) {
        OutputFile::Replace(output / name, bundle.Bytes());
        dependencies[name];
    }
    platform::BundleWriter index;
    index.AddManifest("AssetBundleManifest", platform::BundleManifest(std::move(dependencies)));
    OutputFile::Replace(output / "index.ab", index.Bytes());
    platform::BundleWriter config;
    config.AddText("AssetConfig", folderTable);
    OutputFile::Replace(output / "assetconfig.ab", config.Bytes());
}

}  // namespace host::gamepack
