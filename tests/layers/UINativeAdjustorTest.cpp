#include "layers/UINativeAdjustor.h"

#include <gtest/gtest.h>

#include "support/LayerFixture.h"
#include "platform/scene/Transform.h"

namespace host {
namespace {

using platform::Vec3;

class UINativeAdjustorTest : public test::LayerFixture {
protected:
    platform::Transform& Adjusted(float scale) {
        auto& object = engine->CreateObject("Icon");
        object.GetTransform().SetLocalScale({2, 2, 2});
        object.AddComponent<UINativeAdjustor>()->scale = scale;
        RunFrames(1);
        return object.GetTransform();
    }

    static void ExpectScale(Vec3 actual, Vec3 expected) {
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
        EXPECT_FLOAT_EQ(actual.z, expected.z);
    }
};

TEST_F(UINativeAdjustorTest, UndoesTheCanvasScale) {
    StartLayers();  // 1.5 pixels per unit
    ExpectScale(Adjusted(3).LocalScale(), {2, 2, 3});
}

TEST_F(UINativeAdjustorTest, FollowsTheScaleCorrectedForAWideScreen) {
    SetScreen(1536, 2048);  // 1.6 pixels per unit once the canvas is 1280 high
    StartLayers();
    ExpectScale(Adjusted(1).LocalScale(), {0.625f, 0.625f, 1 / 0.75f});
}

TEST_F(UINativeAdjustorTest, DoesNothingWithoutALayerManager) {
    EXPECT_EQ(Adjusted(3).LocalScale(), (Vec3{2, 2, 2}));
}

}  // namespace
}  // namespace host
