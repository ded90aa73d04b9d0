// The view base finding the UI's components: a test at the level that sees both.
#include "core/BaseView.h"

#include <any>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/lua/TypeBuilder.h"

namespace host {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Keeps every value it commits.
class ProbeView : public BaseView {
    HOST_OBJECT(ProbeView, BaseView)

public:
    void CommitData() override { commits.push_back(std::any_cast<int>(Data())); }

    std::vector<int> commits;
};

HOST_DESCRIBE_UNREGISTERED(ProbeView) {}

class BaseViewTest : public testing::Test {
protected:
    BaseViewTest() {
        auto& object = engine.CreateObject("View");
        auto& label = engine.CreateObject("Label", &engine.CreateObject("Panel", &object));
        text = label.AddComponent<platform::Text>();
        view = object.AddComponent<ProbeView>();
    }

    platform::Engine engine;
    platform::Text* text;
    ProbeView* view;
};

TEST_F(BaseViewTest, DataSetBeforeStartIsCommittedOnceAtStart) {
    view->SetData(1);
    view->SetData(2);
    EXPECT_THAT(view->commits, IsEmpty());

    engine.RunFrame(0.25);
    EXPECT_THAT(view->commits, ElementsAre(2));
    engine.RunFrame(0.25);
    EXPECT_THAT(view->commits, ElementsAre(2));
}

TEST_F(BaseViewTest, DataSetAfterStartIsCommittedAtOnce) {
    engine.RunFrame(0.25);
    EXPECT_THAT(view->commits, IsEmpty()) << "nothing to commit at start";

    view->SetData(3);
    view->SetData(4);
    EXPECT_THAT(view->commits, ElementsAre(3, 4));
    EXPECT_EQ(std::any_cast<int>(view->Data()), 4);
}

TEST_F(BaseViewTest, FindChildByTypeByTypeNameAndByTypeInfo) {
    EXPECT_EQ(view->FindChild<platform::Text>("Panel/Label"), text);
    EXPECT_EQ(view->FindChild("Panel/Label", "Text"), text);
    EXPECT_EQ(view->FindChild("Panel/Label", platform::Text::StaticType()), text);
    EXPECT_EQ(view->FindChild<platform::Graphic>("Panel/Label"), text) << "a base type finds it too";
}

TEST_F(BaseViewTest, FindChildGivesNoneForAMissingPathOrComponent) {
    EXPECT_EQ(view->FindChild<platform::Text>("Panel/Other"), nullptr);
    EXPECT_EQ(view->FindChild<platform::Text>("Label"), nullptr) << "paths are relative to the view";
    EXPECT_EQ(view->FindChild<platform::Image>("Panel/Label"), nullptr);
    EXPECT_EQ(view->FindChild("Panel/Label", "Image"), nullptr);
    EXPECT_EQ(view->FindChild("Panel/Label", "NoSuchType"), nullptr);
}

}  // namespace
}  // namespace host
