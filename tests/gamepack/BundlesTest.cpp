#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/ChildProcess.h"
#include "platform/bundle/BundleFile.h"
#include "support/PictureMaker.h"

namespace host {
namespace {

using platform::AssetKind;
using platform::BundleFile;
using test::GamepackProcess;
using test::PictureMaker;
using testing::HasSubstr;

// The first 24 bytes of a PNG of 2 x 3 pixels: signature and header chunk.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x03", 24);

std::string Le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// 16-bit PCM at the given rate and channel count.
std::string Wav(std::uint32_t rate, std::uint16_t channels, std::uint32_t frames) {
    const std::uint32_t data = frames * channels * 2;
    return "RIFF" + Le(36 + data, 4) + "WAVE" + "LIST" + Le(3, 4) + "abc" + std::string(1, '\0') +  // odd chunk, padded
           "fmt " + Le(16, 4) + Le(1, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * channels * 2, 4) +
           Le(channels * 2, 2) + Le(16, 2) + "data" + Le(data, 4) + std::string(data, '\0');
}

std::string OggPage(std::uint64_t granule, std::uint32_t serial, const std::string& body) {
    return "OggS" + std::string(1, '\0') + std::string(1, '\0') + Le(granule, 8) + Le(serial, 4) + Le(0, 4) +
           Le(0, 4) + std::string(1, '\1') + static_cast<char>(body.size()) + body;
}

// An identification header at 44100 Hz, a page without a packet end, pages of another stream, and the last page.
std::string Ogg(std::uint64_t lastGranule) {
    const std::string id = "\x01vorbis" + Le(0, 4) + std::string(1, '\2') + Le(44100, 4) + std::string(14, '\0');
    return OggPage(0, 7, id) + OggPage(~std::uint64_t{0}, 7, "x") + OggPage(999999999, 8, "y") +
           OggPage(lastGranule, 7, "z") + OggPage(999999999, 8, "w");
}

// An ID3 tag, then frames of the given header and size; the first frame is
// an encoder's "Xing" frame when xingAt is not 0.
std::string Mp3(std::uint32_t header, std::size_t frameBytes, int frames, std::size_t xingAt) {
    std::string out = std::string("ID3\x03\0\0\0\0\0\x05", 10) + "12345";
    for (int i = 0; i < frames + (xingAt ? 1 : 0); ++i) {
        std::string frame(frameBytes, '\0');
        for (int b = 0; b < 4; ++b) frame[static_cast<std::size_t>(b)] = static_cast<char>(header >> (24 - 8 * b));
        if (i == 0 && xingAt) frame.replace(xingAt, 4, "Xing");
        out += frame;
    }
    return out + "TAG" + std::string(125, ' ');
}

class GamepackBundles : public ::testing::Test {
protected:
    GamepackProcess::Result Run(const std::string& table) {
        dir.Write("folders.txt", table);
        return GamepackProcess::Run(
            {"bundles", dir.path() + "/content", "--folders", dir.path() + "/folders.txt", "-o", out()});
    }
    std::string out() const { return dir.path() + "/bundles"; }

    test::TempDir dir;
};

// Authors write the table with comments and whatever line ends their editor
// makes; the host gets the folder lines alone.
TEST_F(GamepackBundles, TheFolderTableTakesCommentsAndGivesTheHostItsLinesAlone) {
    dir.Write("content/ui/a.txt", "a");
    dir.Write("content/sound/b.txt", "b");
    const auto result = Run("# how each top folder is packed\r\n\nui|1   # one bundle\r\n  sound|2\n");
    ASSERT_EQ(result.status, 0) << result.err;
    auto config = BundleFile::Open(out() + "/assetconfig.ab");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->Find("AssetConfig", AssetKind::Text)->bytes, "ui|1\nsound|2\n");
    EXPECT_TRUE(BundleFile::Open(out() + "/ui.ab"));
    EXPECT_TRUE(BundleFile::Open(out() + "/sound_b.ab"));
}

TEST_F(GamepackBundles, AFolderTableLineThatPacksNothingIsRefusedAndShownAsWritten) {
    dir.Write("content/ui/a.txt", "a");
    const std::string table = dir.path() + "/folders.txt";
    struct Case {
        std::string table, shown;
    };
    for (const auto& c : std::vector<Case>{
             {"ui|7\n", table + ":1: \"ui|7\" has no mode of 1 or 4"},
             {"# modes\nui|one\n", table + ":2: \"ui|one\" has no mode"},
             {"ui\r\n", table + ":1: \"ui\\r\" is not folder|mode"},
             {"|1\n", table + ":1: \"|1\" is not folder|mode"},
             {"ui |1\n", table + ":1: \"ui |1\" has blanks around its folder"},
             {"ui|1\x01\n", table + ":1: \"ui|1\\x01\" has no mode"},
         }) {
        SCOPED_TRACE(c.table);
        const auto result = Run(c.table);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.OneReason()) << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.shown));
    }
}

TEST_F(GamepackBundles, FilesGoToTheBundlesOfTheFolderTableWithIndexAndConfig) {
    dir.Write("content/ui/home/welcome.txt", "hello");
    dir.Write("content/ui/home/badge.prefab", R"({"name": "Badge"})");
    dir.Write("content/ui/home/items.json", R"({"coins": 3})");
    dir.Write("content/ui/icons/coin.png", kPng);
    dir.Write("content/elsewhere/stray.txt", "left out");
    const auto result = Run("ui|1\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "gamepack: elsewhere/stray.txt is in no bundle of the folder table\n");

    auto ui = BundleFile::Open(out() + "/ui.ab");
    ASSERT_TRUE(ui);
    const auto* text = ui->Find("ui/home/welcome.txt", AssetKind::Text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->bytes, "hello");
    ASSERT_TRUE(ui->Find("ui/home/badge.prefab", AssetKind::ObjectTemplate));
    ASSERT_TRUE(ui->Find("ui/home/items.json", AssetKind::Text));
    const auto* coin = ui->Find("ui/icons/coin.png", AssetKind::Texture);
    ASSERT_TRUE(coin);
    const auto& size = std::get<platform::TextureInfo>(coin->details);
    EXPECT_EQ(size.width, 2u);
    EXPECT_EQ(size.height, 3u);
    const auto* whole = ui->Find("ui/icons/coin.png", AssetKind::Sprite);
    ASSERT_TRUE(whole) << "a picture is also the sprite covering it";
    EXPECT_EQ(std::get<platform::SpriteInfo>(whole->details).rect, (platform::Rect{0, 0, 2, 3}));

    auto index = BundleFile::Open(out() + "/index.ab");
    ASSERT_TRUE(index);
    const auto* manifest = index->Find("AssetBundleManifest", AssetKind::Manifest);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(std::get<platform::BundleManifest>(manifest->details).AllBundles(), std::vector<std::string>{"ui.ab"});

    auto config = BundleFile::Open(out() + "/assetconfig.ab");
    ASSERT_TRUE(config);
    const auto* table = config->Find("AssetConfig", AssetKind::Text);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->bytes, "ui|1\n");
}

TEST_F(GamepackBundles, DamagedAssetsAndBadTablesFailWithOneReason) {
    dir.Write("content/ui/sound.wav", "RIFF");
    auto result = Run("ui|1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.OneReason()) << result.err;

    std::filesystem::remove(dir.path() + "/content/ui/sound.wav");
    dir.Write("content/ui/fake.png", "not a picture");
    result = Run("ui|1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("ui/fake.png is not a PNG or JPEG picture"), std::string::npos) << result.err;

    result = Run("ui without a mode\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.OneReason()) << result.err;
}

TEST_F(GamepackBundles, PicturesSheetsSoundsAndMaterials) {
    dir.Write("content/ui/photo.jpg", PictureMaker::Jpeg(PictureMaker::Pattern(48, 20)));
    dir.Write("content/ui/sheet.png", PictureMaker::Png(PictureMaker::Pattern(64, 32)));
    dir.Write("content/ui/sheet.sprites.json", R"({"sprites": {
        "left": {"rect": [0, 0, 32, 32]},
        "right": {"rect": [32, 0, 32, 32], "pivot": [0, 1], "border": [1, 2, 3, 4]}}})");
    dir.Write("content/ui/glow.mat", R"({"shader": "UI/Glow", "parameters": {"_width": 2.5, "_alpha": 1}})");
    dir.Write("content/ui/hole.shader", R"({"effect": "hollow", "parameters": {"_sizeX": 0.5, "_centerY": 0.25}})");
    struct Sound {
        const char* name;
        std::string bytes;
        double seconds;
    };
    const Sound sounds[] = {
        {"ui/click.wav", Wav(8000, 2, 12000), 1.5},
        {"ui/theme.ogg", Ogg(110250), 2.5},
        // MPEG 1 layer III, 128 kbit/s, 44100 Hz, stereo: 417-byte frames of 1152 samples.
        {"ui/coin.mp3", Mp3(0xFFFB9000, 417, 10, 4 + 32), 10 * 1152 / 44100.0},
        // MPEG 2 layer III, 64 kbit/s, 22050 Hz, mono: 208-byte frames of 576 samples.
        {"ui/voice.mp3", Mp3(0xFFF380C0, 208, 7, 0), 7 * 576 / 22050.0},
    };
    for (const auto& sound : sounds) dir.Write(std::string("content/") + sound.name, sound.bytes);
    const auto result = Run("ui|1\n");
    ASSERT_EQ(result.status, 0) << result.err;
    auto ui = BundleFile::Open(out() + "/ui.ab");
    ASSERT_TRUE(ui);

    const auto* photo = ui->Find("ui/photo.jpg", AssetKind::Texture);
    ASSERT_TRUE(photo);
    EXPECT_EQ(std::get<platform::TextureInfo>(photo->details).width, 48u);
    EXPECT_EQ(std::get<platform::TextureInfo>(photo->details).height, 20u);

    EXPECT_FALSE(ui->Find("ui/sheet.png", AssetKind::Sprite)) << "a sheet has only the sprites it names";
    EXPECT_FALSE(ui->Find("ui/sheet.sprites.json", AssetKind::Text));
    std::vector<std::pair<std::string, platform::Rect>> sprites;
    for (const auto* sprite : ui->SubAssets("ui/sheet.png"))
        sprites.emplace_back(sprite->name, std::get<platform::SpriteInfo>(sprite->details).rect);
    EXPECT_EQ(sprites, (std::vector<std::pair<std::string, platform::Rect>>{{"ui/sheet.png/left", {0, 0, 32, 32}},
                                                                            {"ui/sheet.png/right", {32, 0, 32, 32}}}));
    EXPECT_EQ(std::get<platform::SpriteInfo>(ui->Find("ui/sheet.png/left", AssetKind::Sprite)->details).pivot,
              (platform::Vec2{0.5f, 0.5f}));
    const auto& right = std::get<platform::SpriteInfo>(ui->Find("ui/sheet.png/right", AssetKind::Sprite)->details);
    EXPECT_EQ(right.pivot, (platform::Vec2{0, 1}));
    EXPECT_EQ(right.border, (platform::Border{1, 2, 3, 4}));
    EXPECT_EQ(std::get<platform::SpriteInfo>(ui->Find("ui/sheet.png/left", AssetKind::Sprite)->details).border,
              platform::Border{}) << "none when left out";

    for (const auto& sound : sounds) {
        SCOPED_TRACE(sound.name);
        const auto* clip = ui->Find(sound.name, AssetKind::AudioClip);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(std::get<platform::AudioClipInfo>(clip->details).seconds, sound.seconds, 1e-5);
        EXPECT_EQ(clip->bytes, sound.bytes);
    }

    const auto* glow = ui->Find("ui/glow.mat", AssetKind::Material);
    ASSERT_TRUE(glow);
    const auto& material = std::get<platform::MaterialInfo>(glow->details);
    EXPECT_EQ(material.shader, "UI/Glow");
    EXPECT_EQ(material.parameters,
              (std::vector<platform::MaterialParameter>{{"_alpha", 1}, {"_width", 2.5f}}));

    const auto* hole = ui->Find("ui/hole.shader", AssetKind::Shader);
    ASSERT_TRUE(hole);
    const auto& shader = std::get<platform::ShaderInfo>(hole->details);
    EXPECT_EQ(shader.effect, "hollow");
    EXPECT_EQ(shader.parameters,
              (std::vector<platform::MaterialParameter>{{"_centerY", 0.25f}, {"_sizeX", 0.5f}}));
    EXPECT_FALSE(ui->Find("ui/hole.shader", AssetKind::Text));
}

TEST_F(GamepackBundles, ReferencesMakeTheDependenciesClosedThroughEveryBundle) {
    // ui/home/panel.prefab -> fx/glow.png, in the bundle of fx/glow.mat -> shared/glow.shader;
    // and -> shared/icons.png.
    dir.Write("content/ui/home/panel.prefab", R"({"name": "Panel", "components": [
        {"type": "Image", "sprite": {"asset": "shared/icons.png", "sprite": "coin"}}],
      "children": [{"name": "Glow", "components": [{"type": "RawImage", "texture": {"asset": "fx/glow.png"}}]},
                   {"name": "Own", "components": [{"type": "Image", "sprite": {"asset": "ui/home/own.png"}}]}]})");
    dir.Write("content/fx/glow.png", kPng);
    dir.Write("content/ui/home/own.png", kPng);
    dir.Write("content/ui/menu/list.prefab", R"({"name": "List"})");
    dir.Write("content/fx/glow.mat", R"({"shader": {"asset": "shared/glow.shader"}})");
    dir.Write("content/shared/glow.shader", R"({"effect": "glow"})");
    dir.Write("content/shared/icons.png", PictureMaker::Png(PictureMaker::Pattern(8, 8)));
    dir.Write("content/shared/icons.sprites.json", R"({"sprites": {"coin": {"rect": [0, 0, 4, 4]}}})");
    const auto result = Run("ui|3\nfx|1\nshared|1\n");
    ASSERT_EQ(result.status, 0) << result.err;

    auto index = BundleFile::Open(out() + "/index.ab");
    ASSERT_TRUE(index);
    const auto& manifest = std::get<platform::BundleManifest>(index->Find("AssetBundleManifest", AssetKind::Manifest)->details);
    EXPECT_EQ(manifest.Entries(), (platform::BundleManifest::Table{{"fx.ab", {"shared.ab"}},
                                                                    {"shared.ab", {}},
                                                                    {"ui_home.ab", {"fx.ab", "shared.ab"}},
                                                                    {"ui_menu.ab", {}}}));
    auto fx = BundleFile::Open(out() + "/fx.ab");
    ASSERT_TRUE(fx);
    EXPECT_EQ(std::get<platform::MaterialInfo>(fx->Find("fx/glow.mat", AssetKind::Material)->details).shader,
              "shared/glow.shader");
}

TEST_F(GamepackBundles, BadReferencesSheetsAndSoundsFailNamingTheFile) {
    struct Case {
        std::map<std::string, std::string> files;
        std::string reason;
    };
    const std::string png = PictureMaker::Png(PictureMaker::Pattern(8, 8));
    const Case cases[] = {
        {{{"ui/a.prefab", R"({"name": "A", "components": [{"type": "RawImage", "texture": {"asset": "ui/gone.png"}}]})"}},
         "ui/a.prefab: refers to ui/gone.png, which is not in the content"},
        {{{"ui/a.prefab", R"({"name": "A", "components": [{"type": "RawImage", "texture": {"asset": "other/b.png"}}]})"},
          {"other/b.png", png}},
         "ui/a.prefab: refers to other/b.png, which is in no bundle of the folder table"},
        {{{"ui/a.mat", R"({"shader": {"asset": "ui/none.shader"}})"}},
         "ui/a.mat: refers to ui/none.shader, which is not in the content"},
        {{{"ui/a.prefab", R"({"name": "A", "components": [{"type": "Image", "sprite": {"asset": "ui/b.png", "sprite": "x"}}]})"},
          {"ui/b.png", png}},
         "ui/a.prefab: refers to the sprite x of ui/b.png, which has none of that name"},
        // What the host would refuse when it loads the template.
        {{{"ui/a.prefab", R"({"name": "A", "components": [{"type": "Image", "colour": [1, 1, 1, 1]}]})"}},
         "ui/a.prefab: object 'A': component 'Image' has no field 'colour'"},
        {{{"ui/a.prefab", R"({"name": "A", "components": [{"type": "Imgae"}]})"}}, "ui/a.prefab: object 'A': "},
        {{{"ui/a.prefab", R"({"name": "A", "childs": []})"}}, "ui/a.prefab: object 'A': unknown key 'childs'"},
        {{{"ui/a.prefab", R"({"name": )"}}, "ui/a.prefab: "},
        {{{"ui/a.mat", R"({"parameters": {"x": 1}})"}}, "ui/a.mat: needs a \"shader\""},
        {{{"ui/a.mat", R"({"shader": "s", "parameters": {"x": "1"}})"}}, "ui/a.mat: the parameter x must be a number"},
        {{{"ui/a.shader", R"({"parameters": {"x": 1}})"}}, "ui/a.shader: needs an \"effect\""},
        {{{"ui/a.shader", R"({"effect": ""})"}}, "ui/a.shader: needs an \"effect\""},
        {{{"ui/a.shader", R"({"effect": "hollow", "parameters": [1]})"}},
         "ui/a.shader: \"parameters\" must map names to numbers"},
        {{{"ui/a.shader", R"({"effect": "hollow",)"}}, "ui/a.shader: "},
        {{{"ui/b.sprites.json", R"({"sprites": {}})"}}, "ui/b.sprites.json: no picture ui/b.png"},
        {{{"ui/b.png", png}, {"ui/b.sprites.json", R"({"sprites": {"a.b": {"rect": [0, 0, 1, 1]}}})"}},
         "ui/b.sprites.json: the sprite name \"a.b\""},
        {{{"ui/b.png", png}, {"ui/b.sprites.json", R"({"sprites": {"a": {"rect": [0, 0, 1]}}})"}},
         "ui/b.sprites.json: the sprite a needs a \"rect\""},
        {{{"ui/b.png", png}, {"ui/b.sprites.json", R"({"sprites": {"a": {"rect": [4, 4, 5, 1]}}})"}},
         "ui/b.sprites.json: the sprite a lies outside ui/b.png"},
        {{{"ui/b.png", png}, {"ui/b.sprites.json", R"({"sprites": {"a": {"rect": [0, 0, 4, 4], "border": [1, 1, 1]}}})"}},
         "ui/b.sprites.json: the border of a must be [left, bottom, right, top]"},
        {{{"ui/b.png", png}, {"ui/b.sprites.json", R"({"sprites": {"a": {"rect": [0, 0, 4, 4], "border": [3, 0, 2, 0]}}})"}},
         "ui/b.sprites.json: the border of a does not fit inside the sprite"},
        {{{"ui/b.jpg", "\xFF\xD8\xFF\xD9"}}, "ui/b.jpg is not a JPEG picture with a frame header"},
        {{{"ui/b.wav", std::string("RIFF\0\0\0\0WAVEdata\0\0\0\0", 20)}}, "ui/b.wav is not a WAV sound with a format chunk"},
        {{{"ui/b.ogg", "OggS" + std::string(40, '\0')}}, "ui/b.ogg is not an Ogg Vorbis sound"},
        {{{"ui/b.mp3", "not a sound at all"}}, "ui/b.mp3 is not an MP3 sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::filesystem::remove_all(dir.path() + "/content");
        for (const auto& [name, bytes] : c.files) dir.Write("content/" + name, bytes);
        const auto result = Run("ui|1\n");
        EXPECT_EQ(result.status, 1);
        // The last line gives the reason; files left out of every bundle are listed before it.
        const auto last = result.err.rfind("\ngamepack: ", result.err.size() - 2);
        EXPECT_EQ(result.err.substr(last == std::string::npos ? 0 : last + 1).find("gamepack: " + c.reason), 0u)
            << result.err;
    }
}

}  // namespace
}  // namespace host
