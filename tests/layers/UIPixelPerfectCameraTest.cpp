#include "layers/UIPixelPerfectCamera.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/HostFixture.h"
#include "platform/scene/Camera.h"

namespace host {
namespace {

using testing::ElementsAre;

struct CameraCase {
    int screenHeight;
    int ppuScale;
    int pixelsPerUnit;
    float size;
    const char* line;
};

class UIPixelPerfectCameraTest : public test::HostFixture, public testing::WithParamInterface<CameraCase> {
protected:
    void Run(int ppuScale, int pixelsPerUnit) {
        auto* sizer = engine->CreateObject("Sizer").AddComponent<UIPixelPerfectCamera>();
        sizer->ppuScale = ppuScale;
        sizer->pixelsPerUnit = pixelsPerUnit;
        log->Clear();
        RunFrames(1);
    }
};

INSTANTIATE_TEST_SUITE_P(Screens, UIPixelPerfectCameraTest,
                         testing::Values(CameraCase{1920, 2, 32, 15, "######:15"},
                                         CameraCase{1280, 2, 32, 10, "######:10"},
                                         CameraCase{1920, 1, 16, 60, "######:60"},
                                         CameraCase{1000, 2, 32, 7.8125f, "######:7.8125"},
                                         // 1000 / 6 rounded to single precision, then halved
                                         CameraCase{1000, 2, 3, 83.333336f, "######:83.3333358764648"}),
                         [](const auto& info) {
                             const CameraCase& c = info.param;
                             return std::string("h")
                                 .append(std::to_string(c.screenHeight))
                                 .append("_scale")
                                 .append(std::to_string(c.ppuScale))
                                 .append("_ppu")
                                 .append(std::to_string(c.pixelsPerUnit));
                         });

TEST_P(UIPixelPerfectCameraTest, SizesTheMainCameraAndLogsTheSize) {
    const CameraCase c = GetParam();
    SetScreen(1080, c.screenHeight);
    auto& cameraObject = engine->CreateObject("Camera");
    cameraObject.SetTag("MainCamera");
    auto* camera = cameraObject.AddComponent<platform::Camera>();

    Run(c.ppuScale, c.pixelsPerUnit);
    EXPECT_EQ(camera->orthographicSize, c.size);
    EXPECT_THAT(log->Texts(), ElementsAre(c.line));
}

TEST_F(UIPixelPerfectCameraTest, WithoutAMainCameraOnlyLogs) {
    auto* other = engine->CreateObject("Other").AddComponent<platform::Camera>();
    Run(2, 32);
    EXPECT_EQ(other->orthographicSize, 5) << "not tagged MainCamera";
    EXPECT_THAT(log->Texts(), ElementsAre("######:15"));
}

}  // namespace
}  // namespace host
