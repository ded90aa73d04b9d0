/*
 * Runs AssetManager against real bundle files: a fixture writes them to the download cache, the
 * manager opens them, and the tests compare reference counts, loaded assets and log lines.
 * AssetManagerTest prepares the cache but leaves Initialize to the test,
 * InitializedAssetManagerTest has already run it, and ScriptAssetTest swaps in packed example
 * bundles and drives the manager from scripts. A file has to be in place before Initialize, or
 * before its bundle is opened, because an open bundle is reused and not read again. Open() shows
 * the reference counts and TakeLog() the information lines, emptying the log as it reads.
 */
#include "assets/AssetManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/HostFixture.h"
#include "support/ChildProcess.h"
#include "core/AppConst.h"
#include "lang/LangManager.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "support/PictureMaker.h"
#include "support/ScriptFixture.h"
#include "util/Util.h"

namespace host {
namespace {

using platform::AssetKind;
using platform::BundleManifest;
using platform::BundleWriter;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using test::PictureMaker;

// Each line is folder|mode. The key "ui/icon" wins over "ui" for paths below it, so
// ui/icon/bag/a.png belongs to ui_icon_bag.ab while ui/main/hello.txt belongs to ui.ab. The line
// feed at the end is accepted and does not count as an empty line.
const char* const kFolders = "ui|1\nui/icon|3\nsound|3\n";

// A host with the language and asset managers, whose download cache holds
// "index.ab", "assetconfig.ab" and a few bundles: ui.ab depends on common.ab
// and base.ab, ui_icon_bag.ab on common.ab.
class AssetManagerTest : public test::HostFixture {
protected:
    // The host has to run before managers are added to its facade, and the cache folder has to
    // exist before Write puts files into it. Initialize is not called here, so a test can still
    // change the special bundles first.
    void SetUp() override {
        HostFixture::SetUp();
        StartHost();
        Facade().AddManager<LangManager>();
        assets = Facade().AddManager<AssetManager>();
        std::filesystem::create_directories(AppConst::CachePath());

        WriteSpecialBundles();

        // The 64 x 32 atlas is cut into two 32 x 32 sprites side by side, atlas_0 at x = 0 and
        // atlas_1 at x = 32, so a test can tell from the rectangle which one it got.
        BundleWriter ui;
        ui.AddText("ui/main/hello.txt", "hello");
        ui.AddTexture("ui/main/atlas.png", PictureMaker::Png(PictureMaker::Pattern(64, 32)), 64, 32);
        ui.AddSprite("ui/main/atlas_0", "ui/main/atlas.png", {0, 0, 32, 32}, {0.5f, 0.5f});
        ui.AddSprite("ui/main/atlas_1", "ui/main/atlas.png", {32, 0, 32, 32}, {0.5f, 0.5f});
        // panel.prefab and panel.txt differ only in their extension, and the template is added
        // first. The lookup tests depend on both facts: an exact name must find the text, a bare
        // file name match must find the template.
        ui.AddObjectTemplate("ui/main/panel.prefab", R"({"name": "Panel"})");
        ui.AddText("ui/main/panel.txt", "not the template");
        Write("ui.ab", ui);
        // These bundles only have to open, so one text asset each is enough. Tests that need real
        // content in ui_icon_bag.ab overwrite it.
        for (const char* name : {"common.ab", "base.ab", "ui_icon_bag.ab"}) {
            BundleWriter other;
            other.AddText(std::string("in/") + name, name);
            Write(name, other);
        }
        log->Clear();
    }
    void TearDown() override {
        // The flag is static and outlives the fixture. The font bundle test turns it off, and
        // without this reset the tests after it in the same process would look for plain font
        // files.
        AppConst::IsMultiLanguage = true;
        HostFixture::TearDown();
    }

    static void WriteSpecialBundles() {
        BundleWriter index;
        // The order of the dependencies matters: it is the order in which the tests expect them to
        // be opened and closed.
        index.AddManifest("AssetBundleManifest",
                          BundleManifest({{"ui.ab", {"common.ab", "base.ab"}}, {"ui_icon_bag.ab", {"common.ab"}}}));
        Write("index.ab", index);
        Write("assetconfig.ab", Config(kFolders));
    }
    // The table is a text asset named "AssetConfig". Such a bundle also opens properly without
    // holding a manifest, which makes it a handy wrong content for index.ab.
    static BundleWriter Config(const char* folders) {
        BundleWriter config;
        config.AddText("AssetConfig", folders);
        return config;
    }
    // Replaces a file of the same name. The stream is a temporary, so the file is flushed and
    // closed when the statement ends and can be opened by the very next line.
    static void Write(const std::string& name, const BundleWriter& bundle) {
        std::ofstream(AppConst::CachePath() + name, std::ios::binary) << bundle.Bytes();
    }
    // Bundle name -> reference count of the open bundles.
    std::map<std::string, int> Open() const {
        // The map sorts by name, so expectations list bundles alphabetically whatever order they
        // were opened in.
        std::map<std::string, int> open;
        for (const auto& [name, data] : assets->AssetCache()) open[name] = data.reference;
        return open;
    }
    // The information lines since the last look: the manager's own, without
    // the bundle reader's warnings.
    std::vector<std::string> TakeLog() {
        // The whole log is cleared, not just the lines returned. Warnings and errors have to be
        // checked before this call, or they are gone.
        std::vector<std::string> texts;
        for (auto& line : log->Lines())
            if (line.level == platform::LogLevel::Info) texts.push_back(line.text);
        log->Clear();
        return texts;
    }

    // Points to the manager that the facade handed out in SetUp. The fixture does not delete it.
    AssetManager* assets = nullptr;
};

TEST_F(AssetManagerTest, InitializeReadsTheManifestAndTheFolderTable) {
    assets->Initialize();
    EXPECT_TRUE(assets->isInit);
    // The manifest order is kept, not sorted: common.ab stays in front of base.ab.
    EXPECT_EQ(assets->Manifest().Dependencies("ui.ab"), (std::vector<std::string>{"common.ab", "base.ab"}));
    EXPECT_EQ(assets->GetAssetBundleName("ui/icon/bag/a.png"), "ui_icon_bag.ab");
    EXPECT_THAT(Open(), IsEmpty()) << "the special bundles are closed again";
    EXPECT_THAT(TakeLog(), IsEmpty());

    // A restart reads the table again and forgets the names worked out before.
    assets->LoadAssetBundle("ui.ab");
    // The new table has no "ui/icon" line, so the same path now falls under "ui" and gives ui.ab.
    // An answer remembered from the first table would still say ui_icon_bag.ab.
    Write("assetconfig.ab", Config("ui|1"));
    assets->Initialize();
    EXPECT_EQ(assets->GetAssetBundleName("ui/icon/bag/a.png"), "ui.ab");
    // ui.ab was opened between the two calls, so an empty list also shows that the second
    // Initialize closed it together with its dependencies.
    EXPECT_THAT(Open(), IsEmpty());
}

TEST_F(AssetManagerTest, InitializeFailsNamingTheFileOrTheLine) {
    const auto cache = AppConst::CachePath();
    struct Case {
        const char* file;
        std::optional<std::string> contents;  // none: no file
        std::string error;
    };
    const Case cases[] = {
        {"index.ab", std::nullopt, "Cannot read the bundle manifest \"AssetBundleManifest\" from " + cache + "index.ab"},
        {"index.ab", Config("ui|1").Bytes(), "Cannot read the bundle manifest \"AssetBundleManifest\" from " + cache + "index.ab"},
        {"assetconfig.ab", "GHAB", "Cannot read the folder table \"AssetConfig\" from " + cache + "assetconfig.ab"},
        {"assetconfig.ab", Config("ui|1\n\nsound|3").Bytes(),
         "Bad folder table in " + cache + "assetconfig.ab: line 2 \"\" is not folder|mode"},
    };
    for (const auto& c : cases) {
        // Both files are written afresh so that each case damages exactly one of them; otherwise
        // the removed index.ab of the first case would hide the errors of the assetconfig.ab
        // cases.
        WriteSpecialBundles();
        if (c.contents)
            std::ofstream(cache + c.file, std::ios::binary) << *c.contents;
        else
            std::filesystem::remove(cache + c.file);
        log->Clear();
        try {
            assets->Initialize();
            // Reached only when Initialize did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted " << c.error;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.error);
        }
        // A failed Initialize must leave the manager marked as not ready and must log the
        // exception's text as its last line, at error level. The check for an empty log is fatal
        // because back() on an empty list is undefined.
        EXPECT_FALSE(assets->isInit);
        ASSERT_FALSE(log->Lines().empty());
        EXPECT_EQ(log->Lines().back().level, platform::LogLevel::Error);
        EXPECT_EQ(log->Lines().back().text, c.error);
    }
}

// The manager after a good Initialize, with the log cleared.
class InitializedAssetManagerTest : public AssetManagerTest {
protected:
    // The base SetUp has to come first, since it creates the manager and the files that Initialize
    // reads.
    void SetUp() override {
        AssetManagerTest::SetUp();
        assets->Initialize();
        log->Clear();
    }
    std::string Cache() const { return AppConst::CachePath(); }
};

// A path outside the folder table gives no value instead of an exception. The same line appears
// twice because both calls look the name up and a miss is reported anew each time.
TEST_F(InitializedAssetManagerTest, MissingFolderFailsEveryTimeWithItsLine) {
    EXPECT_EQ(assets->GetAssetBundleName("music/a.mp3"), std::nullopt);
    EXPECT_EQ(assets->LoadText("music/a.mp3"), std::nullopt);
    EXPECT_THAT(TakeLog(), ElementsAre("Failed to get AssetBundle name: music/a.mp3",
                                       "Failed to get AssetBundle name: music/a.mp3"));
}

TEST_F(InitializedAssetManagerTest, SharedDependenciesAreCountedOncePerOpening) {
    assets->LoadAssetBundle("ui.ab");
    // Dependencies are opened first, in manifest order, and the requested bundle last.
    EXPECT_THAT(TakeLog(), ElementsAre("Load AssetBundle: " + Cache() + "common.ab",
                                       "Load AssetBundle: " + Cache() + "base.ab",
                                       "Load AssetBundle: " + Cache() + "ui.ab"));
    // The second load raises only ui.ab, from 1 to 2, and leaves its dependencies alone. Opening
    // ui_icon_bag.ab then takes common.ab from 1 to 2, so common.ab counts the open bundles that
    // need it, not the load calls.
    assets->LoadAssetBundle("ui.ab");
    assets->LoadAssetBundle("ui_icon_bag.ab");
    EXPECT_THAT(Open(), ElementsAre(Pair("base.ab", 1), Pair("common.ab", 2), Pair("ui.ab", 2),
                                    Pair("ui_icon_bag.ab", 1)));
    TakeLog();

    // ui.ab goes from 2 to 1 and stays open, so its dependencies keep their counts and nothing is
    // logged.
    assets->UnloadAssetBundle("ui.ab");
    EXPECT_THAT(Open(), ElementsAre(Pair("base.ab", 1), Pair("common.ab", 2), Pair("ui.ab", 1),
                                    Pair("ui_icon_bag.ab", 1)));
    EXPECT_THAT(TakeLog(), IsEmpty());

    // Now ui.ab reaches 0 and gives back one count of each dependency: base.ab drops from 1 to 0
    // and closes, common.ab drops from 2 to 1 because ui_icon_bag.ab still needs it. The closing
    // lines name the dependency before the bundle itself.
    assets->UnloadAssetBundle("ui.ab");
    EXPECT_THAT(Open(), ElementsAre(Pair("common.ab", 1), Pair("ui_icon_bag.ab", 1)));
    EXPECT_THAT(TakeLog(), ElementsAre("Unload AssetBundle: base.ab", "Unload AssetBundle: ui.ab"));

    assets->UnloadAssetBundle("ui.ab");  // not open: nothing
    assets->UnloadAssetBundle("ui_icon_bag.ab");
    EXPECT_THAT(Open(), IsEmpty());
    EXPECT_THAT(TakeLog(), ElementsAre("Unload AssetBundle: common.ab", "Unload AssetBundle: ui_icon_bag.ab"));
}

TEST_F(InitializedAssetManagerTest, MissingDependencyIsSkippedAndMissingBundleReleasesItsDependencies) {
    // A missing dependency is logged but does not stop the load. ui.ab still opens, and base.ab
    // gets no entry in the cache.
    std::filesystem::remove(Cache() + "base.ab");
    EXPECT_NE(assets->LoadAssetBundle("ui.ab"), nullptr);
    EXPECT_THAT(Open(), ElementsAre(Pair("common.ab", 1), Pair("ui.ab", 1)));
    EXPECT_TRUE(log->Contains("Load AssetBundle failed: " + Cache() + "base.ab"));
    // Everything has to be closed before the second half; an open ui.ab would be handed out again
    // and its missing file would go unnoticed.
    assets->UnloadAllAssetBundle(true);

    // common.ab is opened before ui.ab turns out to be missing. The empty list below shows that
    // its count was given back, so a failed load leaves no bundle open behind it.
    std::filesystem::remove(Cache() + "ui.ab");
    log->Clear();
    EXPECT_EQ(assets->LoadAssetBundle("ui.ab"), nullptr);
    EXPECT_THAT(Open(), IsEmpty());
    EXPECT_THAT(log->Texts(), testing::Contains("Load AssetBundle failed: " + Cache() + "ui.ab"));
}

TEST_F(InitializedAssetManagerTest, GetAssetBundleOpensOnceAndNeverCounts) {
    // The first call opens the bundle with its dependencies at a count of 1. Repeating it returns
    // the same object and the count stays 1; only LoadAssetBundle raises it, here to 2, and the
    // last GetAssetBundle leaves that 2 unchanged.
    auto first = assets->GetAssetBundle("ui.ab");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(assets->GetAssetBundle("ui.ab"), first);
    EXPECT_THAT(Open(), ElementsAre(Pair("base.ab", 1), Pair("common.ab", 1), Pair("ui.ab", 1)));
    assets->LoadAssetBundle("ui.ab");
    EXPECT_EQ(assets->GetAssetBundle("ui.ab"), first);
    EXPECT_EQ(Open()["ui.ab"], 2);
}

TEST_F(InitializedAssetManagerTest, FontBundleIsReadFromTheLanguagesFileUnderItsPlainName) {
    BundleWriter thai;
    thai.AddText("fonts/text.txt", "th");
    // Only the Thai file is written. No plain fonts_text.ab exists, so a successful load proves
    // that the language suffix was added to the file name.
    Write("fonts_text_th.ab", thai);
    auto* lang = Facade().GetManager<LangManager>();
    lang->Initialize();
    lang->Change("th");
    log->Clear();

    auto bundle = assets->LoadAssetBundle("fonts_text.ab");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->Assets()[0].bytes, "th");
    // The cache is keyed by the plain name, so callers unload "fonts_text.ab" whatever the
    // language is. The opening line shows the real file, the closing line the key.
    EXPECT_THAT(Open(), ElementsAre(Pair("fonts_text.ab", 1)));
    EXPECT_THAT(TakeLog(), ElementsAre("Load AssetBundle: " + Cache() + "fonts_text_th.ab"));
    assets->UnloadAssetBundle("fonts_text.ab");
    EXPECT_THAT(TakeLog(), ElementsAre("Unload AssetBundle: fonts_text.ab"));

    // With several languages switched off the plain file name is used, although the language is
    // still "th". That file does not exist, so the load has to fail and name it.
    AppConst::IsMultiLanguage = false;
    EXPECT_EQ(assets->LoadAssetBundle("fonts_text.ab"), nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre("Load AssetBundle failed: " + Cache() + "fonts_text.ab"));
}

TEST_F(InitializedAssetManagerTest, TypedLoadsFindAssetsByFileNameAndKeepTheBundleOpen) {
    auto text = assets->LoadText("ui/main/hello.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Name(), "ui/main/hello.txt");
    EXPECT_EQ(text->Bytes(), "hello");

    auto texture = assets->LoadTexture("ui/main/atlas.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Details<platform::TextureInfo>()->width, 64u);
    ASSERT_NE(texture->Texture(), nullptr);
    // Compares every decoded pixel with the picture that was encoded in SetUp, so a flipped or
    // shifted decode would fail here.
    EXPECT_EQ(texture->Texture()->Pixels(), PictureMaker::Pattern(64, 32).Pixels());

    // The sprite is stored as "ui/main/atlas_1", without an extension. The exact name does not
    // match, so it is found by its file name with the extension left off.
    auto sprite = assets->LoadSprite("ui/main/atlas_1.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Details<platform::SpriteInfo>()->rect.x, 32);
    ASSERT_NE(sprite->Sprite(), nullptr);
    EXPECT_EQ(sprite->Sprite()->name, "atlas_1");
    EXPECT_EQ(sprite->Sprite()->rect, (platform::Rect{32, 0, 32, 32}));
    EXPECT_EQ(sprite->Sprite()->pivot, (platform::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(sprite->Sprite()->texture, texture->Texture()) << "decoded once for the texture and its sprites";

    auto panel = assets->LoadAsset("ui/main/panel.prefab");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->Kind(), AssetKind::ObjectTemplate);
    ASSERT_NE(panel->Template(), nullptr);
    EXPECT_EQ(panel->Template()->Root().name, "Panel");
    // Both panel assets have the file name "panel". The exact full name picks the text even though
    // the template stands first in the bundle.
    EXPECT_EQ(assets->LoadAsset("ui/main/panel.txt")->Kind(), AssetKind::Text) << "the full name goes first";
    EXPECT_EQ(assets->LoadAsset("ui/other/panel.txt")->Kind(), AssetKind::ObjectTemplate)
        << "then the first of that file name";

    // This form names the bundle directly and skips the folder table; the asset is found by its
    // bare file name, without folder or extension.
    auto byName = assets->LoadAsset<AssetKind::Text>("ui.ab", "hello");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->Bytes(), "hello");
    // After all these loads the counts are still 1: a typed load opens the bundle when needed but
    // does not add a reference for each asset.
    EXPECT_THAT(Open(), ElementsAre(Pair("base.ab", 1), Pair("common.ab", 1), Pair("ui.ab", 1)));

    assets->UnloadAllAssetBundle(true);
    EXPECT_THAT(Open(), IsEmpty());
    EXPECT_EQ(text->Bytes(), "hello") << "loaded assets outlive their bundle";
}

TEST_F(InitializedAssetManagerTest, FailedLoadsLogTheirLine) {
    EXPECT_EQ(assets->LoadText("ui/main/gone.txt"), std::nullopt);
    // The asset exists but is a text. A match of the wrong kind fails like a missing asset and
    // gets the same line.
    EXPECT_EQ(assets->LoadSprite("ui/main/hello.txt"), std::nullopt);
    EXPECT_EQ(assets->LoadAsset<AssetKind::Text>("ui.ab", "gone"), std::nullopt);
    EXPECT_EQ(assets->LoadAll("ui/main/gone.png"), std::nullopt);
    // The three opening lines appear once, before the first failure. The failed load leaves ui.ab
    // open, so the following calls only log their own line.
    EXPECT_THAT(TakeLog(), ElementsAre("Load AssetBundle: " + Cache() + "common.ab",
                                       "Load AssetBundle: " + Cache() + "base.ab",
                                       "Load AssetBundle: " + Cache() + "ui.ab",
                                       "Load Asset 'ui/main/gone.txt' Failed!!",
                                       "Load Asset 'ui/main/hello.txt' Failed!!",
                                       "Load Asset 'gone' in 'ui.ab' Failed!!",
                                       "Load Asset 'ui/main/gone.png' Failed!!"));

    // These paths map to ui_icon.ab, and neither that file nor none.ab exists. The failure
    // therefore lies with the bundle and not with the asset, which gives other lines than above.
    EXPECT_EQ(assets->LoadText("ui/icon/a.txt"), std::nullopt);
    EXPECT_EQ(assets->LoadAsset<AssetKind::Text>("none.ab", "a"), std::nullopt);
    EXPECT_EQ(assets->LoadAll("ui/icon/a.png"), std::nullopt);
    // LoadSprites answers a failure with an empty list, where LoadAll gives no value at all.
    EXPECT_THAT(assets->LoadSprites("ui/icon/a.png"), IsEmpty());
    const std::string iconFailed = "Load AssetBundle failed: " + Cache() + "ui_icon.ab";
    const std::string iconFirst = "Load 'ui/icon/a.png' failed! Please load the AssetBundle 'ui_icon.ab' first.";
    // iconFailed comes back for each call, so a bundle that failed to open is not remembered and
    // is tried again. The call that names its bundle directly has its own wording, without the
    // advice to load the bundle first.
    EXPECT_THAT(TakeLog(), ElementsAre(iconFailed,
                                       "Load 'ui/icon/a.txt' failed! Please load the AssetBundle 'ui_icon.ab' first.",
                                       "Load AssetBundle failed: " + Cache() + "none.ab",
                                       "Load 'a' failed! AssetBundle: none.ab", iconFailed, iconFirst, iconFailed,
                                       iconFirst));
}

TEST_F(InitializedAssetManagerTest, LoadAllGivesTheTextureWithItsSprites) {
    auto all = assets->LoadAll("ui/main/atlas.png");
    ASSERT_TRUE(all);
    std::vector<std::string> names;
    for (const auto& asset : *all) names.emplace_back(asset.Name());
    // The texture comes first and its sprites follow in the order they were added. Other assets of
    // the bundle, such as hello.txt and the panels, are left out.
    EXPECT_THAT(names, ElementsAre("ui/main/atlas.png", "ui/main/atlas_0", "ui/main/atlas_1"));

    names.clear();
    const auto sprites = assets->LoadSprites("ui/main/atlas.png");
    for (const auto& sprite : sprites) names.emplace_back(sprite.Name());
    EXPECT_THAT(names, ElementsAre("ui/main/atlas_0", "ui/main/atlas_1"));
    // The two calls were made separately, yet the sprites point to the very texture object LoadAll
    // returned, so the picture was not decoded a second time.
    EXPECT_EQ(sprites[0].Sprite()->texture, (*all)[0].Texture());
    EXPECT_EQ(sprites[1].Sprite()->texture, (*all)[0].Texture());
}

TEST_F(InitializedAssetManagerTest, ClearMemoryUnloadsTexturesNobodyHolds) {
    // The loaded asset and its shared pointer are temporaries and die with this statement. From
    // here on the bundle is the only owner, which the weak pointer can watch without holding the
    // texture itself.
    const std::weak_ptr<const platform::Texture> watched = assets->LoadTexture("ui/main/atlas.png")->Texture();
    EXPECT_FALSE(watched.expired()) << "the bundle keeps it";
    // The call is not given the manager, so this also checks that the general clean-up reaches the
    // bundles' decoded textures.
    Util::ClearMemory();
    EXPECT_TRUE(watched.expired());
}

TEST_F(InitializedAssetManagerTest, ADecodedTextureLivesWhileHeldOrWhileItsBundleKeepsIt) {
    auto first = assets->LoadTexture("ui/main/atlas.png")->Texture();
    // Loading a sprite uses the texture that is already decoded, so both compare equal by address.
    EXPECT_EQ(assets->LoadSprite("ui/main/atlas_0")->Sprite()->texture, first);

    // Held outside: UnloadUnusedAssets keeps it, and the bundle still hands it out.
    assets->UnloadUnusedAssets();
    EXPECT_EQ(assets->LoadTexture("ui/main/atlas.png")->Texture(), first);

    // Held by the bundle only: freed.
    const std::weak_ptr<platform::Texture> watched = first;
    // Drops the test's own reference. Without this the texture would count as held and the next
    // UnloadUnusedAssets would keep it.
    first.reset();
    assets->UnloadUnusedAssets();
    EXPECT_TRUE(watched.expired());
    auto second = assets->LoadTexture("ui/main/atlas.png")->Texture();
    ASSERT_NE(second, nullptr);

    // UnloadAsset forgets it at once; its holders keep a working texture.
    assets->UnloadAsset(*assets->LoadSprite("ui/main/atlas_1"));
    // Unloading the sprite atlas_1 made the bundle forget the whole atlas picture, so this load
    // decodes a new object. `second` is still held here, which keeps its address from being reused
    // and makes the comparison meaningful.
    auto third = assets->LoadTexture("ui/main/atlas.png")->Texture();
    EXPECT_NE(third, second);
    EXPECT_EQ(second->Width(), 64);

    // Closing the bundle drops what it kept; opening it again decodes anew.
    const std::weak_ptr<platform::Texture> kept = third;
    // Leaves the bundle as the only owner of the third texture, so its end can be put down to the
    // closing of the bundle.
    third.reset();
    assets->UnloadAllAssetBundle(false);
    EXPECT_TRUE(kept.expired());
    EXPECT_NE(assets->LoadTexture("ui/main/atlas.png")->Texture(), nullptr);
}

// Bundles that open but whose pictures or templates do not load.
TEST_F(InitializedAssetManagerTest, DamagedPicturesAndTemplatesLoadAsNoneWithTheirLines) {
    // Replaces the small ui_icon_bag.ab from SetUp before anything has opened it. The container
    // itself is well formed; only the contents are bad.
    BundleWriter bag;
    bag.AddTexture("ui/icon/bag/junk.png", "not a picture", 4, 4);
    bag.AddSprite("ui/icon/bag/junk_0", "ui/icon/bag/junk.png", {0, 0, 4, 4}, {0.5f, 0.5f});
    // The picture is really 8 x 8 but is declared as 64 x 64. The sprite rectangle from (32, 32)
    // to (64, 64) fits the declared size and lies wholly outside the real one, so loading it has
    // to fail on the size check.
    bag.AddTexture("ui/icon/bag/small.png", PictureMaker::Png(PictureMaker::Pattern(8, 8)), 64, 64);
    bag.AddSprite("ui/icon/bag/small_0", "ui/icon/bag/small.png", {32, 32, 32, 32}, {0.5f, 0.5f});
    // The JSON ends right after the colon, so parsing the template fails.
    bag.AddObjectTemplate("ui/icon/bag/broken.prefab", R"({"name": )");
    Write("ui_icon_bag.ab", bag);
    struct Case {
        AssetKind kind;
        const char* path;
        std::string line;  // the first line; "Load Asset '<path>' Failed!!" follows
    };
    const Case cases[] = {
        {AssetKind::Texture, "ui/icon/bag/junk.png", "Cannot read the picture ui/icon/bag/junk.png: "},
        {AssetKind::Sprite, "ui/icon/bag/junk_0.png", "Cannot read the picture ui/icon/bag/junk.png: "},
        {AssetKind::Sprite, "ui/icon/bag/small_0.png",
         "Damaged bundle ui_icon_bag.ab: the picture ui/icon/bag/small.png is 8 x 8 pixels, the bundle says 64 x 64"},
        {AssetKind::ObjectTemplate, "ui/icon/bag/broken.prefab", "ui_icon_bag.ab:ui/icon/bag/broken.prefab: "},
    };
    // Opened ahead of the loop so that its opening lines are cleared with the log. Each case can
    // then expect exactly two lines.
    assets->LoadAssetBundle("ui_icon_bag.ab");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log->Clear();
        // Picks the load by kind, with LoadAsset for the template. All three return the same
        // optional type, so one set of checks serves every case.
        const auto loaded = c.kind == AssetKind::Texture ? assets->LoadTexture(c.path)
                            : c.kind == AssetKind::Sprite ? assets->LoadSprite(c.path)
                                                          : assets->LoadAsset(c.path);
        EXPECT_EQ(loaded, std::nullopt);
        const auto lines = log->Lines();
        // Fatal, because the next checks index into the list. The first line gives the cause and
        // is not an information line; the second is the usual failure line.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].level, platform::LogLevel::Info);
        // Compares only as many characters as the case lists, because some cases give just the
        // start of the line and leave the decoder's or parser's own words open.
        EXPECT_EQ(lines[0].text.substr(0, c.line.size()), c.line);
        EXPECT_EQ(lines[1].text, "Load Asset '" + std::string(c.path) + "' Failed!!");
    }
    // The sprite entry junk_0 exists, but its picture cannot be decoded, so it is left out of the
    // list.
    EXPECT_THAT(assets->LoadSprites("ui/icon/bag/junk.png"), IsEmpty());

    // A bundle file cut short does not open at all.
    const std::string bytes = bag.Bytes();
    // Missing just the last byte is enough to make the bundle unreadable.
    std::ofstream(Cache() + "ui_icon_bag.ab", std::ios::binary) << bytes.substr(0, bytes.size() - 1);
    // The earlier version is still open from the loop. It must be closed, or the next load would
    // use it and not read the shortened file.
    assets->UnloadAllAssetBundle(true);
    log->Clear();
    EXPECT_EQ(assets->LoadTexture("ui/icon/bag/small.png"), std::nullopt);
    EXPECT_TRUE(log->Contains("Load AssetBundle failed: " + Cache() + "ui_icon_bag.ab"));
    EXPECT_TRUE(log->Contains("Load 'ui/icon/bag/small.png' failed! Please load the AssetBundle 'ui_icon_bag.ab' first."));
}

TEST_F(InitializedAssetManagerTest, TemplatesTakeTheirAssetsFromOtherBundles) {
    BundleWriter bag;
    bag.AddTexture("ui/icon/bag/coin.png", PictureMaker::Png(PictureMaker::Pattern(4, 2)), 4, 2);
    // The sprite has the same full name as its texture and they differ only in kind, so a lookup
    // has to go by kind as well as by name. The second sprite adds its own name after the path, as
    // "coin.png/edge".
    bag.AddSprite("ui/icon/bag/coin.png", "ui/icon/bag/coin.png", {0, 0, 4, 2}, {0.5f, 0});
    bag.AddSprite("ui/icon/bag/coin.png/edge", "ui/icon/bag/coin.png", {3, 0, 1, 2}, {0.5f, 0.5f}, {0, 1, 0, 0.5f});
    Write("ui_icon_bag.ab", bag);
    BundleWriter shop;
    // The references cover each way of resolving: a texture, a sprite by asset path alone, a
    // sprite named inside that asset ("edge"), a name the asset does not have ("rim"), and an
    // asset that does not exist.
    shop.AddObjectTemplate("ui/main/shop.prefab", R"({"name": "Shop", "components": [
        {"type": "RawImage", "texture": {"asset": "ui/icon/bag/coin.png"}}],
      "children": [
        {"name": "Coin", "components": [{"type": "Image", "sprite": {"asset": "ui/icon/bag/coin.png"}}]},
        {"name": "Edge", "components": [{"type": "Image", "sprite": {"asset": "ui/icon/bag/coin.png", "sprite": "edge"}}]},
        {"name": "Rim", "components": [{"type": "Image", "sprite": {"asset": "ui/icon/bag/coin.png", "sprite": "rim"}}]},
        {"name": "Lost", "components": [{"type": "Image", "sprite": {"asset": "ui/icon/bag/lost.png"}}]}]})");
    Write("ui.ab", shop);

    const auto shopAsset = assets->LoadAsset("ui/main/shop.prefab");
    // Two references cannot be resolved, yet the template loads: broken references are logged and
    // do not fail the whole template.
    ASSERT_TRUE(shopAsset);
    // The manifest does not list ui_icon_bag.ab for ui.ab, so its opening line shows that
    // resolving the references opened it. A superset is enough because the usual dependencies log
    // lines too.
    EXPECT_THAT(TakeLog(), testing::IsSupersetOf(std::vector<std::string>{
                                 "Load AssetBundle: " + Cache() + "ui_icon_bag.ab",
                                 "No sprite 'rim' in 'ui/icon/bag/coin.png'",
                                 "Load Asset 'ui/icon/bag/lost.png' Failed!!"}));
    platform::SceneObject* object = &shopAsset->Template()->Instantiate(*engine);
    ASSERT_NE(object, nullptr);
    const auto texture = object->GetComponent<platform::RawImage>()->texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 4);
    const auto& coin = object->Find("Coin")->GetComponent<platform::Image>()->sprite;
    ASSERT_NE(coin, nullptr);
    // The raw image and the sprite come from one picture and share a single decoded texture.
    EXPECT_EQ(coin->texture, texture);
    EXPECT_EQ(coin->pivot, (platform::Vec2{0.5f, 0}));
    const auto& edge = object->Find("Edge")->GetComponent<platform::Image>()->sprite;
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->rect, (platform::Rect{3, 0, 1, 2}));
    EXPECT_EQ(edge->border, (platform::Border{0, 1, 0, 0.5f}));
    // The objects are still created; only their sprite stays null.
    EXPECT_EQ(object->Find("Rim")->GetComponent<platform::Image>()->sprite, nullptr);
    EXPECT_EQ(object->Find("Lost")->GetComponent<platform::Image>()->sprite, nullptr);
}

TEST_F(InitializedAssetManagerTest, MaterialsTakeTheirShadersEffectAndDefaults) {
    BundleWriter bag;
    // The two parameter lists overlap in _sizeX only, so the merged result shows which side wins.
    const platform::MaterialParameter defaults[] = {{"_centerX", 0.5f}, {"_sizeX", 0.25f}};
    bag.AddShader("ui/icon/bag/hole.shader", "hollow", defaults);
    Write("ui_icon_bag.ab", bag);
    BundleWriter ui;
    const platform::MaterialParameter own[] = {{"_sizeX", 0.1f}, {"_tint", 2}};
    ui.AddMaterial("ui/main/hole.mat", "ui/icon/bag/hole.shader", own);
    ui.AddMaterial("ui/main/glow.mat", "UI/Glow", own);
    // This shader's path leads to ui_icon_bag.ab, which opens but holds no lost.shader, so the
    // shader itself is what fails to load.
    ui.AddMaterial("ui/main/lost.mat", "ui/icon/bag/lost.shader", own);
    Write("ui.ab", ui);

    const auto hole = assets->LoadMaterial("ui/main/hole.mat");
    ASSERT_TRUE(hole && hole->Material());
    EXPECT_EQ(hole->Material()->Shader(), "ui/icon/bag/hole.shader");
    EXPECT_EQ(hole->Material()->Effect(), "hollow");
    // The shader's defaults are laid down first and the material's own values on top: _centerX
    // keeps 0.5, _sizeX changes from 0.25 to 0.1, and _tint is kept although the shader gives no
    // default for it.
    EXPECT_EQ(hole->Material()->Floats(),
              (platform::Material::Parameters{{"_centerX", 0.5f}, {"_sizeX", 0.1f}, {"_tint", 2}}));

    // A built-in shader's name is the effect itself.
    const auto glow = assets->LoadMaterial("ui/main/glow.mat");
    ASSERT_TRUE(glow && glow->Material());
    EXPECT_EQ(glow->Material()->Effect(), "UI/Glow");
    // No shader asset stands behind this name, so no defaults are added and only the material's
    // own two values remain.
    EXPECT_EQ(glow->Material()->Floats(), (platform::Material::Parameters{{"_sizeX", 0.1f}, {"_tint", 2}}));

    log->Clear();
    EXPECT_FALSE(assets->LoadMaterial("ui/main/lost.mat"));
    EXPECT_TRUE(
        log->Contains("The material ui/main/lost.mat names the shader ui/icon/bag/lost.shader, which does not load"))
        << testing::PrintToString(log->Texts());
    EXPECT_TRUE(log->Contains("Load Asset 'ui/main/lost.mat' Failed!!"));
}

// What gamepack builds from the example content loads here: the badge's coin
// comes from the sheet in icons.ab, which the manifest makes ui.ab depend on.
TEST_F(AssetManagerTest, TheExampleBadgeLoadsWithItsCoinFromTheIconSheet) {
    const std::string content = std::string(HOST_SOURCE_DIR) + "/examples/demo";
    // Packs into the cache folder that SetUp filled. This has to happen before Initialize, which
    // reads the manifest and the folder table from there.
    const auto packed = test::GamepackProcess::Run({"bundles", content + "/assets", "--folders", content + "/folders.txt",
                                                   "-o", AppConst::CachePath()});
    // A failed run stops the test here and prints what the tool wrote as its error output; the
    // later checks would only blur the cause.
    ASSERT_EQ(packed.status, 0) << packed.err;
    assets->Initialize();

    const auto badge = assets->LoadAsset("ui/home/badge.prefab");
    ASSERT_TRUE(badge);
    // icons.ab was never asked for by name. It is open with a count of 1 purely as a dependency of
    // ui.ab.
    EXPECT_THAT(Open(), ElementsAre(Pair("icons.ab", 1), Pair("ui.ab", 1)));
    platform::SceneObject* object = &badge->Template()->Instantiate(*engine);
    ASSERT_NE(object, nullptr);
    const auto& coin = object->Find("Coin")->GetComponent<platform::Image>()->sprite;
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->name, "coin");
    EXPECT_EQ(coin->rect, (platform::Rect{0, 0, 16, 16}));
    // The sprite's texture is the whole sheet, so the pixel is addressed in sheet coordinates. The
    // coin covers (0, 0) to (16, 16), which puts (8, 8) at its middle.
    EXPECT_EQ(coin->texture->GetPixel(8, 8), (platform::Color{240 / 255.0f, 190 / 255.0f, 40 / 255.0f, 1}));

    const auto click = assets->LoadAudioClip("sound/click.wav");
    ASSERT_TRUE(click);
    EXPECT_FLOAT_EQ(static_cast<float>(click->Length()), 0.1f);
    EXPECT_EQ(click->Name(), "sound/click.wav");
}

// A script state that sees the manager as `assets`, on the bundles gamepack
// builds from the example content.
class ScriptAssetTest : public AssetManagerTest {
protected:
    // Packing runs after the base SetUp, so the packed files replace those written there, and
    // before Initialize, which has to read the packed ones. The log is cleared last to hide the
    // lines of this preparation.
    void SetUp() override {
        AssetManagerTest::SetUp();
        const std::string content = std::string(HOST_SOURCE_DIR) + "/examples/demo";
        const auto packed = test::GamepackProcess::Run(
            {"bundles", content + "/assets", "--folders", content + "/folders.txt", "-o", AppConst::CachePath()});
        ASSERT_EQ(packed.status, 0) << packed.err;
        assets->Initialize();
        state.BindClasses();
        state.SetGlobal("assets", assets);
        log->Clear();
    }

    // gtest makes a new fixture for each test, so script globals do not carry over from one test
    // to another. Within a test they persist between Run and Eval.
    test::TestScriptState state;
};

TEST_F(ScriptAssetTest, ScriptsLoadBundledAssetsAndInstantiateTemplates) {
    platform::SceneObject& layer = engine->CreateObject("layer");
    // Scripts get the transform, not the scene object. That is why the check further down compares
    // copy.transform.parent with layer.
    state.SetGlobal("layer", &layer.GetTransform());
    // The names are left global on purpose: later Eval calls read them, and they keep the assets
    // alive through the garbage collection below.
    state.Run(R"(
        badge = assets:LoadAsset('ui/home/badge.prefab')
        copy = badge:Instantiate(layer)
        coin = assets:LoadSprite('icons/coin')
        welcome = assets:LoadText('ui/home/welcome.txt')
        click = assets:LoadAudioClip('sound/click.wav')
    )");
    // The copy takes the name "Badge" from the template's root and is found below the layer it was
    // given as parent.
    platform::SceneObject* copy = layer.Find("Badge");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(state.Eval<bool>("copy.transform.parent == layer and copy.name == 'Badge'"));
    const auto& sprite = copy->Find("Coin")->GetComponent<platform::Image>()->sprite;
    ASSERT_NE(sprite, nullptr) << "the template's sprite came from the bundle it depends on";
    EXPECT_EQ(sprite->name, "coin");
    EXPECT_EQ(state.Eval<std::string>("badge.name .. '|' .. click.name"), "ui/home/badge.prefab|sound/click.wav");
    EXPECT_THAT(state.Eval<std::string>("coin.name"), testing::EndsWith("coin"));
    EXPECT_EQ(state.Eval<std::string>("welcome.text"), "Welcome to the example game.\n");

    // What a script holds outlives the bundles and the host's copies.
    assets->UnloadAllAssetBundle(true);
    // Collects whatever the script no longer references, so the following checks pass only if the
    // globals really own their assets.
    state.Run("collectgarbage()");
    EXPECT_EQ(state.Eval<std::string>("welcome.text"), "Welcome to the example game.\n");
    // A nil parent is allowed and still yields an object, here from a template whose bundles are
    // already closed.
    EXPECT_TRUE(state.Eval<bool>("badge:Instantiate(nil) ~= nil"));
    // Instantiating something that is not a template returns nil and logs a line; it does not
    // raise a script error.
    EXPECT_TRUE(state.Eval<bool>("welcome:Instantiate(layer) == nil"));
    EXPECT_TRUE(log->Contains("Cannot instantiate ui/home/welcome.txt: not a template"));
}

TEST_F(ScriptAssetTest, ScriptsOpenAndCloseBundlesAndLoadByPath) {
    EXPECT_EQ(state.Eval<std::string>("assets:GetAssetBundleName('ui/home/badge.prefab')"), "ui.ab");
    EXPECT_TRUE(state.Eval<bool>("assets:GetAssetBundleName('music/a.mp3') == nil"));
    // Lua's "and" runs the second call only if the first returned a true value, so this counts
    // ui.ab up to 2. GetAssetBundle and the failed load of none.ab do not change that.
    EXPECT_TRUE(state.Eval<bool>("assets:LoadAssetBundle('ui.ab') and assets:LoadAssetBundle('ui.ab')"));
    EXPECT_TRUE(state.Eval<bool>("assets:GetAssetBundle('ui.ab')"));
    EXPECT_FALSE(state.Eval<bool>("assets:LoadAssetBundle('none.ab')"));
    EXPECT_EQ(Open(), (std::map<std::string, int>{{"icons.ab", 1}, {"ui.ab", 2}}));
    // Two closes match the two loads; the second brings ui.ab to 0 and takes icons.ab with it.
    state.Run("assets:UnloadAssetBundle('ui.ab'); assets:UnloadAssetBundle('ui.ab')");
    EXPECT_THAT(Open(), IsEmpty());

    EXPECT_EQ(state.Eval<std::string>("assets:LoadUncachedAsset('ui/home/welcome.txt').text"),
              "Welcome to the example game.\n");
    EXPECT_THAT(Open(), IsEmpty());
    // "#" counts the entries of the returned table. A failed LoadSprites gives an empty table, so
    // "#" still works on it, while a failed LoadAll gives nil.
    EXPECT_EQ(state.Eval<int>("#assets:LoadAll('icons/sheet.png')"), 3) << "the texture and its two sprites";
    EXPECT_EQ(state.Eval<int>("#assets:LoadSprites('icons/sheet.png')"), 2);
    EXPECT_EQ(state.Eval<int>("#assets:LoadSprites('icons/none.png')"), 0);
    EXPECT_TRUE(state.Eval<bool>("assets:LoadAll('icons/none.png') == nil"));
    EXPECT_TRUE(state.Eval<bool>("assets:LoadTexture('icons/none.png') == nil"));
    EXPECT_TRUE(state.Eval<bool>("assets:LoadTexture('icons/sheet.png') ~= nil"));

    state.Run("assets:UnloadAsset(assets:LoadTexture('icons/sheet.png')); assets:UnloadUnusedAssets()");
    // A path is not accepted in place of a loaded asset. The script gets an error that names the
    // method, the argument's position and both types.
    EXPECT_THAT(state.ErrorOf("assets:UnloadAsset('icons/sheet.png')"),
                testing::HasSubstr("bad argument #1 to 'AssetManager.UnloadAsset' (LoadedAsset expected, got string)"));
}

TEST_F(InitializedAssetManagerTest, UncachedLoadClosesWhatItOpened) {
    auto hello = assets->LoadUncachedAsset("ui/main/hello.txt");
    ASSERT_TRUE(hello);
    EXPECT_THAT(Open(), IsEmpty());
    EXPECT_EQ(hello->Bytes(), "hello") << "the asset outlives its bundle";
    // The bundle is opened with its dependencies, read, and closed again at once, dependencies
    // first. The load line gives the bare file name "hello", not the full path.
    EXPECT_THAT(TakeLog(), ElementsAre("Load AssetBundle: " + Cache() + "common.ab",
                                       "Load AssetBundle: " + Cache() + "base.ab",
                                       "Load AssetBundle: " + Cache() + "ui.ab",
                                       "Load 'hello' in the AssetBundle 'ui.ab'.", "Unload AssetBundle: common.ab",
                                       "Unload AssetBundle: base.ab", "Unload AssetBundle: ui.ab"));

    // With the bundle already open, an uncached load must leave it open and keep its count at 1.
    // The second call checks the same for an asset that is not found.
    assets->LoadAssetBundle("ui.ab");
    EXPECT_TRUE(assets->LoadUncachedAsset("ui/main/hello.txt"));
    EXPECT_EQ(assets->LoadUncachedAsset("ui/main/gone.txt"), std::nullopt);
    EXPECT_THAT(Open(), ElementsAre(Pair("base.ab", 1), Pair("common.ab", 1), Pair("ui.ab", 1)))
        << "an open bundle keeps its count";
}

}  // namespace
}  // namespace host
