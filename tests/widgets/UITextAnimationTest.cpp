/*
 * Checks how a label's tail is revealed over time. Run puts a UITextAnimation beside a Text,
 * advances the engine one frame at a time and records what the label shows after each frame. The
 * tests compare that record with expected strings for several values of count and for frames
 * longer than the animation's time, and check that an object without a Text gets through its
 * frames without gaining one.
 */
#include "widgets/UITextAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"

namespace host {
namespace {

class UITextAnimationTest : public platform::EngineTest {
protected:
    // The texts shown after each of `steps` frames of `dt` seconds.
    std::vector<std::string> Run(const std::string& text, int count, float time, int steps, double dt) {
        platform::SceneObject& object = platform::CreateUIObject(engine, "Label");
        auto& label = *object.AddComponent<platform::Text>();
        label.text = text;
        auto& anim = *object.AddComponent<UITextAnimation>();
        anim.count = count;
        anim.time = time;
        std::vector<std::string> shown;
        for (int i = 0; i < steps; ++i) {
            engine.RunFrame(dt);
            shown.push_back(label.text);
        }
        // Removed before the next case starts, so that labels of earlier cases take no part in
        // later frames.
        engine.Destroy(object);
        return shown;
    }
};

TEST_F(UITextAnimationTest, RevealsTheTailOneCharacterPerStepThenStartsOver) {
    struct Case {
        std::string text;
        int count;
        std::vector<std::string> shown;  // every half second
    };
    const Case cases[] = {
        {"Loading...", 3, {"Loading.", "Loading..", "Loading...", "Loading", "Loading."}},
        {"ab", 0, {"a", "ab", "", "a"}},   // 0: the whole text
        {"ab", 5, {"a", "ab", "", "a"}},   // beyond the text: all of it
        {"ab", -1, {"a", "ab", "", "a"}},  // below 0: the same
        {"Wait\u2026\u2026", 2, {"Wait\u2026", "Wait\u2026\u2026", "Wait", "Wait\u2026"}},  // characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.count));
        // With frames of 0.25 s and a time of 0.5 s, a step falls on every second frame. The run
        // therefore needs twice as many frames as there are expected texts, and the odd indices 1,
        // 3, 5 hold the text right after each step.
        std::vector<std::string> shown = Run(c.text, c.count, 0.5f, static_cast<int>(c.shown.size()) * 2, 0.25);
        std::vector<std::string> halves;
        for (std::size_t i = 1; i < shown.size(); i += 2) halves.push_back(shown[i]);
        EXPECT_EQ(halves, c.shown);
        EXPECT_EQ(shown[0], c.text);  // whole until the first step
    }
}

TEST_F(UITextAnimationTest, StepsAtMostOncePerTick) {
    engine.SetMaximumDeltaTime(5);  // each tick counts its full two seconds
    // Two seconds would cover four steps of 0.5 s, yet each frame reveals a single character.
    EXPECT_EQ(Run("Go...", 3, 0.5f, 3, 2.0), (std::vector<std::string>{"Go.", "Go..", "Go..."}));
}

TEST_F(UITextAnimationTest, WithoutATextDoesNothing) {
    platform::SceneObject& object = platform::CreateUIObject(engine, "Empty");
    object.AddComponent<UITextAnimation>();
    Frames(10, 0.5);
    EXPECT_EQ(object.GetComponent<platform::Text>(), nullptr);
}

}  // namespace
}  // namespace host
