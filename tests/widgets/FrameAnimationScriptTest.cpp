#include <gtest/gtest.h>

#include <memory>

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

using FrameAnimationScriptTest = test::ScriptFixture;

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
    const platform::Ref<platform::SceneObject> ref(&object);
    engine.RunFrame(0.25);  // frame 1
    EXPECT_TRUE(Eval<bool>("finished == nil"));
    engine.RunFrame(0.25);  // past the last frame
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
    Run(R"(
        sheet.hCount = 2
        sheet.times = 1
        sheet.onComplete = function() error("boom") end
    )");
    EXPECT_NO_THROW(Frames(4, 0.125));
    EXPECT_FALSE(anim.IsPlay());
    EXPECT_NE(ErrorOf("sheet.hCount = 0").find("hCount must be at least 1"), std::string::npos);
    EXPECT_EQ(Eval<int>("sheet.hCount"), 2);
}

}  // namespace
}  // namespace host
