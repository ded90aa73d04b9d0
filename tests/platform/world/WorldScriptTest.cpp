// The world's classes as scripts see them.
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "support/ScriptFixture.h"

namespace host::test {
namespace {

using WorldScriptTest = ScriptFixture;

TEST_F(WorldScriptTest, AScriptBuildsATileMapAndAskItsCells) {
    Run(R"(
        local block = SceneObject.New("Block", nil)
        map = block:AddComponent("TileMap")
        map.origin = {x = 2, y = 1}
        map.width = 2
        map.height = 2
        map.cells = "0,0, 0,0")");
    EXPECT_FALSE(Eval<bool>("map:HasTile(2, 1)"));
    EXPECT_EQ(Eval<std::string>("map.cells"), "0,0,0,0");
    EXPECT_EQ(Eval<double>("map:LocalToCell({x = 2.5, y = -0.5, z = 0}).y"), -1);
    EXPECT_EQ(Eval<double>("map.origin.x"), 2);
}

TEST_F(WorldScriptTest, TheCameraRigAndCollidersAreThereForScripts) {
    Run(R"(
        local camera = SceneObject.New("Main Camera", nil)
        camera.tag = "MainCamera"
        camera:AddComponent("Camera")
        local map = SceneObject.New("Map", nil)
        bounds = map:AddComponent("BoxCollider2D")
        bounds.size = {x = 10, y = 8}
        bounds.offset = {x = 5, y = 4}
        zone = map:AddComponent("PolygonCollider2D")
        zone.points = "0,0 2,0 2,2"
        zone.isTrigger = true
        local rig = SceneObject.New("Rig", nil)
        rig:AddComponent("CameraConfiner").boundingShape = bounds
        follow = rig:AddComponent("VirtualCamera")
        follow.orthographicSize = 4
        follow.follow = map.transform)");
    engine.RunFrame(1.0 / 60);
    // The rig gives the camera its size; the confiner keeps the 4.5 x 8 view
    // inside the 10 x 8 map.
    EXPECT_FLOAT_EQ(Eval<float>("Camera.main.transform.position.x"), 2.25f);
    EXPECT_FLOAT_EQ(Eval<float>("Camera.main.transform.position.y"), 4);
    EXPECT_FLOAT_EQ(Eval<float>("Camera.main:ScreenToWorldPoint({x = 1080, y = 1920, z = 0}).x"), 4.5f);
    EXPECT_TRUE(Eval<bool>("zone:OverlapPoint({x = 1.5, y = 0.5})"));
    EXPECT_EQ(Eval<std::string>("zone.points"), "0,0 2,0 2,2");
    platform::ScopedCapture log;
    Run(R"(zone.points = "0,0 2")");
    EXPECT_EQ(Eval<std::string>("zone.points"), "0,0 2,0 2,2");
    EXPECT_EQ(log->Lines().size(), 1u);
    Run("Camera.main.gameObject:SetActive(false)");
    EXPECT_TRUE(Eval<bool>("Camera.main == nil"));
}

}  // namespace
}  // namespace host::test
