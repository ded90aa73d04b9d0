// Loading every sprite of a 2048 x 2048 sheet cut into 256 sprites through
// the asset manager (bundle opened, picture decoded once, sprites made),
// against SDL2_image decoding the same PNG from memory: the cost of the
// bundle and the sprites on top of the decode.
#include "Ratio.h"

#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/AssetManager.h"
#include "core/AppConst.h"
#include "platform/backend/desktop/SdlPtr.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/device/Device.h"

namespace host::bench {
namespace {

constexpr int kSide = 2048;
constexpr int kCells = 16;  // 16 x 16 sprites
constexpr const char* kSheet = "ui/sheet.png";

// Smooth colours with some edges, as drawn pictures have, encoded as PNG.
std::string SheetPng() {
    platform::desktop::SdlPtr<SDL_Surface> surface(
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < kSide; ++y) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < kSide; ++x) {
            row[x * 4 + 0] = static_cast<std::uint8_t>(x);
            row[x * 4 + 1] = static_cast<std::uint8_t>(y);
            row[x * 4 + 2] = static_cast<std::uint8_t>((x ^ y) & 0xC0);
            row[x * 4 + 3] = (x / 128 + y / 128) % 2 ? 255 : 128;
        }
    }
    std::vector<char> buffer(kSide * kSide * 5);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    IMG_SavePNG_RW(surface.get(), out, 0);
    const auto size = static_cast<std::size_t>(SDL_RWtell(out));
    SDL_RWclose(out);
    return std::string(buffer.data(), size);
}

// A download cache in a temporary folder with the sheet's bundle, the
// folder table and the manifest, and an asset manager reading it.
struct SheetCache {
    SheetCache() : png(SheetPng()) {
        dir = std::filesystem::temp_directory_path() / ("sheet-bench-" + std::to_string(::getpid()));
        auto facts = platform::Device::Facts();
        facts.persistentDataPath = dir.string();
        platform::Device::SetFacts(facts);
        std::filesystem::create_directories(AppConst::CachePath());
        platform::BundleWriter sheet;
        sheet.AddTexture(kSheet, png, kSide, kSide);
        const float cell = static_cast<float>(kSide) / kCells;
        for (int i = 0; i < kCells * kCells; ++i)
            sheet.AddSprite(std::string(kSheet) + "/" + std::to_string(i), kSheet,
                            {static_cast<float>(i % kCells) * cell, static_cast<float>(i / kCells) * cell, cell, cell},
                            {0.5f, 0.5f});
        Write("ui.ab", sheet);
        platform::BundleWriter index;
        index.AddManifest("AssetBundleManifest", platform::BundleManifest(platform::BundleManifest::Table{{"ui.ab", {}}}));
        Write("index.ab", index);
        platform::BundleWriter config;
        config.AddText("AssetConfig", "ui|1");
        Write("assetconfig.ab", config);
        manager.Initialize();
    }
    ~SheetCache() { std::filesystem::remove_all(dir); }

    static void Write(const std::string& name, const platform::BundleWriter& bundle) {
        std::ofstream(AppConst::CachePath() + name, std::ios::binary) << bundle.Bytes();
    }

    std::string png;
    std::filesystem::path dir;
    AssetManager manager;
};

SheetCache& Cache() {
    static SheetCache cache;
    return cache;
}

void LoadSheetSprites(benchmark::State& state) {
    auto& cache = Cache();
    AppConst::IsLogger = false;  // the manager's lines would be timed too
    for (auto _ : state) {
        const auto sprites = cache.manager.LoadSprites(kSheet);
        if (sprites.size() != kCells * kCells) state.SkipWithError("the sprites did not load");
        cache.manager.UnloadAllAssetBundle(true);  // the next round opens and decodes again
        benchmark::DoNotOptimize(sprites.data());
    }
}

void DecodePng(benchmark::State& state) {
    const auto& png = Cache().png;
    for (auto _ : state) {
        platform::desktop::SdlPtr<SDL_Surface> surface(
            IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1));
        if (!surface) state.SkipWithError("the PNG did not decode");
        benchmark::DoNotOptimize(surface->pixels);
    }
}

BENCHMARK(LoadSheetSprites)->Name("AssetManager.LoadSprites/2048px/256")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecodePng)->Name("IMG_Load_RW png/2048px")->UseRealTime()->Unit(benchmark::kMillisecond);
const bool compared = Ratio::Compare("AssetManager.LoadSprites/2048px/256", "IMG_Load_RW png/2048px");

}  // namespace
}  // namespace host::bench
