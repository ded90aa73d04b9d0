// The layer manager's insets as the desktop back end draws them.
#include <gtest/gtest.h>

#include "layers/LayerManager.h"
#include "platform/ui/Image.h"
#include "support/DrawFixture.h"

namespace host::platform::desktop {
namespace {

class WideScreenTest : public DrawTest {
protected:
    WideScreenTest() : DrawTest(1536, 2048) {}
};

TEST_F(WideScreenTest, TheInsetLayersLeaveTheOverlayVisibleOnBothSides) {
    root->SetTag("UIRoot");
    for (const char* name : {"UIBackground", "UIModule", "UIWindow", "UIPopup", "UIEffect"}) Stretched(name, *root);
    auto& manager = *engine.CreateObject("Host").AddComponent<LayerManager>();
    manager.Initialize();
    ASSERT_NE(manager.UIBackground(), nullptr);
    Fill("Backdrop", manager.UIBackground()->Owner(), kGreen);
    Draw();

    const Color32 overlay = ToColor32(engine.Find("UIRoot/WideView")->GetComponent<Image>()->color);
    // 1.6 pixels per unit once the canvas is 1280 units high: a column of
    // 720 units is 1152 pixels, 192 pixels in from either side.
    const int row = 1024;
    for (int x : {0, 96, 190, 1346, 1440, 1535}) EXPECT_EQ(Pixel(x, row), overlay) << "at x " << x;
    for (int x : {194, 768, 1342}) EXPECT_EQ(Pixel(x, row), ToColor32(kGreen)) << "at x " << x;
}

}  // namespace
}  // namespace host::platform::desktop
