/*
 * Checks the animators that step through frames, on a texture sheet, a UI image or a world sprite,
 * and the one that times and scales a particle effect. The tests set an animator up, run engine
 * frames of chosen length and then look at what the element shows. Most frames last 0.125 s, which
 * is one step at the 8 frames per second used here and an exact binary fraction, so adding them up
 * brings no rounding error. Finishing, stopping, replaying and losing the element are covered as
 * well as plain playback.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UIRect.h"
#include "platform/world/ParticleEmitter.h"
#include "platform/world/SpriteRenderer.h"
#include "support/EngineFixture.h"
#include "widgets/UIImageAnimation.h"
#include "widgets/UIParticleAnimation.h"
#include "widgets/UISpriteAnimation.h"
#include "widgets/UISpriteRenderAnimation.h"

namespace host {
namespace {

using platform::Ref;
using platform::SceneObject;
using platform::SpriteList;

class FrameAnimationTest : public platform::EngineTest {
protected:
    // The pixels are all zero, four bytes each; the tests look at the size of the sheet and at
    // which texture is shown, not at its content.
    static std::shared_ptr<const platform::Texture> Sheet(int width, int height) {
        return std::make_shared<platform::Texture>("sheet", width, height,
                                                   std::vector<std::uint8_t>(std::size_t(width * height * 4)));
    }
    // Frames told apart by their sizes: frame i is (10 + i) x 20 pixels.
    static SpriteList SpriteFrames(int count) {
        SpriteList sprites;
        for (int i = 0; i < count; ++i) {
            auto sprite = std::make_shared<platform::Sprite>();
            sprite->rect = {0, 0, 10.0f + static_cast<float>(i), 20};
            sprites.push_back(sprite);
        }
        return sprites;
    }
    // Finds a sprite by pointer identity, not by content, and gives -1 for one that is not in the
    // list, null included.
    static int Shown(const SpriteList& frames, const std::shared_ptr<const platform::Sprite>& sprite) {
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i] == sprite) return static_cast<int>(i);
        return -1;
    }

    // A 4-column sheet at 8 frames per second on a raw image, started.
    UIImageAnimation& SheetAnimation(int times) {
        SceneObject& object = platform::CreateUIObject(engine, "Sheet");
        image = object.AddComponent<platform::RawImage>();
        auto& anim = *object.AddComponent<UIImageAnimation>();
        anim.SetHCount(4);
        anim.SetTimes(times);
        anim.SetTexture(Sheet(64, 16));
        engine.RunFrame(0);  // starts it
        return anim;
    }
    // The offset is column / 4 and the width 1 / 4, so their quotient is the column: 0.75 / 0.25 =
    // 3. Adding 0.5 before the cast rounds to the nearest column, where a quotient just below a
    // whole number would otherwise lose one.
    int Column() const { return static_cast<int>(image->uvRect.x / image->uvRect.width + 0.5f); }

    // Both sprite animators end a run that does not loop the same way.
    template <class Animation, class Element>
    void CheckFinish() {
        // Two frames at 0.125 s each: the first step shows frame 1, the second passes the end,
        // calls back and destroys the object.
        SceneObject& object = platform::CreateUIObject(engine, "Burst");
        auto& element = *object.AddComponent<Element>();
        auto& anim = *object.AddComponent<Animation>();
        const SpriteList frames = SpriteFrames(2);
        anim.SetSprites(frames);
        anim.m_IsLoop = false;
        anim.m_IsDestroyOnFinish = true;
        std::vector<SceneObject*> completed;
        // The handler is given an object that is not even queued for destruction yet, so it can
        // still use it.
        anim.onComplete = [&](SceneObject* o) {
            EXPECT_FALSE(o->IsDestroyQueued());
            completed.push_back(o);
        };
        const Ref<SceneObject> ref(&object);
        engine.RunFrame(0);
        engine.RunFrame(0.125);
        EXPECT_TRUE(completed.empty());
        engine.RunFrame(0.125);
        // The object is gone by now; its address is compared but not followed.
        EXPECT_EQ(completed, std::vector<SceneObject*>{&object});
        EXPECT_FALSE(ref);  // destroyed at the end of that frame
        static_cast<void>(element);
    }

    // The element of the latest SheetAnimation call. Column reads through it, so that call has to
    // come first.
    platform::RawImage* image = nullptr;
};

TEST_F(FrameAnimationTest, SheetPlaysItsRunsThenStopsOnTheLastColumn) {
    struct Case {
        int times;
        std::vector<int> columns;  // stepped to, 0.125 s apart, before the end
    };
    // The first column already shows before any step, so two runs of four columns take 2 x 4 - 1 =
    // 7 steps, and one run takes 3. A count of 0 plays once, just like 1.
    const Case cases[] = {{2, {1, 2, 3, 0, 1, 2, 3}}, {1, {1, 2, 3}}, {0, {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        auto& anim = SheetAnimation(c.times);
        int completed = 0;
        anim.onComplete = [&] { ++completed; };
        EXPECT_EQ(Column(), 0);  // the rebuild shows the first column
        std::vector<int> columns;
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            engine.RunFrame(0.125);
            columns.push_back(Column());
        }
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(completed, 0);
        engine.RunFrame(0.125);  // the step past the last column ends the run
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(Column(), 3);
        EXPECT_FALSE(anim.IsPlay());
        // The index rests one past the last column while the element keeps showing column 3.
        EXPECT_EQ(anim.Index(), 4);
        // Time for two more runs: neither the picture nor the number of callbacks may change after
        // the end.
        Frames(8, 0.125);
        EXPECT_EQ(Column(), 3);
        EXPECT_EQ(completed, 1);
        // The next case builds a sheet of its own and points image at it.
        engine.Destroy(anim.Owner());
    }
}

TEST_F(FrameAnimationTest, EndlessSheetWrapsToColumnZero) {
    auto& anim = SheetAnimation(-1);
    // Four steps go 1, 2, 3 and back to 0; the forty after them are ten more rounds, and the count
    // of -1 is not used up by them.
    Frames(4, 0.125);
    EXPECT_EQ(Column(), 0);
    Frames(40, 0.125);
    EXPECT_TRUE(anim.IsPlay());
    EXPECT_EQ(anim.Times(), -1);
}

TEST_F(FrameAnimationTest, OneFramePerTickAndTheRemainderCarriesOver) {
    SheetAnimation(-1);
    engine.SetMaximumDeltaTime(1);  // a frame counts in full
    // Half a second is worth four steps, but one tick takes a single step and keeps 0.5 - 0.125 =
    // 0.375 s for later.
    engine.RunFrame(0.5);
    EXPECT_EQ(Column(), 1);
    // Frames of no length still step, paid for by the time kept: 0.375 / 0.125 = 3 steps.
    for (int expected : {2, 3, 0}) {
        engine.RunFrame(0);
        EXPECT_EQ(Column(), expected);
    }
    engine.RunFrame(0);  // 0.375 s used up
    EXPECT_EQ(Column(), 0);
    // Game time stands still while the time scale is 0.
    engine.SetTimeScale(0);
    Frames(10, 0.125);
    EXPECT_EQ(Column(), 0);
}

TEST_F(FrameAnimationTest, SheetSizesTheElementToOneCellAndPicksTheRowFromTheBottom) {
    SceneObject& object = platform::CreateUIObject(engine, "Sheet");
    auto& raw = *object.AddComponent<platform::RawImage>();
    auto& anim = *object.AddComponent<UIImageAnimation>();
    anim.SetHCount(3);
    anim.SetVCount(2);
    anim.SetTexture(Sheet(100, 64));
    // A copy, so the later changes to the counts do not alter it. One cell is 100 / 3 wide, cut to
    // 33 whole units, and 64 / 2 = 32 high.
    const platform::Vec2 size = dynamic_cast<platform::UIRect&>(object.GetTransform()).sizeDelta;
    EXPECT_EQ(size.x, 33);
    EXPECT_EQ(size.y, 32);
    EXPECT_EQ(raw.texture, anim.Texture());
    // Row 1 of two begins halfway up the texture. The new row takes effect at once, without a
    // frame being run.
    anim.SetDir(1);
    EXPECT_FLOAT_EQ(raw.uvRect.y, 0.5f);
    // The texture part stays an exact third although the element's width was cut to 33.
    EXPECT_FLOAT_EQ(raw.uvRect.width, 1.0f / 3);
    EXPECT_FLOAT_EQ(raw.uvRect.height, 0.5f);
    // A count below one would divide the sheet by nothing.
    anim.SetHCount(0);
    anim.SetVCount(-1);
    EXPECT_EQ(anim.HCount(), 1);
    EXPECT_EQ(anim.VCount(), 1);
    // With a single column the cell is the whole sheet again, 100 wide.
    EXPECT_EQ(platform::Vec2(dynamic_cast<platform::UIRect&>(object.GetTransform()).sizeDelta).x, 100);
}

TEST_F(FrameAnimationTest, TemplatesConfigureTheAnimators) {
    const auto& made = platform::ObjectTemplate::Parse(R"({"name": "Sheet", "components": [
        {"type": "UIRect"}, {"type": "RawImage"},
        {"type": "UIImageAnimation", "hCount": 4, "vCount": 2, "dir": 1, "times": 3, "fps": 12}]})",
                                                       "sheet.prefab")
                           .Instantiate(engine);
    auto& anim = *made.GetComponent<UIImageAnimation>();
    EXPECT_EQ(anim.HCount(), 4);
    EXPECT_EQ(anim.Times(), 3);
    EXPECT_EQ(anim.Fps(), 12);
    // Row 1 of 2 starts at 1 / 2. The template names no texture and no frame has run, yet the part
    // to show is already set.
    EXPECT_FLOAT_EQ(made.GetComponent<platform::RawImage>()->uvRect.y, 0.5f);
}

TEST_F(FrameAnimationTest, SheetWithoutTextureOrElementDoesNothing) {
    SceneObject& object = platform::CreateUIObject(engine, "Sheet");
    auto& anim = *object.AddComponent<UIImageAnimation>();
    anim.SetTexture(Sheet(64, 16));  // no raw image to show it on
    Frames(5, 0.125);
    EXPECT_EQ(anim.Index(), 0);
    auto& raw = *object.AddComponent<platform::RawImage>();
    // Now the element is there and the texture is missing; either gap alone keeps the index at 0.
    anim.SetTexture(nullptr);
    Frames(5, 0.125);
    EXPECT_EQ(anim.Index(), 0);
    EXPECT_EQ(raw.texture, nullptr);
}

TEST_F(FrameAnimationTest, UISpriteAnimationSnapsEachFrameAndPlayRestartsTheCount) {
    SceneObject& object = platform::CreateUIObject(engine, "Icon");
    auto& image = *object.AddComponent<platform::Image>();
    auto& anim = *object.AddComponent<UISpriteAnimation>();
    const SpriteList frames = SpriteFrames(3);
    anim.SetSprites(frames);
    EXPECT_EQ(Shown(frames, image.sprite), 0);
    EXPECT_FLOAT_EQ(anim.Length(), 3 * 0.125f);
    const auto& rect = dynamic_cast<platform::UIRect&>(object.GetTransform());
    engine.RunFrame(0.125);
    EXPECT_EQ(Shown(frames, image.sprite), 1);
    // Snapping gives the element the size of the frame shown: frame 1 is 10 + 1 wide.
    EXPECT_EQ(platform::Vec2(rect.sizeDelta).x, 11);
    anim.Stop();
    Frames(4, 0.125);
    EXPECT_EQ(Shown(frames, image.sprite), 1);
    anim.Play();
    engine.RunFrame(0.125);
    EXPECT_EQ(anim.Index(), 1);  // counted from 0 again: frame 1 follows Play
    engine.RunFrame(0.125);
    EXPECT_EQ(anim.Index(), 2);
    anim.m_IsSnap = false;
    engine.RunFrame(0.125);  // wraps to frame 0, keeping the size
    EXPECT_EQ(Shown(frames, image.sprite), 0);
    // Frame 0 is 10 wide; 12 is left over from frame 2, the last one shown with snapping on.
    EXPECT_EQ(platform::Vec2(rect.sizeDelta).x, 12);
}

TEST_F(FrameAnimationTest, UISpriteRenderAnimationResumesWhereItStopped) {
    SceneObject& object = engine.CreateObject("Hero");
    auto& renderer = *object.AddComponent<platform::SpriteRenderer>();
    auto& anim = *object.AddComponent<UISpriteRenderAnimation>();
    const SpriteList frames = SpriteFrames(4);
    anim.SetSprites(frames);
    EXPECT_EQ(anim.Renderer(), &renderer);
    Frames(2, 0.125);
    EXPECT_EQ(Shown(frames, renderer.sprite), 2);
    // The time spent stopped is not made up for, and unlike UISpriteAnimation this one goes on
    // from frame 2 after Play. Starting over would show frame 1 here instead of 3.
    anim.Stop();
    Frames(3, 0.125);
    anim.Play();
    engine.RunFrame(0.125);
    EXPECT_EQ(Shown(frames, renderer.sprite), 3);
    renderer.color = {0.2f, 0.4f, 0.6f, 1};
    // Replaces the alpha and leaves the red, green and blue set just before.
    anim.SetAlpha(0.5f);
    EXPECT_EQ(renderer.color, (platform::Color{0.2f, 0.4f, 0.6f, 0.5f}));
}

TEST_F(FrameAnimationTest, NonLoopingRunCallsBackWithTheObjectBeforeDestroyingIt) {
    CheckFinish<UISpriteAnimation, platform::Image>();
    CheckFinish<UISpriteRenderAnimation, platform::SpriteRenderer>();
}

TEST_F(FrameAnimationTest, NonLoopingRunKeepsItsLastFrameUntilPlayed) {
    SceneObject& object = platform::CreateUIObject(engine, "Once");
    auto& image = *object.AddComponent<platform::Image>();
    auto& anim = *object.AddComponent<UISpriteAnimation>();
    const SpriteList frames = SpriteFrames(3);
    anim.SetSprites(frames);
    anim.m_IsLoop = false;
    int completed = 0;
    anim.onComplete = [&](SceneObject*) { ++completed; };
    // Two steps reach frame 2 and the third ends the run. The other seven check that the callback
    // is not repeated.
    Frames(10, 0.125);
    EXPECT_EQ(Shown(frames, image.sprite), 2);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(anim.IsPlay());
    // Starts a whole new run, which needs the same three steps to call back a second time.
    anim.SetIsPlay(true);
    Frames(3, 0.125);
    EXPECT_EQ(completed, 2);
}

TEST_F(FrameAnimationTest, EmptySpriteListLeavesTheElementAlone) {
    SceneObject& ui = platform::CreateUIObject(engine, "Icon");
    auto& image = *ui.AddComponent<platform::Image>();
    auto& uiAnim = *ui.AddComponent<UISpriteAnimation>();
    SceneObject& world = engine.CreateObject("Hero");
    auto& renderer = *world.AddComponent<platform::SpriteRenderer>();
    auto& worldAnim = *world.AddComponent<UISpriteRenderAnimation>();
    const SpriteList frames = SpriteFrames(2);
    uiAnim.SetSprites(frames);
    worldAnim.SetSprites(frames);
    // Brings both to frame 1, so that a fall back to frame 0 would be noticed below.
    engine.RunFrame(0.125);
    // With nothing to step through, both the sprite shown and the index stay as they were.
    uiAnim.ReplaceSprites({});
    worldAnim.ReplaceSprites({});
    Frames(5, 0.125);
    EXPECT_EQ(image.sprite, frames[1]);
    EXPECT_EQ(renderer.sprite, frames[1]);
    EXPECT_EQ(uiAnim.Index(), 1);
    EXPECT_EQ(worldAnim.Index(), 1);
    EXPECT_FLOAT_EQ(uiAnim.Length(), 0);
}

TEST_F(FrameAnimationTest, DestroyedElementsAreSkipped) {
    SceneObject& object = platform::CreateUIObject(engine, "Icon");
    auto& image = *object.AddComponent<platform::Image>();
    auto& anim = *object.AddComponent<UISpriteAnimation>();
    anim.SetSprites(SpriteFrames(3));
    engine.RunFrame(0.125);
    engine.Destroy(image);
    engine.RunFrame(0);  // gone at the end of it
    Frames(5, 0.125);
    // The five frames add no step once the image is gone.
    EXPECT_EQ(anim.Index(), 1);
    anim.ChangeFrame(2);  // nothing to show it on

    SceneObject& effect = engine.CreateObject("Effect");
    SceneObject& spark = engine.CreateObject("Spark", &effect);
    spark.AddComponent<platform::ParticleEmitter>();
    auto& particles = *effect.AddComponent<UIParticleAnimation>();
    // Starts the effect, which is when it collects the emitters; the spark has to be alive for
    // that and is destroyed afterwards.
    engine.RunFrame(0);
    engine.Destroy(spark);
    engine.RunFrame(0);
    // The effect has no emitter of its own, so after the spark is gone nothing is left to scale
    // and its own transform stays at 1.
    particles.SetScale(2);
    EXPECT_EQ(effect.GetTransform().LocalScale(), (platform::Vec3{1, 1, 1}));
}

TEST_F(FrameAnimationTest, ParticleEffectHidesAfterItsDurationOnEachActivation) {
    SceneObject& effect = engine.CreateObject("Effect");
    auto& anim = *effect.AddComponent<UIParticleAnimation>();
    anim.duration = 0.5f;
    std::vector<SceneObject*> completed;
    anim.onComplete = [&](SceneObject* o) { completed.push_back(o); };
    // 3 x 0.125 = 0.375 s is short of the 0.5 s duration; the fourth frame reaches it.
    Frames(3, 0.125);
    EXPECT_TRUE(effect.ActiveSelf());
    EXPECT_TRUE(completed.empty());
    engine.RunFrame(0.125);  // half a second is over
    EXPECT_FALSE(effect.ActiveSelf());
    EXPECT_EQ(completed, std::vector<SceneObject*>{&effect});
    // Also shows the object again, which the end of the last run had hidden.
    anim.Play();  // a fresh lifetime
    Frames(3, 0.125);
    EXPECT_TRUE(effect.ActiveSelf());
    engine.RunFrame(0.125);
    EXPECT_FALSE(effect.ActiveSelf());
    EXPECT_EQ(completed.size(), 2u);

    anim.isLoop = true;
    anim.Play();
    // Five seconds, ten times the duration: a looping effect is not hidden and does not call back,
    // and its component has switched itself off.
    Frames(40, 0.125);
    EXPECT_TRUE(effect.ActiveSelf());
    EXPECT_FALSE(anim.Enabled());
    EXPECT_EQ(completed.size(), 2u);
}

TEST_F(FrameAnimationTest, ParticleScaleMultipliesTheEmittersOnceCollected) {
    SceneObject& effect = engine.CreateObject("Effect");
    SceneObject& spark = engine.CreateObject("Spark", &effect);
    SceneObject& smoke = engine.CreateObject("Smoke", &spark);
    effect.AddComponent<platform::ParticleEmitter>();
    spark.AddComponent<platform::ParticleEmitter>();
    smoke.AddComponent<platform::ParticleEmitter>();
    smoke.SetActive(false);  // collected all the same
    // Begins at 2 to show that a factor multiplies the scale found and does not replace it.
    spark.GetTransform().SetLocalScale({2, 2, 2});
    auto& anim = *effect.AddComponent<UIParticleAnimation>();
    anim.isLoop = true;
    anim.SetScale(5);  // before start: nothing
    EXPECT_EQ(effect.GetTransform().LocalScale(), (platform::Vec3{1, 1, 1}));
    engine.RunFrame(0);
    anim.SetScale(1);  // equals the stored factor
    EXPECT_EQ(effect.GetTransform().LocalScale(), (platform::Vec3{1, 1, 1}));
    // Each new factor applies on top of the ones before: 1 x 2 x 3 = 6 for the effect and the
    // smoke, 2 x 2 x 3 = 12 for the spark.
    anim.SetScale(2);
    anim.SetScale(3);
    EXPECT_EQ(effect.GetTransform().LocalScale(), (platform::Vec3{6, 6, 6}));
    EXPECT_EQ(spark.GetTransform().LocalScale(), (platform::Vec3{12, 12, 12}));
    EXPECT_EQ(smoke.GetTransform().LocalScale(), (platform::Vec3{6, 6, 6}));
    // The same factor again is ignored; multiplying once more would give 18.
    anim.SetScale(3);
    EXPECT_EQ(smoke.GetTransform().LocalScale(), (platform::Vec3{6, 6, 6}));
}

}  // namespace
}  // namespace host
