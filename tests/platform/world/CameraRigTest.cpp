#include <gtest/gtest.h>

#include "platform/scene/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/BoxCollider2D.h"
#include "platform/world/CameraConfiner.h"
#include "platform/world/SpriteRenderer.h"
#include "platform/world/VirtualCamera.h"
#include "support/EngineFixture.h"

namespace host::platform {
namespace {

class CameraRigTest : public EngineTest {
protected:
    // A portrait screen of 1080 x 1920 and a main camera at depth -10.
    CameraRigTest() {
        DeviceFacts facts;
        facts.screenWidth = 1080;
        facts.screenHeight = 1920;
        Device::SetFacts(facts);
        SceneObject& c = engine.CreateObject("Main Camera");
        c.SetTag("MainCamera");
        c.GetTransform().SetLocalPosition({0, 0, -10});
        camera = c.AddComponent<Camera>();
    }
    Camera* camera;
};

TEST_F(CameraRigTest, ScreenPointsMapOntoTheViewAroundTheCamera) {
    camera->orthographicSize = 8;  // 16 units high, 9 wide
    camera->GetTransform().SetLocalPosition({3, 4, -10});
    const struct {
        Vec3 screen, world;
    } cases[] = {
        {{540, 960, 10}, {3, 4, 0}},    // the centre, at the camera's distance
        {{0, 0, 0}, {-1.5f, -4, -10}},  // lower-left corner
        {{1080, 1920, 0}, {7.5f, 12, -10}},
        {{270, 1440, 10}, {0.75f, 8, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << ", " << c.screen.y);
        const Vec3 world = camera->ScreenToWorldPoint(c.screen);
        EXPECT_FLOAT_EQ(world.x, c.world.x);
        EXPECT_FLOAT_EQ(world.y, c.world.y);
        EXPECT_FLOAT_EQ(world.z, c.world.z);
        const Vec3 back = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3);
    }
    EXPECT_EQ(Camera::Main(), camera);
}

TEST_F(CameraRigTest, TheConfinerKeepsTheViewInsideTheMapAtItsEdges) {
    // A map of 20 x 30 units from the origin; a view of 9 x 16 units.
    SceneObject& map = engine.CreateObject("Map");
    auto& bounds = *map.AddComponent<BoxCollider2D>();
    bounds.SetSize({20, 30});
    bounds.offset = {10, 15};
    SceneObject& rig = engine.CreateObject("CM vcam");
    rig.SetTag("VirtualCamera");
    auto& vcam = *rig.AddComponent<VirtualCamera>();
    vcam.orthographicSize = 8;
    rig.AddComponent<CameraConfiner>()->boundingShape = &bounds;
    SceneObject& hero = engine.CreateObject("Hero");
    vcam.follow = &hero.GetTransform();
    const struct {
        Vec2 hero, view;
    } cases[] = {
        {{10, 15}, {10, 15}},     // inside: the view follows
        {{0, 0}, {4.5f, 8}},      // lower-left corner
        {{20, 30}, {15.5f, 22}},  // upper-right corner
        {{-50, 15}, {4.5f, 15}},  // past the left edge
        {{12, 40}, {12, 22}},     // past the top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hero.x << ", " << c.hero.y);
        hero.GetTransform().SetLocalPosition({c.hero.x, c.hero.y, 0});
        engine.RunFrame(1.0 / 60);
        const Vec3 at = camera->GetTransform().Position();
        EXPECT_FLOAT_EQ(at.x, c.view.x);
        EXPECT_FLOAT_EQ(at.y, c.view.y);
        EXPECT_FLOAT_EQ(at.z, -10);
        EXPECT_FLOAT_EQ(camera->orthographicSize, 8);
    }
    // A map narrower than the view is centred across.
    bounds.SetSize({6, 30});
    bounds.offset = {3, 15};
    hero.GetTransform().SetLocalPosition({0, 15, 0});
    engine.RunFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(camera->GetTransform().Position().x, 3);
}

TEST_F(CameraRigTest, FadeStepsTweenTheAlphaInTurn) {
    auto& sprite = *engine.CreateObject("Hero").AddComponent<SpriteRenderer>();
    const float steps[] = {0, 1, 0, 1, 0, 1};
    bool done = false;
    sprite.FadeSteps(steps, 0.1).OnComplete([&] { done = true; });
    std::vector<float> seen;
    for (int i = 0; i < 12; ++i) {
        engine.RunFrame(0.05);
        seen.push_back(sprite.Alpha());
    }
    const std::vector<float> expected{0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 1};
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4) << "frame " << i;
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace host::platform
