/*
 * Draws short labels through the desktop back end and judges the text effects by the pixels that
 * come out. Each test makes a label under the root, adds an effect component, draws, and then
 * reads the ink box or single pixels, so Draw has to come before either reading. The spacing test
 * compares two drawings of one label, while the gradient test samples a single drawing at three
 * heights.
 */
#include <gtest/gtest.h>

#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "support/DrawFixture.h"
#include "widgets/UIGradientText.h"
#include "widgets/UISpacingText.h"

namespace host {
namespace {

using platform::TextAnchor;

// Texts drawn by the desktop back end on a 1080 x 1920 screen, 1.5 pixels a unit.
class TextEffectsDrawTest : public platform::desktop::DrawTest {
protected:
    // The rectangle has room for two letters at size 120 and the extra spacing, so the alignment
    // alone decides where the ink goes.
    platform::Text& Label(const char* content, TextAnchor alignment) {
        platform::SceneObject& o = platform::CreateUIObject(engine, "Label", root);
        static_cast<platform::UIRect&>(o.GetTransform()).sizeDelta = {700, 300};
        auto& text = *o.AddComponent<platform::Text>();
        text.text = content;
        text.fontSize = 120;
        text.alignment = alignment;
        return text;
    }
};

TEST_F(TextEffectsDrawTest, LetterSpacingWidensTheDrawnTextAsItIsAligned) {
    struct Case {
        // Decides which way the extra 150 pixels go: all to the right, 75 to each side, or all to
        // the left. Spacing counted after the last letter too would push right-aligned ink off its
        // edge.
        TextAnchor alignment;
        int left, right;  // how far each edge of the ink moves, in pixels
    };
    // Two characters 100 units further apart: 150 pixels.
    const Case cases[] = {
        {TextAnchor::MiddleLeft, 0, 150}, {TextAnchor::MiddleCenter, -75, 75}, {TextAnchor::MiddleRight, -150, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        platform::Text& text = Label("HH", c.alignment);
        Draw();
        const Box plain = Ink();
        // The effect is added to a label already drawn, so the two boxes differ by the spacing
        // alone.
        text.Owner().AddComponent<UISpacingText>()->SetSpacing(100);
        Draw();
        const Box spaced = Ink();
        EXPECT_EQ(spaced.left, plain.left + c.left);
        EXPECT_EQ(spaced.right, plain.right + c.right);
        EXPECT_EQ(spaced.top, plain.top);
        EXPECT_EQ(spaced.bottom, plain.bottom);
        // The gap between the letters is inked nowhere.
        const int middle = (spaced.left + spaced.right) / 2;
        for (int y = spaced.top; y <= spaced.bottom; ++y) EXPECT_EQ(Pixel(middle, y), kBlack) << middle << ", " << y;
        // A label left alive would add its letters to the ink box of the next case.
        engine.Destroy(text.Owner());
        engine.RunFrame(0);
    }
}

TEST_F(TextEffectsDrawTest, AGradientRunsFromTheTopColourToTheBottomColourDownEachLetter) {
    platform::Text& text = Label("I", TextAnchor::MiddleCenter);
    // Neither gradient colour has any green, so green in a pixel could only come from the text's
    // own colour.
    text.color = {0, 1, 0, 1};
    auto& gradient = *text.Owner().AddComponent<UIGradientText>();
    gradient.SetTopColor({1, 0, 0, 1});
    gradient.SetBottomColor({0, 0, 1, 1});
    Draw();
    const Box ink = Ink();
    const int x = (ink.left + ink.right) / 2;
    // The outer samples lie 2 pixels inside the ink, away from edge rows that may be blended with
    // the background.
    const platform::Color32 top = Pixel(x, ink.top + 2), middle = Pixel(x, (ink.top + ink.bottom) / 2),
                            bottom = Pixel(x, ink.bottom - 2);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
    EXPECT_LT(bottom.r, 60);
    EXPECT_GT(bottom.b, 200);
    EXPECT_NEAR(middle.r, middle.b, 40);
    for (const platform::Color32 c : {top, middle, bottom}) EXPECT_EQ(c.g, 0) << "the text's own green is gone";
}

}  // namespace
}  // namespace host
