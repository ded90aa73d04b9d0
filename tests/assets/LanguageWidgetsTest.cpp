#include "assets/UILanguageImage.h"
#include "assets/UILanguageTexture.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "assets/AssetManager.h"
#include "core/AppConst.h"
#include "lang/LangManager.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UIRect.h"
#include "support/HostFixture.h"
#include "support/PictureMaker.h"

namespace host {
namespace {

using platform::BundleManifest;
using platform::BundleWriter;
using platform::Vec2;
using test::PictureMaker;

// A host with the language and asset managers over a cache holding the
// sprites and textures of a shop title, English and Thai. The texts, which
// need the script host, are tested in tests/script.
class LanguageWidgetsTest : public test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        StartHost();
        lang = Facade().AddManager<LangManager>();
        Facade().AddManager<AssetManager>();
        std::filesystem::create_directories(AppConst::CachePath());
        BundleWriter index;
        index.AddManifest("AssetBundleManifest", BundleManifest());
        Write("index.ab", index);
        BundleWriter config;
        config.AddText("AssetConfig", "Sprites|3\nTextures|3");
        Write("assetconfig.ab", config);

        BundleWriter sprites;
        sprites.AddTexture("Sprites/shop/sheet.png", PictureMaker::Png(PictureMaker::Pattern(64, 32)), 64, 32);
        sprites.AddSprite("Sprites/shop/title_en", "Sprites/shop/sheet.png", {0, 0, 40, 20}, {0.5f, 0.5f});
        sprites.AddSprite("Sprites/shop/title_th", "Sprites/shop/sheet.png", {0, 20, 30, 12}, {0.5f, 0.5f});
        sprites.AddSprite("Sprites/shop/banner_en", "Sprites/shop/sheet.png", {40, 0, 24, 16}, {0.5f, 0.5f});
        Write("sprites_shop.ab", sprites);
        BundleWriter textures;
        textures.AddTexture("Textures/bg/sky_en.png", PictureMaker::Png(PictureMaker::Pattern(16, 8)), 16, 8);
        textures.AddTexture("Textures/bg/sky_th.png", PictureMaker::Png(PictureMaker::Pattern(12, 6)), 12, 6);
        Write("textures_bg.ab", textures);

        Facade().GetManager<AssetManager>()->Initialize();
        lang->Change(LangManager::TH);
    }
    static void Write(const std::string& name, const BundleWriter& bundle) {
        std::ofstream(AppConst::CachePath() + name, std::ios::binary) << bundle.Bytes();
    }

    template <class Element, class Widget>
    std::pair<Element*, Widget*> Make() {
        platform::SceneObject& object = platform::CreateUIObject(*engine, "Widget");
        return {object.AddComponent<Element>(), object.AddComponent<Widget>()};
    }
    static Vec2 Size(const platform::Component& c) {
        return static_cast<platform::UIRect&>(c.GetTransform()).sizeDelta;
    }

    LangManager* lang = nullptr;
};

TEST_F(LanguageWidgetsTest, AnImageTakesTheSpriteOfItsLanguageOrElseTheEnglishOne) {
    struct Case {
        const char* language;
        const char* module;
        const char* sprite;
        const char* expected;  // the sprite's name; null: none
        Vec2 size;
    };
    const Case cases[] = {
        {"th", "shop", "title", "title_th", {30, 12}}, {"th", "shop", "banner", "banner_en", {24, 16}},
        {"kr", "shop", "title", "title_en", {40, 20}}, {"th", "shop", "missing", nullptr, {100, 100}},
        {"th", "gone", "title", nullptr, {100, 100}},  // no bundle
    };
    for (const Case& c : cases) {
        lang->Change(c.language);
        auto [image, widget] = Make<platform::Image, UILanguageImage>();
        widget->module = c.module;
        widget->sprite = c.sprite;
        RunFrames(1);
        SCOPED_TRACE(std::string(c.module) + "/" + c.sprite + " in " + c.language);
        if (c.expected) {
            ASSERT_TRUE(image->sprite);
            EXPECT_EQ(image->sprite->name, c.expected);
        } else {
            EXPECT_FALSE(image->sprite);
        }
        EXPECT_EQ(Size(*image), c.size);
    }
}

TEST_F(LanguageWidgetsTest, AnImageWithoutModuleOrSpriteKeepsItsSprite) {
    auto [image, widget] = Make<platform::Image, UILanguageImage>();
    auto [other, unnamed] = Make<platform::Image, UILanguageImage>();
    const auto sheet = std::make_shared<platform::Sprite>();
    image->sprite = other->sprite = sheet;
    widget->sprite = "title";
    unnamed->module = "shop";
    RunFrames(1);
    EXPECT_EQ(image->sprite, sheet);
    EXPECT_EQ(other->sprite, sheet);
    EXPECT_EQ(Size(*image), (Vec2{100, 100}));
}

TEST_F(LanguageWidgetsTest, ARawImageTakesTheTextureOfItsLanguageOrElseTheEnglishOne) {
    auto [thai, thaiWidget] = Make<platform::RawImage, UILanguageTexture>();
    thaiWidget->folder = "bg";
    thaiWidget->name = "sky";
    RunFrames(1);
    ASSERT_TRUE(thai->texture);
    EXPECT_EQ(Size(*thai), (Vec2{12, 6}));

    lang->Change("jp");
    auto [english, englishWidget] = Make<platform::RawImage, UILanguageTexture>();
    englishWidget->folder = "bg";
    englishWidget->name = "sky";
    auto [none, noneWidget] = Make<platform::RawImage, UILanguageTexture>();
    noneWidget->folder = "bg";
    noneWidget->name = "sea";
    RunFrames(1);
    ASSERT_TRUE(english->texture);
    EXPECT_EQ(Size(*english), (Vec2{16, 8}));
    EXPECT_FALSE(none->texture);
    EXPECT_EQ(Size(*thai), (Vec2{12, 6})) << "a started widget does not follow the language";
}

}  // namespace
}  // namespace host
