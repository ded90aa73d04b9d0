#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/MeshModifier.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "support/DrawFixture.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/templates/TemplateLibrary.h"

namespace host::platform::desktop {
namespace {

using RendererTest = DrawTest;

TEST_F(RendererTest, ThePreloadBarFillsFromTheLeft) {
    SceneObject* screen = TemplateLibrary::Of(engine).Instantiate("PreloadView", root);
    ASSERT_NE(screen, nullptr);
    auto& slider = *screen->Find("Progress/Slider")->GetComponent<Image>();
    const Color32 bar = ToColor32(slider.color);
    const Color32 track = ToColor32(screen->Find("Progress/Track")->GetComponent<Image>()->color);
    const Color32 background = ToColor32(screen->Find("Background")->GetComponent<Image>()->color);
    // The bar spans 600 units from x 60, 190 to 214 units above the bottom;
    // the screen has 1.5 pixels per unit.
    const int left = 90, width = 900, row = 1920 - 303;
    for (float fill : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(fill);
        slider.SetFillAmount(fill);
        Draw();
        const int end = left + static_cast<int>(width * fill);
        for (int x : {left + 2, left + width / 2 - 2, left + width / 2 + 2, left + width - 2})
            EXPECT_EQ(Pixel(x, row), x < end ? bar : track) << "at x " << x;
        EXPECT_EQ(Pixel(left - 2, row), background);
        EXPECT_EQ(Pixel(left + width + 2, row), background);
    }
}

struct SortingCase {
    int first, second;  // sorting orders of two screen canvases, in hierarchy order
    Color shown;
};

TEST_F(RendererTest, AHigherSortingOrderDrawsAbove) {
    const SortingCase cases[] = {{2, 1, kRed}, {1, 2, kBlue}, {0, 0, kBlue}, {-5, -6, kRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " and " << c.second);
        SceneObject& first = CreateUIObject(engine, "First");
        first.AddComponent<Canvas>()->sortingOrder = c.first;
        Fill("Red", first, kRed);
        SceneObject& second = CreateUIObject(engine, "Second");
        second.AddComponent<Canvas>()->sortingOrder = c.second;
        Fill("Blue", second, kBlue);
        Draw();
        EXPECT_EQ(Pixel(540, 960), ToColor32(c.shown));
        first.SetActive(false);
        second.SetActive(false);
    }
}

// A scroll view's viewport: what lies below a mask shows only inside it, and
// what comes after it is drawn whole again.
TEST_F(RendererTest, AMaskClipsWhatIsBelowIt) {
    auto box = [&](const char* name, SceneObject& parent, Vec2 size, Vec2 at, Color color) -> SceneObject& {
        SceneObject& object = CreateUIObject(engine, name, &parent);
        auto& rect = static_cast<UIRect&>(object.GetTransform());
        rect.sizeDelta = size;
        rect.anchoredPosition = at;
        object.AddComponent<Image>()->color = color;
        return object;
    };
    // 1.5 pixels a unit: the view covers x 390-690 and y 810-1110 from the top left.
    SceneObject& view = box("View", *root, {200, 200}, {0, 0}, kGreen);
    view.AddComponent<RectMask>();
    box("Row", view, {600, 100}, {0, 0}, kRed);
    SceneObject& empty = box("Empty", view, {50, 50}, {300, 0}, kBlue);  // wholly outside the view
    empty.AddComponent<RectMask>();
    box("InEmpty", empty, {600, 600}, {0, 0}, kBlue);
    box("After", *root, {100, 100}, {-300, 500}, kBlue);  // x 15-165, y 135-285
    Draw();
    EXPECT_EQ(Pixel(540, 960), ToColor32(kRed));
    EXPECT_EQ(Pixel(395, 960), ToColor32(kRed));
    EXPECT_EQ(Pixel(385, 960), kBlack) << "the row is clipped at the view's edge";
    EXPECT_EQ(Pixel(200, 960), kBlack);
    EXPECT_EQ(Pixel(540, 820), ToColor32(kGreen));
    EXPECT_EQ(Pixel(90, 210), ToColor32(kBlue)) << "a later graphic is not clipped";
    EXPECT_EQ(Pixel(1000, 960), kBlack) << "nothing shows through a mask that covers no pixel";

    view.GetComponent<RectMask>()->SetEnabled(false);
    Draw();
    EXPECT_EQ(Pixel(200, 960), ToColor32(kRed));
}

TEST_F(RendererTest, TheOrderFollowsChangesBetweenFrames) {
    Fill("Blue", *root, kBlue);
    SceneObject& first = CreateUIObject(engine, "First");
    auto& canvas = *first.AddComponent<Canvas>();
    canvas.sortingOrder = 1;
    Fill("Red", first, kRed);
    Image& green = Fill("Green", first, kGreen);
    Draw();
    EXPECT_EQ(Pixel(540, 960), ToColor32(kGreen));
    green.Owner().SetSiblingIndex(0);
    Draw();
    EXPECT_EQ(Pixel(540, 960), ToColor32(kRed));
    canvas.sortingOrder = -1;
    Draw();
    EXPECT_EQ(Pixel(540, 960), ToColor32(kBlue));
}

TEST_F(RendererTest, ANestedCanvasSortsAloneOnlyWhenItOverridesSorting) {
    Fill("Below", *root, kRed);
    SceneObject& nested = Stretched("Nested", *root);
    auto& canvas = *nested.AddComponent<Canvas>();
    canvas.sortingOrder = -1;
    Fill("Inside", nested, kGreen);
    Draw();
    EXPECT_EQ(Pixel(540, 960), ToColor32(kGreen));  // drawn with its parent, in hierarchy order
    canvas.overrideSorting = true;
    Draw();
    EXPECT_EQ(Pixel(540, 960), ToColor32(kRed));
}

TEST_F(RendererTest, ACanvasGroupFadesEverythingUnderIt) {
    SceneObject& group = Stretched("Group", *root);
    auto& canvasGroup = *group.AddComponent<CanvasGroup>();
    Fill("Child", Stretched("Middle", group), {1, 1, 1, 1});
    SceneObject& nested = Stretched("Nested", group);
    nested.AddComponent<Canvas>()->overrideSorting = true;
    auto& grandchild = Fill("Grandchild", nested, {1, 1, 1, 1});
    static_cast<UIRect&>(grandchild.GetTransform()).anchorMin = {0.5f, 0};

    const struct {
        float alpha;
        std::uint8_t shown;
    } cases[] = {{0, 0}, {1, 255}, {0.5f, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        canvasGroup.alpha = c.alpha;
        Draw();
        EXPECT_EQ(Pixel(100, 960).g, c.shown);
        // The nested canvas is drawn over it, faded by the same group.
        EXPECT_NEAR(Pixel(1000, 960).g, c.shown + (255 - c.shown) * c.shown / 255, 1);
    }
    canvasGroup.alpha = 1;
    canvasGroup.SetEnabled(false);
    Draw();
    EXPECT_EQ(Pixel(100, 960).g, 255);
}

class TextDrawTest : public DrawTest {
protected:
    // A white text in a box of 600 x 100 units in the middle of the screen:
    // pixels 90 to 990 across, 885 to 1035 down.
    Text& Label(TextAnchor alignment) {
        SceneObject& o = CreateUIObject(engine, "Label", root);
        static_cast<UIRect&>(o.GetTransform()).sizeDelta = {600, 100};
        auto& text = *o.AddComponent<Text>();
        text.text = "Hello";
        text.fontSize = 40;
        text.alignment = alignment;
        return text;
    }
};

TEST_F(TextDrawTest, ATextIsDrawnInsideItsRectangleAsAligned) {
    const struct {
        TextAnchor alignment;
        const char* name;
    } cases[] = {{TextAnchor::MiddleLeft, "left"}, {TextAnchor::MiddleCenter, "centre"}, {TextAnchor::MiddleRight, "right"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Text& text = Label(c.alignment);
        Draw();
        const Box ink = Ink();
        EXPECT_GE(ink.left, 90);
        EXPECT_LE(ink.right, 990);
        EXPECT_GE(ink.top, 885);
        EXPECT_LE(ink.bottom, 1035);
        EXPECT_NEAR((ink.top + ink.bottom) / 2, 960, 12);
        EXPECT_GT(ink.right - ink.left, 100);  // a word, not a dot
        switch (c.alignment) {
            case TextAnchor::MiddleLeft: EXPECT_LE(ink.left, 90 + 6); break;
            case TextAnchor::MiddleRight: EXPECT_GE(ink.right, 990 - 6); break;
            default: EXPECT_NEAR((ink.left + ink.right) / 2, 540, 3);
        }
        text.Owner().SetActive(false);
    }
}

// Moves every vertex 100 units to the right.
class Shift : public MeshModifier {
    HOST_OBJECT(Shift, MeshModifier)

public:
    void ModifyMesh(std::vector<UIVertex>& vertices) override {
        for (UIVertex& v : vertices) v.position.x += 100;
    }
};

HOST_DESCRIBE_UNREGISTERED(Shift) {}

TEST_F(TextDrawTest, AMeshModifierMovesWhatIsDrawn) {
    Text& text = Label(TextAnchor::MiddleLeft);
    Draw();
    const Box before = Ink();
    text.Owner().AddComponent<Shift>();
    Draw();
    const Box after = Ink();
    EXPECT_EQ(after.left, before.left + 150);
    EXPECT_EQ(after.right, before.right + 150);
    EXPECT_EQ(after.top, before.top);
}

TEST_F(TextDrawTest, TheTextsColourAndTheGroupsAlphaApply) {
    Text& text = Label(TextAnchor::MiddleCenter);
    text.color = {0, 1, 0, 1};
    Draw();
    const Box ink = Ink();
    std::uint8_t greenest = 0;
    for (int x = ink.left; x <= ink.right; ++x) {
        const Color32 p = Pixel(x, (ink.top + ink.bottom) / 2);
        EXPECT_EQ(p.r, 0);
        EXPECT_EQ(p.b, 0);
        greenest = std::max(greenest, p.g);
    }
    EXPECT_EQ(greenest, 255);
    text.Owner().AddComponent<CanvasGroup>()->alpha = 0;
    Draw();
    EXPECT_EQ(Ink().right, -1);
}

// Top row red, green; bottom row blue, white.
std::shared_ptr<const Texture> FourColours() {
    return std::make_shared<Texture>("four", 2, 2,
                                     std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255,  //
                                                               0, 0, 255, 255, 255, 255, 255, 255});
}

TEST_F(RendererTest, AnImageDrawsItsSpritesRectangleTintedByItsColour) {
    Image& image = Fill("Picture", *root, {1, 1, 1, 1});
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = FourColours();
    sprite->rect = {0, 1, 1, 1};  // the top-left pixel: y runs up from the bottom
    image.sprite = sprite;
    Draw();
    EXPECT_EQ(Pixel(540, 960), ToColor32(kRed));

    sprite->rect = {1, 0, 1, 1};  // white, tinted
    image.color = {0, 1, 1, 1};
    Draw();
    EXPECT_EQ(Pixel(540, 960), (Color32{0, 255, 255, 255}));

    sprite->rect = {0, 0, 2, 2};
    image.color = {1, 1, 1, 1};
    image.imageType = ImageType::Filled;
    image.SetFillAmount(0.5f);  // the left column only
    Draw();
    EXPECT_EQ(Pixel(270, 480), ToColor32(kRed));
    EXPECT_EQ(Pixel(270, 1440), ToColor32(kBlue));
    EXPECT_EQ(Pixel(810, 480), kBlack);
}

TEST_F(RendererTest, ARawImageDrawsItsTextureThroughItsUVRectangle) {
    auto& image = *Stretched("Raw", *root).AddComponent<RawImage>();
    image.texture = FourColours();
    Draw();
    EXPECT_EQ(Pixel(270, 480), ToColor32(kRed));
    EXPECT_EQ(Pixel(810, 480), ToColor32(kGreen));
    EXPECT_EQ(Pixel(270, 1440), ToColor32(kBlue));
    EXPECT_EQ(Pixel(810, 1440), (Color32{255, 255, 255, 255}));

    image.uvRect = {0.5f, 0.5f, 0.5f, 0.5f};  // the top-right quarter
    Draw();
    EXPECT_EQ(Pixel(100, 1800), ToColor32(kGreen));
}

TEST_F(RendererTest, AWrittenPixelShowsInTheNextFrame) {
    auto texture = std::make_shared<Texture>(*FourColours());
    auto& image = *Stretched("Raw", *root).AddComponent<RawImage>();
    image.texture = texture;
    Draw();
    EXPECT_EQ(Pixel(270, 1440), ToColor32(kBlue));
    texture->SetPixel(0, 0, kGreen);  // bottom left
    Draw();
    EXPECT_EQ(Pixel(270, 1440), ToColor32(kGreen));
}

TEST_F(RendererTest, InactiveObjectsAndDisabledGraphicsAreNotDrawn) {
    Image& hidden = Fill("Hidden", *root, kRed);
    hidden.SetEnabled(false);
    SceneObject& off = Stretched("Off", *root);
    Fill("Child", off, kBlue);
    off.SetActive(false);
    Fill("Outside", CreateUIObject(engine, "NoCanvas"), kGreen);
    Draw();
    EXPECT_EQ(Ink().right, -1);
}

}  // namespace
}  // namespace host::platform::desktop
