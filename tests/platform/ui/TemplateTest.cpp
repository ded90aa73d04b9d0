// Templates building object trees, UI rectangles among them.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "support/Probe.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

using testing::ElementsAre;

const char* const kPanel = R"({
  "name": "Panel", "tag": "UIRoot",
  "components": [
    {"type": "Probe", "count": 3, "ratio": 0.25, "label": "h\u00e9llo", "flag": true,
     "offset": [1.5, -2], "tint": [1, 0.5, 0.25]},
    {"type": "Recorder"}
  ],
  "children": [
    {"name": "Title", "components": [{"type": "UIRect", "sizeDelta": [200, 40]}, {"type": "Probe", "label": "title"}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Recorder"}],
     "children": [{"name": "Deep", "components": [{"type": "Recorder"}]}]}
  ]
})";

// Templates of the test's own components, with UI rectangles among them.
class TemplateTest : public EngineTest {
    const ScopedTypeRegistration mTypes{Probe::StaticType(), Recorder::StaticType()};
};

TEST_F(TemplateTest, BuildsTheTreeWithItsFieldsBeforeAnyHook) {
    SceneObject* panel = &ObjectTemplate::Parse(kPanel, "panel.json").Instantiate(engine);
    ASSERT_NE(panel, nullptr);
    EXPECT_THAT(TakeCalls(), ElementsAre("Panel.Awake", "Panel.OnEnable"));
    ASSERT_EQ(engine.Roots().size(), 1u);
    EXPECT_EQ(engine.Roots()[0].get(), panel);
    EXPECT_EQ(panel->Tag(), "UIRoot");

    const auto* probe = panel->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 3);
    EXPECT_EQ(probe->ratio, 0.25f);
    EXPECT_EQ(probe->label, "h\xc3\xa9llo");
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->offset, (Vec2{1.5f, -2}));
    EXPECT_EQ(probe->tint, (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(probe->seen.count, 3);
    EXPECT_EQ(probe->seen.label, "h\xc3\xa9llo");
    EXPECT_EQ(probe->seen.children, 2u);
    EXPECT_EQ(probe->seen.firstChildLabel, "title");

    SceneObject* title = panel->Find("Title");
    ASSERT_NE(title, nullptr);
    auto* rect = dynamic_cast<UIRect*>(&title->GetTransform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->sizeDelta, (Vec2{200, 40}));
    EXPECT_EQ(title->GetComponent<Probe>()->seen.label, "title");
    EXPECT_EQ(title->Tag(), "Untagged");
    EXPECT_EQ(typeid(panel->GetTransform()), typeid(Transform));

    // The inactive branch wakes when it is activated.
    SceneObject* hidden = panel->Find("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_TRUE(panel->Find("Hidden/Deep")->ActiveSelf());
    EXPECT_FALSE(panel->Find("Hidden/Deep")->ActiveInHierarchy());
    hidden->SetActive(true);
    EXPECT_THAT(TakeCalls(), ElementsAre("Hidden.Awake", "Hidden.OnEnable", "Deep.Awake", "Deep.OnEnable"));
}

TEST_F(TemplateTest, EachInstanceIsItsOwnTree) {
    const auto panel = ObjectTemplate::Parse(kPanel, "panel.json");
    SceneObject& holder = engine.CreateObject("Holder");
    SceneObject* first = &panel.Instantiate(engine, &holder);
    SceneObject* second = &panel.Instantiate(engine, &holder);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->Parent(), &holder);
    EXPECT_EQ(holder.Children().size(), 2u);
    first->GetComponent<Probe>()->count = 7;
    EXPECT_EQ(second->GetComponent<Probe>()->count, 3);
}

TEST_F(TemplateTest, ADisabledComponentOnlyAwakes) {
    ObjectTemplate::Parse(R"({"name": "A", "components": [{"type": "Recorder", "enabled": false}]})", "a.json").Instantiate(engine);
    engine.RunFrame(0);
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Awake"));
}

TEST_F(TemplateTest, FieldsAreSetInTheOrderWritten) {
    // Offsets work on the anchors, pivot and size already set, so the order matters.
    SceneObject* frame = &ObjectTemplate::Parse(R"({"name": "Frame", "components": [
        {"type": "UIRect", "sizeDelta": [400, 300]}]})", "frame.json").Instantiate(engine);
    SceneObject* inset = &ObjectTemplate::Parse(R"({"name": "Inset", "components": [
        {"type": "UIRect", "sizeDelta": [0, 0], "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0],
         "offsetMin": [10, 20], "offsetMax": [-30, -40]}]})", "inset.json").Instantiate(engine, frame);
    const auto& rect = static_cast<const UIRect&>(inset->GetTransform());
    EXPECT_EQ(rect.OffsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(rect.OffsetMax(), (Vec2{-30, -40}));
    EXPECT_EQ(rect.GetRect(), (Rect{0, 0, 360, 240}));
}

}  // namespace
}  // namespace host::platform
