#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/base/Log.h"
#include "platform/scene/Transform.h"

namespace host::platform {
namespace {

using testing::ElementsAre;

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

std::vector<std::string> Names(const std::vector<std::unique_ptr<SceneObject>>& objects) {
    std::vector<std::string> names;
    for (auto& o : objects) names.push_back(o->Name());
    return names;
}

// UI/Panel/Button, UI/Panel/Label, UI/Other and Button at the top.
class HierarchyTest : public EngineTest {
protected:
    SceneObject& ui = engine.CreateObject("UI");
    SceneObject& panel = engine.CreateObject("Panel", &ui);
    SceneObject& button = engine.CreateObject("Button", &panel);
    SceneObject& label = engine.CreateObject("Label", &panel);
    SceneObject& other = engine.CreateObject("Other", &ui);
    SceneObject& topButton = engine.CreateObject("Button");
};

TEST_F(HierarchyTest, ChildrenAreFoundByRelativePath) {
    EXPECT_EQ(ui.Find("Panel"), &panel);
    EXPECT_EQ(ui.Find("Panel/Button"), &button);
    EXPECT_EQ(ui.Find("Panel/Label"), &label);
    EXPECT_EQ(panel.Find("Label"), &label);
    EXPECT_EQ(ui.Find("Button"), nullptr);  // not a direct child
    EXPECT_EQ(ui.Find("Panel/Nope"), nullptr);
    EXPECT_EQ(ui.Find("Other/Button"), nullptr);
    EXPECT_EQ(ui.GetTransform().Find("Panel/Label"), &label.GetTransform());
    EXPECT_EQ(ui.GetTransform().Find("Nope"), nullptr);
    EXPECT_EQ(button.Path(), "UI/Panel/Button");
    EXPECT_EQ(&button.Root(), &ui);
    EXPECT_EQ(ui.GetTransform().ChildCount(), 2);
    EXPECT_EQ(ui.GetTransform().GetChild(1), &other.GetTransform());
    EXPECT_EQ(ui.GetTransform().GetChild(2), nullptr);
    EXPECT_EQ(button.GetTransform().Parent(), &panel.GetTransform());
}

TEST_F(HierarchyTest, EngineFindsActiveObjectsByNameOrPath) {
    EXPECT_EQ(engine.Find("Label"), &label);
    EXPECT_EQ(engine.Find("Button"), &button);  // the first in depth-first order
    EXPECT_EQ(engine.Find("UI/Panel/Button"), &button);
    EXPECT_EQ(engine.Find("Panel/Button"), nullptr);  // a path starts at the top
    EXPECT_EQ(engine.Find("Nope"), nullptr);

    panel.SetActive(false);
    EXPECT_EQ(engine.Find("Button"), &topButton);
    EXPECT_EQ(engine.Find("UI/Panel/Button"), nullptr);
    EXPECT_EQ(engine.Find("Panel"), nullptr);
    EXPECT_EQ(engine.Find("UI/Other"), &other);
}

TEST_F(HierarchyTest, ObjectsAreFoundByTag) {
    label.SetTag("Finish");
    topButton.SetTag("Finish");
    EXPECT_EQ(engine.FindWithTag("Finish"), &label);
    EXPECT_THAT(engine.FindObjectsWithTag("Finish"), ElementsAre(&label, &topButton));
    EXPECT_EQ(engine.FindWithTag("Player"), nullptr);
    EXPECT_EQ(other.Tag(), "Untagged");

    panel.SetActive(false);
    EXPECT_THAT(engine.FindObjectsWithTag("Finish"), ElementsAre(&topButton));
}

TEST_F(HierarchyTest, SetParentKeepsLocalOrWorldValues) {
    Transform& pivot = engine.CreateObject("Pivot").GetTransform();
    pivot.SetLocalPosition({10, 20, 0});
    pivot.SetLocalRotation(90);
    pivot.SetLocalScale({2, 2, 1});
    Transform& kept = engine.CreateObject("Kept").GetTransform();
    kept.SetLocalPosition({5, 5, 0});
    Transform& moved = engine.CreateObject("Moved").GetTransform();
    moved.SetLocalPosition({5, 5, 0});

    // Keeping the world values: the point (5, 5) seen from the pivot.
    kept.SetParent(&pivot);
    ExpectNear(kept.Position(), {5, 5, 0});
    ExpectNear(kept.LocalPosition(), {-7.5f, 2.5f, 0});
    EXPECT_NEAR(kept.LocalRotation(), -90, 1e-4f);
    EXPECT_NEAR(kept.Rotation(), 0, 1e-4f);
    ExpectNear(kept.LocalScale(), {0.5f, 0.5f, 1});
    ExpectNear(kept.LossyScale(), {1, 1, 1});

    // Keeping the local values: the object moves with its new parent.
    moved.SetParent(&pivot, false);
    ExpectNear(moved.LocalPosition(), {5, 5, 0});
    ExpectNear(moved.Position(), {0, 30, 0});
    EXPECT_NEAR(moved.Rotation(), 90, 1e-4f);
    ExpectNear(moved.LossyScale(), {2, 2, 1});

    kept.SetParent(nullptr);
    ExpectNear(kept.LocalPosition(), {5, 5, 0});
    EXPECT_NEAR(kept.LocalRotation(), 0, 1e-4f);
    ExpectNear(kept.LocalScale(), {1, 1, 1});
    EXPECT_EQ(kept.Parent(), nullptr);
}

TEST_F(HierarchyTest, SiblingIndexOrdersChildrenAndRoots) {
    SceneObject& third = engine.CreateObject("Third", &panel);
    EXPECT_EQ(third.SiblingIndex(), 2);
    third.SetSiblingIndex(0);
    EXPECT_THAT(Names(panel.Children()), ElementsAre("Third", "Button", "Label"));
    third.SetSiblingIndex(99);
    EXPECT_THAT(Names(panel.Children()), ElementsAre("Button", "Label", "Third"));
    EXPECT_EQ(label.SiblingIndex(), 1);

    topButton.SetSiblingIndex(0);
    EXPECT_THAT(Names(engine.Roots()), ElementsAre("Button", "UI"));
    EXPECT_EQ(ui.SiblingIndex(), 1);

    // A new parent takes the object as its last child.
    button.SetParent(&other);
    label.SetParent(&other);
    EXPECT_THAT(Names(other.Children()), ElementsAre("Button", "Label"));
    EXPECT_THAT(Names(panel.Children()), ElementsAre("Third"));
}

TEST_F(HierarchyTest, AnObjectCannotMoveUnderItself) {
    Transform& uiTransform = ui.GetTransform();
    uiTransform.SetLocalPosition({1, 1, 0});
    button.GetTransform().SetLocalRotation(30);
    button.GetTransform().SetLocalScale({2, 2, 1});
    button.GetTransform().SetLocalPosition({3, 4, 0});

    ScopedCapture capture;
    ui.SetParent(&ui);
    ui.SetParent(&button);
    uiTransform.SetParent(&button.GetTransform());
    EXPECT_THAT(capture->Texts(), ElementsAre("Cannot make UI a child of its own descendant UI",
                                              "Cannot make UI a child of its own descendant UI/Panel/Button",
                                              "Cannot make UI a child of its own descendant UI/Panel/Button"));
    EXPECT_EQ(ui.Parent(), nullptr);
    EXPECT_EQ(button.Parent(), &panel);
    EXPECT_THAT(Names(engine.Roots()), ElementsAre("UI", "Button"));
    // The refused move leaves the transform as it was.
    ExpectNear(uiTransform.LocalPosition(), {1, 1, 0});
    EXPECT_EQ(uiTransform.LocalRotation(), 0);
    ExpectNear(uiTransform.LocalScale(), {1, 1, 1});
}

}  // namespace
}  // namespace host::platform
