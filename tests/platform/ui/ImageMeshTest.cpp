#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"

namespace host::platform {
namespace {

class ImageMeshTest : public EngineTest {
protected:
    // An image of 400 x 200 units centred on its pivot.
    ImageMeshTest() : image(*CreateUIObject(engine, "Image").AddComponent<Image>()) { Rect().sizeDelta = {400, 200}; }
    UIRect& Rect() { return static_cast<UIRect&>(image.GetTransform()); }
    std::vector<UIVertex> Mesh() {
        std::vector<UIVertex> mesh;
        image.BuildMesh(mesh);
        return mesh;
    }
    // A sprite over all of a texture of that many pixels.
    static std::shared_ptr<Sprite> SpriteOf(float width, float height, Border border = {}) {
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = std::make_shared<Texture>("t", static_cast<int>(width), static_cast<int>(height),
                                                    std::vector<std::uint8_t>(static_cast<size_t>(width * height * 4)));
        sprite->rect = {0, 0, width, height};
        sprite->border = border;
        return sprite;
    }

    Image& image;
};

float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float Area(const std::vector<UIVertex>& mesh) {
    float area = 0;
    for (size_t i = 0; i + 2 < mesh.size(); i += 3)
        area += std::abs(Cross(mesh[i].position.xy(), mesh[i + 1].position.xy(), mesh[i + 2].position.xy())) / 2;
    return area;
}

bool Covers(const std::vector<UIVertex>& mesh, Vec2 p) {
    for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
        const float a = Cross(mesh[i].position.xy(), mesh[i + 1].position.xy(), p);
        const float b = Cross(mesh[i + 1].position.xy(), mesh[i + 2].position.xy(), p);
        const float c = Cross(mesh[i + 2].position.xy(), mesh[i].position.xy(), p);
        if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) return true;
    }
    return false;
}

struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float share;  // of the rectangle's area shown
    Vec2 shown;   // a point inside the fill
    Vec2 left;    // a point outside it, unless it shows all
};

TEST_F(ImageMeshTest, AFillShowsTheShareOfTheRectangleFromItsOrigin) {
    // The rectangle runs from (-200, -100) to (200, 100).
    const FillCase cases[] = {
        {"from the left", FillMethod::Horizontal, 0, true, 0.25f, 0.25f, {-150, 0}, {-50, 0}},
        {"from the right", FillMethod::Horizontal, 1, true, 0.25f, 0.25f, {150, 0}, {50, 0}},
        {"from the bottom", FillMethod::Vertical, 0, true, 0.5f, 0.5f, {0, -50}, {0, 50}},
        {"from the top", FillMethod::Vertical, 1, true, 0.5f, 0.5f, {0, 50}, {0, -50}},
        // About the lower-left corner, clockwise from the left edge.
        {"90 lower-left clockwise", FillMethod::Radial90, 0, true, 0.5f, 0.25f, {-190, 90}, {190, -90}},
        // From the bottom edge, 30 degrees: all but the triangle left of the
        // line from the corner to (146.4, 100).
        {"90 lower-left counter-clockwise",
         FillMethod::Radial90,
         0,
         false,
         1.0f / 3,
         1 - 346.41f * 200 / 2 / 80000,
         {190, -95},
         {-190, 90}},
        {"90 upper-right clockwise", FillMethod::Radial90, 2, true, 1, 1, {0, 0}, {}},
        // About the middle of the bottom edge, clockwise from the left.
        {"180 bottom clockwise", FillMethod::Radial180, 0, true, 0.5f, 0.5f, {-150, 50}, {150, 50}},
        {"180 top counter-clockwise", FillMethod::Radial180, 2, false, 0.5f, 0.5f, {-150, -50}, {150, -50}},
        {"180 left clockwise", FillMethod::Radial180, 1, true, 0.5f, 0.5f, {100, 50}, {100, -50}},
        // About the centre, clockwise from straight down: the lower-left quarter.
        {"360 bottom clockwise", FillMethod::Radial360, 0, true, 0.25f, 0.25f, {-100, -50}, {100, -50}},
        {"360 bottom counter-clockwise", FillMethod::Radial360, 0, false, 0.25f, 0.25f, {100, -50}, {-100, -50}},
        {"360 right clockwise", FillMethod::Radial360, 1, true, 0.5f, 0.5f, {0, -50}, {0, 50}},
        {"360 top, three quarters", FillMethod::Radial360, 2, true, 0.75f, 0.75f, {-100, -50}, {-100, 50}},
        {"360 left, all", FillMethod::Radial360, 3, true, 1, 1, {190, 90}, {}},
    };
    image.imageType = ImageType::Filled;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.SetFillAmount(c.amount);
        const auto mesh = Mesh();
        EXPECT_NEAR(Area(mesh) / (400 * 200), c.share, 1e-4);
        EXPECT_TRUE(Covers(mesh, c.shown));
        if (c.share < 1) {
            EXPECT_FALSE(Covers(mesh, c.left));
        }
        for (const UIVertex& v : mesh) {
            EXPECT_LE(std::abs(v.position.x), 200.001f);
            EXPECT_LE(std::abs(v.position.y), 100.001f);
            // Without a sprite the texture coordinates run over 0...1 with the rectangle.
            EXPECT_NEAR(v.uv.x, (v.position.x + 200) / 400, 1e-5);
            EXPECT_NEAR(v.uv.y, (v.position.y + 100) / 200, 1e-5);
        }
    }
    image.SetFillAmount(0);
    EXPECT_TRUE(Mesh().empty());
}

TEST_F(ImageMeshTest, AFillOnlyAppliesToTheFilledType) {
    image.SetFillAmount(0.5f);
    EXPECT_NEAR(Area(Mesh()), 400 * 200, 1e-2);
    image.imageType = ImageType::Filled;
    EXPECT_NEAR(Area(Mesh()), 400 * 200 / 2, 1e-2);
}

std::set<float> Xs(const std::vector<UIVertex>& mesh) {
    std::set<float> xs;
    for (const UIVertex& v : mesh) xs.insert(v.position.x);
    return xs;
}

TEST_F(ImageMeshTest, ASlicedImageKeepsItsBorderUnstretched) {
    image.imageType = ImageType::Sliced;
    image.sprite = SpriteOf(12, 8, {4, 2, 3, 1});
    auto mesh = Mesh();
    EXPECT_EQ(mesh.size(), 9u * 6);
    EXPECT_THAT(Xs(mesh), testing::ElementsAre(-200, -196, 197, 200));
    std::set<float> us, ys;
    for (const UIVertex& v : mesh) us.insert(v.uv.x), ys.insert(v.position.y);
    EXPECT_THAT(us, testing::ElementsAre(0, 4.0f / 12, 9.0f / 12, 1));
    EXPECT_THAT(ys, testing::ElementsAre(-100, -98, 99, 100));

    // Narrower than its left and right border together: both shrink alike.
    Rect().sizeDelta = {3.5f, 200};
    EXPECT_THAT(Xs(Mesh()), testing::ElementsAre(-1.75f, 0.25f, 1.75f));

    // Without a border it is drawn as a simple image.
    image.sprite = SpriteOf(12, 8);
    EXPECT_EQ(Mesh().size(), 6u);
}

TEST_F(ImageMeshTest, PreserveAspectFitsTheSpriteShrinkingTowardsThePivot) {
    image.sprite = SpriteOf(10, 10);
    image.preserveAspect = true;
    EXPECT_THAT(Xs(Mesh()), testing::ElementsAre(-100, 100));
    Rect().pivot = {0, 0};  // the rectangle runs from (0, 0) to (400, 200)
    EXPECT_THAT(Xs(Mesh()), testing::ElementsAre(0, 200));
    Rect().pivot = {1, 1};  // from (-400, -200) to (0, 0)
    EXPECT_THAT(Xs(Mesh()), testing::ElementsAre(-200, 0));
    image.preserveAspect = false;
    EXPECT_THAT(Xs(Mesh()), testing::ElementsAre(-400, 0));
}

TEST_F(ImageMeshTest, NativeSizeOfARawImageIsThePixelsItsUVRectangleShows) {
    SceneObject& o = CreateUIObject(engine, "Raw");
    auto& raw = *o.AddComponent<RawImage>();
    raw.SetNativeSize();  // no texture: nothing changes
    EXPECT_EQ(static_cast<UIRect&>(o.GetTransform()).sizeDelta, (Vec2{100, 100}));
    raw.texture = SpriteOf(64, 32)->texture;
    raw.SetNativeSize();
    EXPECT_EQ(static_cast<UIRect&>(o.GetTransform()).sizeDelta, (Vec2{64, 32}));
    raw.uvRect = {0, 0, 0.25f, 0.5f};
    raw.SetNativeSize();
    EXPECT_EQ(static_cast<UIRect&>(o.GetTransform()).sizeDelta, (Vec2{16, 16}));
}

}  // namespace
}  // namespace host::platform
