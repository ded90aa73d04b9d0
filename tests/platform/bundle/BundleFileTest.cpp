#include "platform/bundle/BundleFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/base/Log.h"

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x01');
const std::string kOgg = "OggS" + std::string(100, '\x02');
const std::string kTemplate = R"({"name":"Hero","components":[{"type":"Image","sprite":"ui/icons/coin.png"}]})";
const std::vector<MaterialParameter> kGlow = {{"_Strength", 1.5f}, {"_Speed", -2.0f}};
const BundleManifest kManifest({{"ui.ab", {}}, {"hero.ab", {"ui.ab", "sound_bgm.ab"}}, {"zz/x.ab", {"y.ab"}}});

// One asset of every kind, a texture with three sprites (one named like the
// texture itself) and a second texture without any.
std::string Sample() {
    BundleWriter writer;
    writer.AddText("config/AssetConfig.txt", "ui|1\nsound|3");
    writer.AddTexture("ui/icons/coin.png", kPng, 64, 32);
    writer.AddSprite("ui/icons/coin.png", "ui/icons/coin.png", {0, 0, 64, 32}, {0.5f, 0.5f});
    writer.AddSprite("coin_1", "ui/icons/coin.png", {32, 0, 32, 32}, {0, 1}, {2, 3, 4, 5});
    writer.AddSprite("coin_0", "ui/icons/coin.png", {0, 0, 32, 32}, {0.25f, 0.75f});
    writer.AddTexture("ui/bg.jpg", "\xFF\xD8\xFF", 2, 2);
    writer.AddAudioClip("sound/bgm/a.ogg", kOgg, 2.5f);
    writer.AddMaterial("materials/glow.mat", "UI/Glow", kGlow);
    writer.AddShader("ui/shaders/glow.shader", "glow", kGlow);
    writer.AddObjectTemplate("prefabs/hero.prefab", kTemplate);
    writer.AddManifest("AssetBundleManifest", kManifest);
    return writer.Bytes();
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

void PutU64(std::string& bytes, std::size_t at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::uint64_t GetU64(const std::string& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

class BundleFileTest : public testing::Test {
protected:
    std::unique_ptr<BundleFile> OpenWritten(const std::string& bytes) {
        path = dir.Write("sample.ab", bytes);
        return BundleFile::Open(path);
    }

    test::TempDir dir;
    std::string path;
};

TEST_F(BundleFileTest, EveryKindComesBackAsWritten) {
    const auto bundle = OpenWritten(Sample());
    ASSERT_TRUE(bundle);

    const auto* text = bundle->Find("config/AssetConfig.txt", AssetKind::Text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->bytes, "ui|1\nsound|3");

    const auto* texture = bundle->Find("ui/icons/coin.png", AssetKind::Texture);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->bytes, kPng);
    const auto& size = std::get<TextureInfo>(texture->details);
    EXPECT_EQ(size.width, 64u);
    EXPECT_EQ(size.height, 32u);

    const auto* sprite = bundle->Find("coin_1", AssetKind::Sprite);
    ASSERT_TRUE(sprite);
    EXPECT_THAT(sprite->bytes, IsEmpty());
    const auto& cut = std::get<SpriteInfo>(sprite->details);
    EXPECT_EQ(cut.texture, "ui/icons/coin.png");
    EXPECT_EQ(cut.rect, (Rect{32, 0, 32, 32}));
    EXPECT_EQ(cut.pivot, (Vec2{0, 1}));
    EXPECT_EQ(cut.border, (Border{2, 3, 4, 5}));

    const auto* clip = bundle->Find("sound/bgm/a.ogg", AssetKind::AudioClip);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->bytes, kOgg);
    EXPECT_EQ(std::get<AudioClipInfo>(clip->details).seconds, 2.5f);

    const auto* material = bundle->Find("materials/glow.mat", AssetKind::Material);
    ASSERT_TRUE(material);
    const auto& glow = std::get<MaterialInfo>(material->details);
    EXPECT_EQ(glow.shader, "UI/Glow");
    EXPECT_EQ(glow.parameters, kGlow);

    const auto* shader = bundle->Find("ui/shaders/glow.shader", AssetKind::Shader);
    ASSERT_TRUE(shader);
    EXPECT_EQ(std::get<ShaderInfo>(shader->details).effect, "glow");
    EXPECT_EQ(std::get<ShaderInfo>(shader->details).parameters, kGlow);

    const auto* hero = bundle->Find("prefabs/hero.prefab", AssetKind::ObjectTemplate);
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->bytes, kTemplate);

    const auto* manifest = bundle->Find("AssetBundleManifest", AssetKind::Manifest);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(std::get<BundleManifest>(manifest->details), kManifest);
}

TEST_F(BundleFileTest, OpeningBytesInMemoryGivesTheSameAssets) {
    const auto bytes = Sample();
    const auto fromFile = OpenWritten(bytes);
    const auto fromMemory = BundleFile::OpenBytes(bytes);
    ASSERT_TRUE(fromFile);
    ASSERT_TRUE(fromMemory);
    ASSERT_EQ(fromFile->Assets().size(), fromMemory->Assets().size());
    for (std::size_t i = 0; i < fromFile->Assets().size(); ++i) {
        EXPECT_EQ(fromFile->Assets()[i].name, fromMemory->Assets()[i].name);
        EXPECT_EQ(fromFile->Assets()[i].bytes, fromMemory->Assets()[i].bytes);
    }
}

TEST_F(BundleFileTest, LookupsTakeTheNameAndTheKind) {
    const auto bundle = OpenWritten(Sample());
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->Find("ui/icons/coin.png", AssetKind::Text));
    EXPECT_FALSE(bundle->Find("ui/icons/coin", AssetKind::Texture));
    EXPECT_FALSE(bundle->Find("UI/icons/coin.png", AssetKind::Texture));
    EXPECT_FALSE(bundle->Find("zzz", AssetKind::Manifest));

    std::vector<AssetKind> kinds;
    for (const auto& asset : bundle->Named("ui/icons/coin.png")) kinds.push_back(asset.kind);
    EXPECT_THAT(kinds, ElementsAre(AssetKind::Texture, AssetKind::Sprite));
    EXPECT_THAT(bundle->Named("ui/icons"), IsEmpty());

    std::vector<std::string_view> names;
    for (const auto& asset : bundle->Assets()) names.push_back(asset.name);
    EXPECT_THAT(names, ElementsAre("AssetBundleManifest", "coin_0", "coin_1", "config/AssetConfig.txt",
                                   "materials/glow.mat", "prefabs/hero.prefab", "sound/bgm/a.ogg", "ui/bg.jpg",
                                   "ui/icons/coin.png", "ui/icons/coin.png", "ui/shaders/glow.shader"));
}

TEST_F(BundleFileTest, ATexturesSpritesAreItsSubAssets) {
    const auto bundle = OpenWritten(Sample());
    ASSERT_TRUE(bundle);
    std::vector<std::string_view> sprites;
    for (const auto* sprite : bundle->SubAssets("ui/icons/coin.png")) {
        EXPECT_EQ(sprite->kind, AssetKind::Sprite);
        sprites.push_back(sprite->name);
    }
    EXPECT_THAT(sprites, ElementsAre("coin_0", "coin_1", "ui/icons/coin.png"));
    EXPECT_THAT(bundle->SubAssets("ui/bg.jpg"), IsEmpty());
    EXPECT_THAT(bundle->SubAssets("nothing.png"), IsEmpty());
}

TEST(BundleManifestTest, DependenciesAsGivenAndEveryBundle) {
    EXPECT_THAT(kManifest.Dependencies("hero.ab"), ElementsAre("ui.ab", "sound_bgm.ab"));
    EXPECT_THAT(kManifest.Dependencies("ui.ab"), IsEmpty());
    EXPECT_THAT(kManifest.Dependencies("unknown.ab"), IsEmpty());
    EXPECT_THAT(kManifest.AllBundles(), ElementsAre("hero.ab", "ui.ab", "zz/x.ab"));
}

TEST_F(BundleFileTest, PayloadsStartOnSixteenByteBoundaries) {
    const auto bytes = Sample();
    for (const std::string& payload : {kPng, kOgg, kTemplate, std::string("ui|1\nsound|3")}) {
        const auto at = bytes.find(payload);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(at % BundleFile::kAlignment, 0u) << payload;
    }
}

// Past the size read whole, the file is mapped: the same checks, the same bytes.
TEST_F(BundleFileTest, ALargeBundleIsMapped) {
    std::string large(BundleFile::kReadWholeLimit + 1000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 131 % 251);
    BundleWriter writer;
    writer.AddText("a.txt", "alpha");
    writer.AddTexture("big.png", large, 512, 512);
    auto bytes = writer.Bytes();

    const auto bundle = OpenWritten(bytes);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Find("a.txt", AssetKind::Text)->bytes, "alpha");
    EXPECT_EQ(bundle->Find("big.png", AssetKind::Texture)->bytes, large);

    bytes.resize(bytes.size() - 1);
    PutU64(bytes, 16, bytes.size());
    ScopedCapture capture;
    EXPECT_FALSE(OpenWritten(bytes));
    EXPECT_THAT(capture->Texts(),
                ElementsAre("Damaged bundle " + path + ": record 1: a payload runs past the end of the file"));
}

TEST_F(BundleFileTest, AnEmptyBundleIsJustAHeader) {
    const auto bytes = BundleWriter().Bytes();
    EXPECT_EQ(bytes.size(), BundleFile::kHeaderSize);
    const auto bundle = OpenWritten(bytes);
    ASSERT_TRUE(bundle);
    EXPECT_THAT(bundle->Assets(), IsEmpty());
    EXPECT_FALSE(bundle->Find("a", AssetKind::Text));
}

// Damage ---------------------------------------------------------------------

// Where the record of that kind and name begins in the index.
std::size_t RecordStart(const std::string& bytes, AssetKind kind, const std::string& name) {
    std::string record{static_cast<char>(kind), static_cast<char>(name.size()), '\0'};
    record += name;
    const auto at = bytes.find(record);
    EXPECT_NE(at, std::string::npos) << name;
    return at;
}

// Where its payload offset is; its payload size follows, then its kind's fields.
std::size_t OffsetField(const std::string& bytes, AssetKind kind, const std::string& name) {
    return RecordStart(bytes, kind, name) + 3 + name.size();
}


struct DamageCase {
    std::string name;
    std::function<void(std::string&)> damage;
    std::string reason;
    friend void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }
};

const std::vector<DamageCase> kDamage = {
    {"Empty", [](std::string& b) { b.clear(); }, "the file is shorter than its header"},
    {"CutInHeader", [](std::string& b) { b.resize(10); }, "the file is shorter than its header"},
    {"CutInIndex", [](std::string& b) { b.resize(BundleFile::kHeaderSize + 30); },
     "the header gives"},
    {"CutInPayloads", [](std::string& b) { b.resize(b.size() - 1); }, "the header gives"},
    {"CutInIndexSizeFixed",
     [](std::string& b) {
         b.resize(BundleFile::kHeaderSize + 30);
         PutU64(b, 16, b.size());
     },
     "the index runs past the end of the file"},
    {"CutInPayloadsSizeFixed",
     [](std::string& b) {
         b.resize(b.size() - 1);
         PutU64(b, 16, b.size());
     },
     "record 8: a payload runs past the end of the file"},
    {"BadMagic", [](std::string& b) { b[0] = 'X'; }, "bad magic"},
    {"LaterVersion", [](std::string& b) { PutU32(b, 4, 4); }, "unsupported version 4"},
    {"EarlierVersion", [](std::string& b) { PutU32(b, 4, 1); }, "unsupported version 1"},
    {"VersionWithoutShaders", [](std::string& b) { PutU32(b, 4, 2); }, "unsupported version 2"},
    {"HugeRecordCount", [](std::string& b) { PutU32(b, 8, 0xFFFFFFFF); },
     "a count of 4294967295 does not fit in the index"},
    {"FewerRecordsThanTheIndexHolds", [](std::string& b) { PutU32(b, 8, 1); },
     "the index is longer than its records"},
    {"RecordCutByTheIndexSize",
     [](std::string& b) {
         PutU32(b, 8, 1);
         PutU32(b, 12, 25);
     },
     "record 0: the index ends inside a record"},
    {"IndexPastTheEnd", [](std::string& b) { PutU32(b, 12, 0x7FFFFFFF); },
     "the index runs past the end of the file"},
    {"PayloadPastTheEnd",
     [](std::string& b) { PutU64(b, OffsetField(b, AssetKind::ObjectTemplate, "prefabs/hero.prefab"), b.size() - b.size() % 16 + 16); },
     "record 5: a payload runs past the end of the file"},
    {"HugePayloadSize",
     [](std::string& b) { PutU64(b, OffsetField(b, AssetKind::ObjectTemplate, "prefabs/hero.prefab") + 8, std::uint64_t{1} << 62); },
     "record 5: a payload runs past the end of the file"},
    {"PayloadSizeWrapsAround",
     [](std::string& b) {
         PutU64(b, OffsetField(b, AssetKind::ObjectTemplate, "prefabs/hero.prefab") + 8, std::numeric_limits<std::uint64_t>::max() - 8);
     },
     "record 5: a payload runs past the end of the file"},
    {"OverlappingPayloads",
     [](std::string& b) {
         const auto earlier = GetU64(b, OffsetField(b, AssetKind::Text, "config/AssetConfig.txt"));
         PutU64(b, OffsetField(b, AssetKind::ObjectTemplate, "prefabs/hero.prefab"), earlier);
     },
     "record 5: a payload overlaps the index or an earlier payload"},
    {"PayloadInsideTheIndex", [](std::string& b) { PutU64(b, OffsetField(b, AssetKind::Text, "config/AssetConfig.txt"), 16); },
     "record 3: a payload overlaps the index or an earlier payload"},
    {"UnalignedPayload",
     [](std::string& b) {
         const auto at = OffsetField(b, AssetKind::ObjectTemplate, "prefabs/hero.prefab");
         PutU64(b, at, GetU64(b, at) + 1);
     },
     "record 5: a payload is not aligned"},
    {"BytesOnASprite", [](std::string& b) { PutU64(b, OffsetField(b, AssetKind::Sprite, "coin_0") + 8, 1); },
     "record 1: an asset of a kind without bytes has a payload"},
    {"UnknownKind", [](std::string& b) { b[RecordStart(b, AssetKind::Sprite, "coin_0")] = 9; },
     "record 1: unknown asset kind 9"},
    {"RepeatedRecord", [](std::string& b) { b[b.find("coin_1") + 5] = '0'; }, "record 2: out of order or repeated"},
    {"NotANumber",
     [](std::string& b) { PutU32(b, OffsetField(b, AssetKind::AudioClip, "sound/bgm/a.ogg") + 16,
                     std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN())); },
     "record 6: a number is not finite"},
    {"SpriteOutsideItsTexture", [](std::string& b) { PutU32(b, OffsetField(b, AssetKind::Texture, "ui/icons/coin.png") + 16, 63); },
     "the sprite \"coin_1\" lies outside its texture"},
    // The border's left edge, after the texture's name, the rectangle and the pivot.
    {"BorderOutsideItsSprite",
     [](std::string& b) {
         PutU32(b, OffsetField(b, AssetKind::Sprite, "coin_1") + 16 + 2 + 17 + 24, std::bit_cast<std::uint32_t>(29.0f));
     },
     "record 2: a sprite's border does not fit inside it"},
    {"SpriteWithoutTexture", [](std::string& b) { b[b.find("ui/icons/coin.png") + 16] = 'h'; },
     "the sprite \"coin_0\" has no texture"},
    {"HugeManifestCount", [](std::string& b) { PutU32(b, OffsetField(b, AssetKind::Manifest, "AssetBundleManifest") + 16, 0x10000000); },
     "record 0: a count of 268435456 does not fit in the index"},
    {"ManifestNameLeavesItsFolder", [](std::string& b) { b.replace(b.find("zz/x.ab"), 2, ".."); },
     "record 0: the bundle name \"../x.ab\" leaves its folder"},
};

class BundleDamageTest : public testing::TestWithParam<DamageCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, BundleDamageTest, testing::ValuesIn(kDamage),
                         [](const auto& info) { return info.param.name; });

TEST_P(BundleDamageTest, OpensAsNoneWithTheFault) {
    auto bytes = Sample();
    GetParam().damage(bytes);
    test::TempDir dir;
    const auto path = dir.Write("damaged.ab", bytes);
    ScopedCapture capture;
    EXPECT_FALSE(BundleFile::Open(path));
    const auto lines = capture->Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::StartsWith("Damaged bundle " + path + ": " + GetParam().reason));
}

TEST(BundleDamage, EveryTruncationIsRefused) {
    const auto bytes = Sample();
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        ScopedCapture capture;
        EXPECT_FALSE(BundleFile::OpenBytes(bytes.substr(0, size))) << size;
        EXPECT_THAT(capture->Texts(), ElementsAre(testing::StartsWith("Damaged bundle in memory: "))) << size;
    }
}

TEST(BundleDamage, AMissingFileOrAFolderIsNone) {
    test::TempDir dir;
    ScopedCapture capture;
    EXPECT_FALSE(BundleFile::Open(dir.path() + "/missing.ab"));
    EXPECT_FALSE(BundleFile::Open(dir.path()));
    EXPECT_THAT(capture->Texts(),
                ElementsAre("Cannot open bundle " + dir.path() + "/missing.ab: No such file or directory",
                            "Cannot open bundle " + dir.path() + ": not a regular file"));
}

// Writer ---------------------------------------------------------------------

struct RefusedCase {
    std::string name;
    std::function<void(BundleWriter&)> add;
    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

const std::vector<RefusedCase> kRefused = {
    {"NameTwiceForOneKind", [](BundleWriter& w) { w.AddText("a", "1"), w.AddText("a", "2"); }},
    {"EmptyName", [](BundleWriter& w) { w.AddText("", "1"); }},
    {"LongName", [](BundleWriter& w) { w.AddText(std::string(70000, 'n'), "1"); }},
    {"TextureWithoutPixels", [](BundleWriter& w) { w.AddTexture("t", kPng, 0, 4); }},
    {"SpriteBeforeItsTexture", [](BundleWriter& w) { w.AddSprite("s", "t", {0, 0, 1, 1}, {}); }},
    {"SpriteOutsideItsTexture",
     [](BundleWriter& w) { w.AddTexture("t", kPng, 4, 4), w.AddSprite("s", "t", {2, 0, 3, 1}, {}); }},
    {"BorderOutsideItsSprite",
     [](BundleWriter& w) { w.AddTexture("t", kPng, 4, 4), w.AddSprite("s", "t", {0, 0, 4, 4}, {}, {0, 3, 0, 2}); }},
    {"NegativeBorder",
     [](BundleWriter& w) { w.AddTexture("t", kPng, 4, 4), w.AddSprite("s", "t", {0, 0, 4, 4}, {}, {-1, 0, 0, 0}); }},
    {"NegativeClipLength", [](BundleWriter& w) { w.AddAudioClip("c", kOgg, -1); }},
    {"InfiniteParameter",
     [](BundleWriter& w) {
         const MaterialParameter parameter{"p", std::numeric_limits<float>::infinity()};
         w.AddMaterial("m", "s", {&parameter, 1});
     }},
    {"NotANumberShaderDefault",
     [](BundleWriter& w) {
         const MaterialParameter parameter{"p", std::numeric_limits<float>::quiet_NaN()};
         w.AddShader("s", "hollow", {&parameter, 1});
     }},
    {"ManifestNameLeavesItsFolder",
     [](BundleWriter& w) { w.AddManifest("m", BundleManifest(BundleManifest::Table{{"a.ab", {"../b.ab"}}})); }},
};

class BundleWriterRefusesTest : public testing::TestWithParam<RefusedCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, BundleWriterRefusesTest, testing::ValuesIn(kRefused),
                         [](const auto& info) { return info.param.name; });

TEST_P(BundleWriterRefusesTest, Throws) {
    BundleWriter writer;
    EXPECT_THROW(GetParam().add(writer), std::invalid_argument);
}

TEST(BundleWriter, OneNameMayServeSeveralKinds) {
    BundleWriter writer;
    writer.AddText("a", "text");
    writer.AddObjectTemplate("a", "{}");
    const auto bundle = BundleFile::OpenBytes(writer.Bytes());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Find("a", AssetKind::Text)->bytes, "text");
    EXPECT_EQ(bundle->Find("a", AssetKind::ObjectTemplate)->bytes, "{}");
}

}  // namespace
}  // namespace host::platform
