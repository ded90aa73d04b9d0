#include "boot/PreloadView.h"

#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/BootedHostFixture.h"
#include "boot/PreloadMediator.h"
#include "core/NotiConst.h"
#include "core/PreloadViewData.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/templates/TemplateLibrary.h"

namespace host {
namespace {

std::shared_ptr<PreloadViewData> Progress(std::string label, float progress) {
    return std::make_shared<PreloadViewData>(PreloadViewData{std::move(label), progress});
}

class PreloadViewTest : public test::BootedHostFixture {
protected:
    void SetUp() override {
        BootedHostFixture::SetUp();
        screen = platform::TemplateLibrary::Of(*engine).Instantiate("PreloadView");
        ASSERT_NE(screen, nullptr);
        view = screen->GetComponent<PreloadView>();
        ASSERT_NE(view, nullptr);
    }

    const std::string& ShownText() const { return screen->Find("Progress/Text")->GetComponent<platform::Text>()->text; }
    float Fill() const { return screen->Find("Progress/Slider")->GetComponent<platform::Image>()->FillAmount(); }

    platform::SceneObject* screen = nullptr;
    PreloadView* view = nullptr;
};

struct ProgressCase {
    float progress;
    const char* text;
    float fill;
};

TEST_F(PreloadViewTest, ShowsTheLabelAndTheProgressAsAPercentage) {
    const ProgressCase cases[] = {
        {-1, "Loading", 0},
        {0, "Loading... 0%", 0},
        {0.5f, "Loading... 50%", 0.5f},
        {1, "Loading... 100%", 1},
        {0.125f, "Loading... 13%", 0.125f},  // halves round away from zero
        {0.994f, "Loading... 99%", 0.994f},
        {std::numeric_limits<float>::quiet_NaN(), "Loading", 0},  // no progress to show
    };
    RunFrames(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        view->SetData(Progress("Loading", c.progress));
        EXPECT_EQ(ShownText(), c.text);
        EXPECT_FLOAT_EQ(Fill(), c.fill);
    }
}

TEST_F(PreloadViewTest, DataSetBeforeStartIsShownWhenTheViewStarts) {
    view->SetData(Progress("Checking", 0.25f));
    EXPECT_EQ(ShownText(), "");
    EXPECT_EQ(Fill(), 0);

    RunFrames(1);
    EXPECT_EQ(ShownText(), "Checking... 25%");
    EXPECT_FLOAT_EQ(Fill(), 0.25f);
}

TEST_F(PreloadViewTest, TheMediatorHandsProgressToTheScreen) {
    Boot();
    auto* mediator = Facade().RetrieveMediator(PreloadMediator::NAME);
    ASSERT_NE(mediator, nullptr);
    platform::SceneObject& shown = mediator->ViewComponent()->Owner();
    auto* text = shown.Find("Progress/Text")->GetComponent<platform::Text>();

    // One record, changed and sent again, as the boot flow does.
    auto data = Progress("Downloading", 0.1f);
    Facade().SendNotification(NotiConst::UPDATE_PROGRESS, data);
    RunFrames(1);
    EXPECT_EQ(text->text, "Downloading... 10%");

    data->progress = 0.75f;
    Facade().SendNotification(NotiConst::UPDATE_PROGRESS, data);
    EXPECT_EQ(text->text, "Downloading... 75%");

    data->label = "Done";
    data->progress = -1;
    Facade().SendNotification(NotiConst::UPDATE_FINISH, data);
    EXPECT_EQ(text->text, "Done");
}

}  // namespace
}  // namespace host
