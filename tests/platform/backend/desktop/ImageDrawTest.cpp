#include <gtest/gtest.h>

#include "platform/lua/TypeBuilder.h"
#include "platform/ui/MeshModifier.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "support/DrawFixture.h"

namespace host::platform::desktop {
namespace {

// A picture of 400 x 400 units in the middle of the screen: pixels 240 to
// 840 across, 660 to 1260 down.
class ImageDrawTest : public DrawTest {
protected:
    Image& Picture() {
        SceneObject& o = CreateUIObject(engine, "Picture", root);
        static_cast<UIRect&>(o.GetTransform()).sizeDelta = {400, 400};
        return *o.AddComponent<Image>();
    }
};

// 12 x 12 pixels: the corners 4 x 4 red, the edges between them green, the
// middle blue; with a border of 4 on every side.
std::shared_ptr<Sprite> Framed() {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const int outside = (x < 4 || x >= 8) + (y < 4 || y >= 8);
            const Color32 c = outside == 2   ? Color32{255, 0, 0, 255}
                              : outside == 1 ? Color32{0, 255, 0, 255}
                                             : Color32{0, 0, 255, 255};
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<Texture>("framed", 12, 12, std::move(pixels));
    sprite->rect = {0, 0, 12, 12};
    sprite->border = {4, 4, 4, 4};
    return sprite;
}

constexpr Color32 kRed32{255, 0, 0, 255}, kGreen32{0, 255, 0, 255}, kBlue32{0, 0, 255, 255},
    kWhite32{255, 255, 255, 255};

// 32 x 32 pixels in quarters: red, green above, blue, white below. (SDL's
// software renderer maps textures of a few pixels coarsely onto triangles
// that are not halves of a rectangle.)
std::shared_ptr<Sprite> Quarters() {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const Color32 c =
                y < 16 ? (x < 16 ? kRed32 : kGreen32) : (x < 16 ? kBlue32 : kWhite32);  // rows from the top
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<Texture>("quarters", 32, 32, std::move(pixels));
    sprite->rect = {0, 0, 32, 32};
    return sprite;
}

TEST_F(ImageDrawTest, ASlicedImageDrawsItsBorderAtItsOwnSize) {
    Image& image = Picture();
    image.sprite = Framed();
    const struct {
        int x, y;
        Color32 simple, sliced;
    } probes[] = {
        {243, 663, kRed32, kRed32},      // the top-left corner
        {540, 663, kGreen32, kGreen32},  // the top edge
        {243, 960, kGreen32, kGreen32},  // the left edge
        {260, 680, kRed32, kBlue32},     // 20 pixels in: the middle once the border is 4 units (6 pixels) wide
        {836, 1256, kRed32, kRed32},     // the bottom-right corner
        {540, 960, kBlue32, kBlue32},
    };
    for (ImageType type : {ImageType::Simple, ImageType::Sliced}) {
        SCOPED_TRACE(type == ImageType::Simple ? "simple" : "sliced");
        image.imageType = type;
        Draw();
        for (const auto& p : probes)
            EXPECT_EQ(Pixel(p.x, p.y), type == ImageType::Simple ? p.simple : p.sliced) << p.x << ", " << p.y;
    }
    EXPECT_EQ(Pixel(236, 960), kBlack);
}

TEST_F(ImageDrawTest, FilledImagesShowTheirShareWithTheSpritesPixelsInPlace) {
    Image& image = Picture();
    image.sprite = Quarters();
    image.imageType = ImageType::Filled;
    // Probes in the four quarters: upper-left, upper-right, lower-left, lower-right.
    const int xs[4] = {340, 740, 340, 740}, ys[4] = {760, 760, 1160, 1160};
    const Color32 sprite[4] = {kRed32, kGreen32, kBlue32, kWhite32};
    const struct {
        const char* name;
        FillMethod method;
        int origin;
        float amount;
        bool shown[4];
    } cases[] = {
        {"all of it", FillMethod::Radial360, 0, 1, {true, true, true, true}},
        {"clockwise from the bottom", FillMethod::Radial360, 0, 0.25f, {false, false, true, false}},
        {"a quarter turn from the top", FillMethod::Radial180, 2, 0.25f, {false, true, false, false}},
        {"the right half", FillMethod::Horizontal, 1, 0.5f, {false, true, false, true}},
        {"the lower half", FillMethod::Vertical, 0, 0.5f, {false, false, true, true}},
        {"a corner's sweep", FillMethod::Radial90, 3, 0.75f, {true, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.SetFillAmount(c.amount);
        Draw();
        for (int q = 0; q < 4; ++q) EXPECT_EQ(Pixel(xs[q], ys[q]), c.shown[q] ? sprite[q] : kBlack) << "quarter " << q;
    }
}

// Paints the top corners of every character red and the bottom ones blue.
class TopAndBottom : public MeshModifier {
    HOST_OBJECT(TopAndBottom, MeshModifier)

public:
    void ModifyMesh(std::vector<UIVertex>& vertices) override {
        for (size_t i = 0; i < vertices.size(); ++i) {
            const size_t corner = i % 6;  // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left
            vertices[i].color =
                corner == 0 || corner == 1 || corner == 5 ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255};
        }
    }
};

HOST_DESCRIBE_UNREGISTERED(TopAndBottom) {}

TEST_F(ImageDrawTest, ATextIsDrawnWithTheColoursItsVerticesCarry) {
    SceneObject& o = CreateUIObject(engine, "Label", root);
    static_cast<UIRect&>(o.GetTransform()).sizeDelta = {600, 200};
    auto& text = *o.AddComponent<Text>();
    text.text = "HHHH";
    text.fontSize = 100;
    text.alignment = TextAnchor::MiddleCenter;
    o.AddComponent<TopAndBottom>();
    Draw();
    const Box ink = Ink();
    ASSERT_GT(ink.bottom - ink.top, 40);
    auto reddest = [&](int row) {
        int red = 0, blue = 0;
        for (int x = ink.left; x <= ink.right; ++x) {
            const Color32 p = Pixel(x, row);
            red = std::max(red, int{p.r} - int{p.b});
            blue = std::max(blue, int{p.b} - int{p.r});
        }
        return std::pair{red, blue};
    };
    const auto [topRed, topBlue] = reddest(ink.top + 2);
    const auto [bottomRed, bottomBlue] = reddest(ink.bottom - 2);
    EXPECT_GT(topRed, 100);
    EXPECT_EQ(topBlue, 0);
    EXPECT_GT(bottomBlue, 100);
    EXPECT_EQ(bottomRed, 0);
}

}  // namespace
}  // namespace host::platform::desktop
