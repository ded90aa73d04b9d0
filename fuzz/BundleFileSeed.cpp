// Writes a bundle with one asset of every kind, the fuzzer's starting point.
#include <fstream>
#include <iostream>

#include "platform/bundle/BundleWriter.h"

using namespace host::platform;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: BundleFileSeed <output file>\n";
        return 2;
    }
    BundleWriter writer;
    writer.AddText("config/AssetConfig.txt", "ui|1\nsound|3");
    writer.AddTexture("ui/icons/coin.png", "\x89PNG\r\n", 64, 32);
    writer.AddSprite("coin_0", "ui/icons/coin.png", {0, 0, 32, 32}, {0.5f, 0.5f});
    writer.AddAudioClip("sound/a.ogg", "OggS", 2.5f);
    const MaterialParameter strength{"_Strength", 1.5f};
    writer.AddMaterial("materials/glow.mat", "UI/Glow", {&strength, 1});
    writer.AddShader("shaders/mask.shader", "hollow", {&strength, 1});
    writer.AddObjectTemplate("prefabs/hero.prefab", R"({"name":"Hero"})");
    writer.AddManifest("AssetBundleManifest", BundleManifest({{"hero.ab", {"ui.ab"}}, {"ui.ab", {}}}));
    const auto bytes = writer.Bytes();
    std::ofstream out(argv[1], std::ios::binary);
    return out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) ? 0 : 1;
}
