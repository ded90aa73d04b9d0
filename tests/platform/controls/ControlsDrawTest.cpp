// Pixel probes of the controls drawn by the desktop renderer: each part where
// its rectangle is, in the right order.
#include <gtest/gtest.h>

#include "support/DrawFixture.h"
#include "platform/controls/Dropdown.h"
#include "platform/controls/InputField.h"
#include "platform/controls/Slider.h"
#include "platform/controls/Toggle.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace host::platform::desktop {
namespace {

// The screen canvas has 1.5 pixels a unit and its origin at the centre.
int PixelX(float x) { return static_cast<int>(540 + x * 1.5f); }
// Units grow upwards but pixel rows grow downwards, hence the subtraction: y 400 lands on row 960
// - 600 = 360. The cast drops the fraction, so x -199.5 gives 240.75 and then column 240.
int PixelY(float y) { return static_cast<int>(960 - y * 1.5f); }

// Tests build controls from plain boxes in pure colours, draw, and read single pixels back. Probes
// are given in canvas units and compared exactly, so they are placed well inside the part they
// check.
class ControlsDrawTest : public DrawTest {
protected:
    // A plain image of a size at a place (units from the parent's centre).
    Image& Box(const char* name, SceneObject& parent, Vec2 size, Vec2 at, Color color) {
        SceneObject& o = CreateUIObject(engine, name, &parent);
        // The cast relies on CreateUIObject giving the object a UIRect as its transform.
        auto& rect = static_cast<UIRect&>(o.GetTransform());
        rect.sizeDelta = size;
        rect.anchoredPosition = at;
        auto& image = *o.AddComponent<Image>();
        image.color = color;
        return image;
    }
    // Takes units from the canvas centre, not from a parent's centre as Box does.
    Color32 At(float x, float y) const { return Pixel(PixelX(x), PixelY(y)); }

    static constexpr Color32 kRed32{255, 0, 0, 255};
    static constexpr Color32 kGreen32{0, 255, 0, 255};
    static constexpr Color32 kBlue32{0, 0, 255, 255};
};

TEST_F(ControlsDrawTest, ASliderDrawsItsFillUpToTheValueAndItsHandleThere) {
    Image& track = Box("Slider", *root, {400, 40}, {0, 400}, kRed);
    auto* slider = track.Owner().AddComponent<Slider>();
    Image& fill = Box("Fill", track.Owner(), {0, 0}, {0, 0}, kGreen);
    auto& fillRect = static_cast<UIRect&>(fill.GetTransform());
    // With a zero sizeDelta the fill's size comes from its anchors alone: full height, and no
    // width until the slider moves the right anchor to the value.
    fillRect.anchorMin = {0, 0};
    fillRect.anchorMax = {0, 1};
    // Created after the fill, so it is drawn over it where the two overlap.
    Image& handle = Box("Handle", track.Owner(), {20, 60}, {0, 0}, kBlue);
    slider->fillRect = &fillRect;
    slider->handleRect = static_cast<UIRect*>(&handle.GetTransform());
    slider->SetValue(0.25f);  // the track runs from x -200 to 200: the value is at -100
    Draw();
    // The fill covers x -200 to -100, the handle -110 to -90. So -115 is still bare fill and -80
    // is track past the handle. The track ends at y 420 and the handle at 430, so y 425 shows the
    // handle at -100 and the background at -80.
    EXPECT_EQ(At(-190, 400), kGreen32);
    EXPECT_EQ(At(-115, 400), kGreen32);
    EXPECT_EQ(At(-100, 425), kBlue32) << "the handle, above the track";
    EXPECT_EQ(At(-80, 400), kRed32) << "the track past the value";
    EXPECT_EQ(At(-80, 425), kBlack);
}

TEST_F(ControlsDrawTest, AToggleShowsItsCheckMarkOnlyWhenOn) {
    Image& box = Box("Toggle", *root, {60, 60}, {0, 200}, kRed);
    auto* toggle = box.Owner().AddComponent<Toggle>();
    toggle->graphic = &Box("Check", box.Owner(), {30, 30}, {0, 0}, kGreen);
    // Gives the toggle a frame to hide its check mark, as it starts off.
    engine.RunFrame(0.1);
    Draw();
    EXPECT_EQ(At(0, 200), kRed32);
    // No frame runs before the next draw: the check mark must follow the value at once.
    toggle->SetIsOn(true);
    Draw();
    EXPECT_EQ(At(0, 200), kGreen32);
    // The check mark reaches 15 units from the centre and the box 30, so 22 lies in the rim that
    // stays red.
    EXPECT_EQ(At(22, 200), kRed32);
}

TEST_F(ControlsDrawTest, AnEditedTextFieldDrawsItsCaretAtTheText) {
    Image& background = Box("Field", *root, {400, 60}, {0, -200}, kBlue);
    auto* field = background.Owner().AddComponent<InputField>();
    SceneObject& label = Stretched("Text", background.Owner());
    auto* text = label.AddComponent<Text>();
    text->fontSize = 30;
    text->alignment = TextAnchor::MiddleLeft;
    text->color = kGreen;
    field->textComponent = text;
    // Editing starts through the handler itself, without a click or the event system.
    field->OnSelect();
    engine.RunFrame(0.1);
    Draw();
    // The field's left edge is pixel column 240, the one probed here. The caret shows in the
    // text's green, and 10 units further the blue background must be visible again.
    EXPECT_EQ(At(-199.5f, -200), kGreen32) << "at the left edge of the empty text";
    EXPECT_EQ(At(-190, -200), kBlue32);

    field->OnTextInput("WW");
    engine.RunFrame(0.1);
    Draw();  // lays the text out, and with it where the caret stands
    // The caret moves during a frame, using the layout made by the draw before it. Without this
    // second frame and draw it would still be seen at its old place.
    engine.RunFrame(0.1);
    Draw();
    // Stays -1 if the scanned row has no green pixel, and that fails the check below.
    int caret = -1;
    for (int x = PixelX(-150); x < PixelX(0) && caret < 0; ++x)
        if (Pixel(x, PixelY(-200 + 16)) == kGreen32) caret = x;  // above the glyphs' tops
    EXPECT_GT(caret, PixelX(-170)) << "after the two letters";
}

TEST_F(ControlsDrawTest, AnOpenDropdownListDrawsOverWhatComesAfterIt) {
    Image& face = Box("Dropdown", *root, {300, 50}, {0, 0}, kRed);
    auto* dropdown = face.Owner().AddComponent<Dropdown>();
    // Spans y -125 to -25, just below the face, so opening the list leaves the face's centre red.
    Image& list = Box("Template", face.Owner(), {300, 100}, {0, -75}, kGreen);
    dropdown->templateObject = &list.Owner();
    dropdown->AddOption("one");
    Box("Cover", *root, {300, 100}, {0, -75}, kBlue);  // drawn after the dropdown
    engine.RunFrame(0.1);
    Draw();
    EXPECT_EQ(At(0, -75), kBlue32) << "the template stays hidden";
    // Drawn without a frame in between, so the open list must be complete and sorted above the
    // cover as soon as Show returns.
    dropdown->Show();
    Draw();
    EXPECT_EQ(At(0, -75), kGreen32);
    EXPECT_EQ(At(0, 0), kRed32);
}

}  // namespace
}  // namespace host::platform::desktop
