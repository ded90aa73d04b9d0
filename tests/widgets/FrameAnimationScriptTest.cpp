/*
 * Sets the frame animators up from Lua and checks what they do. Each test builds the object in
 * C++, publishes its animator as a script global and configures it with script text. Frames are
 * then stepped by hand, and the outcome is read back through the script, the C++ object or both.
 */
#include <gtest/gtest.h>

#include <memory>

#include "assets/LoadedAsset.h"
#include "platform/bundle/BundleAsset.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"
#include "widgets/UIImageAnimation.h"
#include "widgets/UISpriteAnimation.h"

namespace host {
namespace {

class FrameAnimationScriptTest : public test::ScriptFixture {
protected:
    // A loaded asset as scripts hold it, under a global name.
    void SetAsset(const char* name, const platform::BundleAsset& record, Asset::Object object) {
        platform::lua::PushOwned(state.L(), std::make_shared<LoadedAsset>(Asset(nullptr, record, std::move(object))));
        lua_setglobal(state.L(), name);
    }
};

TEST_F(FrameAnimationScriptTest, ScriptsHandOverTheSpritesTheyLoaded) {
    const platform::BundleAsset spriteRecord{platform::AssetKind::Sprite, "icons/coin", {}, {}};
    const platform::BundleAsset textRecord{platform::AssetKind::Text, "hello.txt", "hello", {}};
    auto coin = std::make_shared<platform::Sprite>();
    auto gem = std::make_shared<platform::Sprite>();
    SetAsset("coin", spriteRecord, coin);
    SetAsset("gem", spriteRecord, gem);
    SetAsset("hello", textRecord, {});
    platform::SceneObject& object = platform::CreateUIObject(engine, "Icon");
    auto& image = *object.AddComponent<platform::Image>();
    auto& anim = *object.AddComponent<UISpriteAnimation>();
    SetGlobal("anim", &anim);
    // Two sprites at 4 frames per second give the length 2 / 4 = 0.5 s checked below. No frame is
    // run, so the first sprite has to show as soon as it is set.
    Run("anim.fps = 4; anim:SetSprites({coin, gem})");
    EXPECT_EQ(image.sprite, coin);
    EXPECT_EQ(anim.Sprites(), (platform::SpriteList{coin, gem}));
    EXPECT_FLOAT_EQ(anim.Length(), 0.5f);
    // The first two lists begin with a valid sprite, so storing entries up to the bad one would
    // leave one sprite instead of two.
    for (const char* bad : {"anim:SetSprites({coin, hello})", "anim:SetSprites({coin, 3})", "anim:SetSprites(coin)"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(ErrorOf(bad).find("bad argument #1"), std::string::npos);
        EXPECT_EQ(anim.Sprites().size(), 2u);  // the list before stays
    }
}

TEST_F(FrameAnimationScriptTest, ScriptsSetTheRateAndHearTheEnd) {
    platform::SceneObject& object = platform::CreateUIObject(engine, "Burst");
    object.AddComponent<platform::Image>();
    auto& anim = *object.AddComponent<UISpriteAnimation>();
    anim.SetSprites({std::make_shared<platform::Sprite>(), std::make_shared<platform::Sprite>()});
    SetGlobal("anim", &anim);
    Run(R"(
        anim.fps = 4
        anim.isLoop = false
        anim.isDestroyOnFinish = true
        anim.onComplete = function(go) finished = go.name end
    )");
    EXPECT_FLOAT_EQ(Eval<float>("anim.Length"), 0.5f);
    // Turns false once the object is destroyed, which a plain pointer could not tell.
    const platform::Ref<platform::SceneObject> ref(&object);
    engine.RunFrame(0.25);  // frame 1
    EXPECT_TRUE(Eval<bool>("finished == nil"));
    engine.RunFrame(0.25);  // past the last frame
    // The script kept the name as a string of its own, so it outlives the object.
    EXPECT_EQ(Eval<std::string>("finished"), "Burst");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Eval<bool>("IsNull(anim)"));
}

TEST_F(FrameAnimationScriptTest, AScriptErrorInTheCallbackLeavesTheFrameLoopRunning) {
    platform::SceneObject& object = platform::CreateUIObject(engine, "Sheet");
    object.AddComponent<platform::RawImage>();
    auto& anim = *object.AddComponent<UIImageAnimation>();
    anim.SetTexture(std::make_shared<platform::Texture>("sheet", 4, 4, std::vector<std::uint8_t>(64)));
    SetGlobal("sheet", &anim);
    // Two columns played once take two steps of 0.125 s, so the callback raises its error within
    // the four frames below, and the frames left over show that the loop goes on.
    Run(R"(
        sheet.hCount = 2
        sheet.times = 1
        sheet.onComplete = function() error("boom") end
    )");
    EXPECT_NO_THROW(Frames(4, 0.125));
    EXPECT_FALSE(anim.IsPlay());
    // Zero is accepted without an error and stored as 1.
    EXPECT_EQ(ErrorOf("sheet.hCount = 0"), "no error");
    EXPECT_EQ(Eval<int>("sheet.hCount"), 1);
}

}  // namespace
}  // namespace host
