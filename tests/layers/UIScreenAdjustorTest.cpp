#include "layers/UIScreenAdjustor.h"

#include <string>

#include <gtest/gtest.h>

#include "support/LayerFixture.h"
#include "platform/scene/Transform.h"

namespace host {
namespace {

using platform::Vec3;

struct ScreenCase {
    int width, height;
    Vec3 scale;  // what an object scaled (2, 2, 2) ends with
};

class UIScreenAdjustorTest : public test::LayerFixture, public testing::WithParamInterface<ScreenCase> {
protected:
    platform::Transform& Adjusted() {
        auto& object = engine->CreateObject("Art");
        object.GetTransform().SetLocalScale({2, 2, 2});
        object.AddComponent<UIScreenAdjustor>();
        RunFrames(1);
        return object.GetTransform();
    }
};

// 1080 x 2340 is 720 x 1560 units: 0.5625 / (720 / 1560) = 1.21875. The
// design screen and a wide one (a column of 720 x 1280) are left alone.
INSTANTIATE_TEST_SUITE_P(Screens, UIScreenAdjustorTest,
                         testing::Values(ScreenCase{1080, 2340, {1.21875f, 1.21875f, 1}},
                                         ScreenCase{1080, 1920, {2, 2, 2}}, ScreenCase{1536, 2048, {2, 2, 2}}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_P(UIScreenAdjustorTest, ScalesArtMadeForTheDesignToTheScreen) {
    SetScreen(GetParam().width, GetParam().height);
    StartLayers();
    const Vec3 scale = Adjusted().LocalScale();
    EXPECT_FLOAT_EQ(scale.x, GetParam().scale.x);
    EXPECT_FLOAT_EQ(scale.y, GetParam().scale.y);
    EXPECT_FLOAT_EQ(scale.z, GetParam().scale.z);
}

TEST_F(UIScreenAdjustorTest, DoesNothingWithoutALayerManager) {
    EXPECT_EQ(Adjusted().LocalScale(), (Vec3{2, 2, 2}));
}

}  // namespace
}  // namespace host
