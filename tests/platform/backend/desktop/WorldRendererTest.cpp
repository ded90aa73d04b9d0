#include <gtest/gtest.h>

#include "platform/scene/Camera.h"
#include "platform/scene/Transform.h"
#include "platform/world/SpriteRenderer.h"
#include "platform/world/TileMap.h"
#include "support/DrawFixture.h"

namespace host::platform::desktop {
namespace {

// A screen of 100 x 200 pixels and a main camera of orthographic size 5:
// 20 pixels a world unit, the world's origin at the screen's centre.
class WorldRendererTest : public DrawTest {
protected:
    WorldRendererTest() : DrawTest(100, 200) {
        root->SetActive(false);  // the UI's canvas stays out of the way
        SceneObject& c = engine.CreateObject("Main Camera");
        c.SetTag("MainCamera");
        c.GetTransform().SetLocalPosition({0, 0, -10});
        camera = c.AddComponent<Camera>();
    }

    // A sheet of 200 x 100 pixels, red on the left half and green on the right.
    static std::shared_ptr<const Texture> Sheet() {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                rgba.insert(rgba.end(), {std::uint8_t(x < 100 ? 255 : 0), std::uint8_t(x < 100 ? 0 : 255), 0, 255});
        return std::make_shared<Texture>("sheet", 200, 100, std::move(rgba));
    }
    std::shared_ptr<const Sprite> Cut(Rect rect) const {
        return std::make_shared<const Sprite>(Sprite{"s", rect, {0.5f, 0.5f}, sheet});
    }
    // The pixel showing a world point, from the screen's top-left corner.
    Color32 At(float x, float y) const {
        const Vec3 screen = camera->WorldToScreenPoint({x, y, 0});
        return Pixel(static_cast<int>(screen.x), 200 - 1 - static_cast<int>(screen.y));
    }
    SpriteRenderer& Placed(const char* name, Vec3 at, std::shared_ptr<const platform::Sprite> sprite) {
        SceneObject& o = engine.CreateObject(name);
        o.GetTransform().SetLocalPosition(at);
        auto& renderer = *o.AddComponent<SpriteRenderer>();
        renderer.sprite = std::move(sprite);
        return renderer;
    }

    Camera* camera;
    std::shared_ptr<const Texture> sheet = Sheet();
    const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
};

TEST_F(WorldRendererTest, TilesFillTheirCellsThroughTheCamerasView) {
    SceneObject& o = engine.CreateObject("Ground");
    auto& map = *o.AddComponent<TileMap>();
    map.tiles = {Cut({0, 0, 100, 100}), Cut({100, 0, 100, 100})};  // red, green
    map.SetOrigin({-1, -1});
    map.SetWidth(2);
    map.SetHeight(2);
    map.SetCells("1,2, 2,0");  // the top row, then the bottom one
    Draw();
    EXPECT_EQ(At(-0.5f, 0.5f), red);
    EXPECT_EQ(At(0.5f, 0.5f), green);
    EXPECT_EQ(At(-0.5f, -0.5f), green);
    EXPECT_EQ(At(0.5f, -0.5f), kBlack);  // an empty cell
    EXPECT_EQ(At(1.5f, 0.5f), kBlack);   // outside the map
    // The camera moves over the map: the same world points, elsewhere on screen.
    camera->GetTransform().SetLocalPosition({1, -2, -10});
    Draw();
    EXPECT_EQ(Pixel(10, 50), red);  // world (-0.5, 0.5)
    EXPECT_EQ(At(0.5f, 0.5f), green);
    // A larger size shows more of the world, smaller.
    camera->orthographicSize = 10;
    Draw();
    EXPECT_EQ(At(-0.5f, 0.5f), red);
    EXPECT_EQ(Ink().right - Ink().left + 1, 20);  // two cells of 10 pixels
}

TEST_F(WorldRendererTest, SpritesDrawFarthestFirstThenBySortingOrder) {
    auto& far = Placed("Far", {0, 0, 0.5f}, Cut({0, 0, 100, 100}));
    auto& near = Placed("Near", {0, 0, 0.2f}, Cut({100, 0, 100, 100}));
    Draw();
    EXPECT_EQ(At(0, 0), green);  // nearer the camera, over the other
    near.GetTransform().SetLocalPosition({0, 0, 0.5f});
    far.sortingOrder = 1;
    Draw();
    EXPECT_EQ(At(0, 0), red);  // same depth: the higher order above
    far.sortingOrder = 0;
    Draw();
    EXPECT_EQ(At(0, 0), green);  // same depth and order: hierarchy order
    near.color = {0, 0, 1, 1};   // the colour tints the sprite: green times blue is black
    far.SetEnabled(false);
    Draw();
    EXPECT_EQ(At(0, 0), kBlack);
    near.color = {1, 1, 1, 0.5f};
    Draw();
    EXPECT_EQ(At(0, 0).g, 128);
}

TEST_F(WorldRendererTest, ASpriteIsPlacedByItsPivotAndMirroredByItsFlips) {
    // The whole sheet, 2 x 1 units, red left of its centre at (1, 2).
    auto& sprite = Placed("Hero", {1, 2, 0}, Cut({0, 0, 200, 100}));
    const struct {
        bool flipX, flipY;
        Color32 left, right;
    } cases[] = {
        {false, false, red, green}, {true, false, green, red}, {false, true, red, green}, {true, true, green, red}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flipX << c.flipY);
        sprite.flipX = c.flipX;
        sprite.flipY = c.flipY;
        Draw();
        EXPECT_EQ(At(0.5f, 2), c.left);
        EXPECT_EQ(At(1.5f, 2), c.right);
        EXPECT_EQ(At(1, 2.75f), kBlack);  // half a unit high each way
    }
    sprite.flipX = sprite.flipY = false;
    sprite.GetTransform().SetLocalScale({2, 2, 1});
    Draw();
    EXPECT_EQ(At(-0.5f, 2.75f), red);
}

TEST_F(WorldRendererTest, TheUIIsDrawnOverTheWorldAndNothingWithoutACamera) {
    Placed("Hero", {0, 0, 0}, Cut({0, 0, 100, 100}));
    root->SetActive(true);
    Image& cover = Fill("Cover", *root, kBlue);
    Draw();
    EXPECT_EQ(At(0, 0), blue);
    cover.Owner().SetActive(false);
    Draw();
    EXPECT_EQ(At(0, 0), red);
    camera->Owner().SetTag("Untagged");
    Draw();
    EXPECT_EQ(Pixel(50, 100), kBlack);
}

}  // namespace
}  // namespace host::platform::desktop
