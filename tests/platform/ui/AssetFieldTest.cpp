// Asset fields of templates, on the UI's images.
#include "platform/templates/AssetField.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "platform/templates/AssetResolver.h"
#include "platform/ui/Image.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/RawImage.h"

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Hands out the assets it was given and notes what was asked for.
class FakeResolver : public AssetResolver {
public:
    std::shared_ptr<const Sprite> ResolveSprite(const std::string& path, const std::string& sprite) override {
        asked.push_back("sprite " + path + (sprite.empty() ? "" : "#" + sprite));
        auto found = sprites.find(path + "#" + sprite);
        return found == sprites.end() ? nullptr : found->second;
    }
    std::shared_ptr<const Texture> ResolveTexture(const std::string& path) override {
        asked.push_back("texture " + path);
        return path == "ui/bg.png" ? texture : nullptr;
    }

    std::map<std::string, std::shared_ptr<const Sprite>> sprites;
    std::shared_ptr<const Texture> texture = std::make_shared<Texture>("bg", 1, 1, std::vector<std::uint8_t>(4));
    std::vector<std::string> asked;
};

using AssetFieldTest = EngineTest;

TEST_F(AssetFieldTest, ReferencesAreResolvedWhileParsingAndSetOnEveryInstance) {
    FakeResolver resolver;
    resolver.sprites["ui/coin.png#"] = std::make_shared<Sprite>(Sprite{"coin", {}, {}, nullptr});
    resolver.sprites["ui/sheet.png#gem"] = std::make_shared<Sprite>(Sprite{"gem", {}, {}, nullptr});
    const auto panel = ObjectTemplate::Parse(R"({"name": "Panel", "components": [
        {"type": "RawImage", "texture": {"asset": "ui/bg.png"}}],
      "children": [
        {"name": "Coin", "components": [{"type": "Image", "sprite": {"asset": "ui/coin.png"}, "fillAmount": 0.5}]},
        {"name": "Gem", "components": [{"type": "Image", "sprite": {"asset": "ui/sheet.png", "sprite": "gem"}}]},
        {"name": "Gone", "components": [{"type": "Image", "sprite": {"asset": "ui/gone.png"}}]}]})",
                                             "panel.prefab", &resolver);
    EXPECT_THAT(resolver.asked,
                ElementsAre("texture ui/bg.png", "sprite ui/coin.png", "sprite ui/sheet.png#gem", "sprite ui/gone.png"));

    for (int i = 0; i < 2; ++i) {
        SceneObject* object = &panel.Instantiate(engine);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetComponent<RawImage>()->texture, resolver.texture);
        const Image& coin = *object->Find("Coin")->GetComponent<Image>();
        EXPECT_EQ(coin.sprite, resolver.sprites["ui/coin.png#"]);
        EXPECT_EQ(coin.FillAmount(), 0.5f);
        EXPECT_EQ(object->Find("Gem")->GetComponent<Image>()->sprite, resolver.sprites["ui/sheet.png#gem"]);
        EXPECT_EQ(object->Find("Gone")->GetComponent<Image>()->sprite, nullptr) << "a missing asset leaves it empty";
    }
    EXPECT_EQ(resolver.asked.size(), 4u) << "instances share what the parse resolved";
}

TEST_F(AssetFieldTest, BadReferencesAreRefusedNamingTheField) {
    FakeResolver resolver;
    struct Case {
        const char* component;
        const char* error;
    };
    const Case cases[] = {
        {R"({"type": "Image", "color": {"asset": "ui/a.png"}})", "component 'Image' has no asset field 'color'"},
        {R"({"type": "Image", "sprite": {"path": "ui/a.png"}})", "field 'sprite' of 'Image' expects a reference"},
        {R"({"type": "Image", "sprite": {"asset": 3}})", "field 'sprite' of 'Image' expects a reference"},
        {R"({"type": "Image", "sprite": {"asset": "a", "sprite": "b", "x": 1}})", "expects a reference"},
        {R"({"type": "RawImage", "texture": {"asset": "a", "sprite": "b"}})", "field 'texture' of 'RawImage' expects"},
        {R"({"type": "Image", "sprite": "ui/a.png"})", "component 'Image' has no field 'sprite'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string json = std::string(R"({"name": "A", "components": [)") + c.component + "]}";
        try {
            ObjectTemplate::Parse(json, "a.prefab", &resolver);
            ADD_FAILURE() << "accepted";
        } catch (const TemplateError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.error));
        }
    }
    EXPECT_TRUE(resolver.asked.empty());

    // Built-in templates have no bundles to take assets from.
    EXPECT_THROW(ObjectTemplate::Parse(R"({"name": "A", "components": [
        {"type": "Image", "sprite": {"asset": "ui/a.png"}}]})", "a.json"), TemplateError);
}

}  // namespace
}  // namespace host::platform
