#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Armature.h"
#include "platform/scene/ArmatureFactory.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "platform/base/Log.h"
#include "platform/ui/Text.h"
#include "support/DeviceFixture.h"
#include "util/Util.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/ui/UIRect.h"

namespace host {
namespace {

using platform::Engine;
using platform::SceneObject;

std::vector<std::string>* gDestroyed = nullptr;

class Marker : public platform::Component {
    HOST_OBJECT(Marker, platform::Component)

public:
    void OnDestroy() override {
        if (gDestroyed) gDestroyed->push_back(Owner().Name());
    }
};

HOST_DESCRIBE_UNREGISTERED(Marker) {}

class UtilHierarchy : public test::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        gDestroyed = &destroyed;
        root = &engine.CreateObject("Root");
        a = &engine.CreateObject("A", root);
        b = &engine.CreateObject("B", a);
        c = &engine.CreateObject("C", b);
        sibling = &engine.CreateObject("Sibling", root);
    }
    void TearDown() override {
        gDestroyed = nullptr;
        DeviceFixture::TearDown();
    }

    std::vector<std::string> destroyed;
    Engine engine;
    SceneObject* root;
    SceneObject* a;
    SceneObject* b;
    SceneObject* c;
    SceneObject* sibling;

private:
    const platform::ScopedTypeRegistration mTypes{Marker::StaticType()};
};

TEST_F(UtilHierarchy, PathsFromObjectsAndTransforms) {
    EXPECT_EQ(Util::Child(root, "A/B/C"), c);
    EXPECT_EQ(Util::Child(&root->GetTransform(), "A/B"), b);
    EXPECT_EQ(Util::Find(&root->GetTransform(), "A/B/C"), &c->GetTransform());
    EXPECT_EQ(Util::Peer(a, "Sibling"), sibling);
    EXPECT_EQ(Util::Peer(&b->GetTransform(), "B/C"), c);

    EXPECT_EQ(Util::Child(root, "A/X"), nullptr);
    EXPECT_EQ(Util::Child(static_cast<SceneObject*>(nullptr), "A"), nullptr);
    EXPECT_EQ(Util::Find(nullptr, "A"), nullptr);
    EXPECT_EQ(Util::Peer(root, "A"), nullptr) << "a top object has no parent to look under";
}

TEST_F(UtilHierarchy, GetFindsTheComponentOnThePathOrNone) {
    auto* marker = c->AddComponent<Marker>();
    EXPECT_EQ(Util::Get<Marker>(root, "A/B/C"), marker);
    EXPECT_EQ(Util::Get<Marker>(&root->GetTransform(), "A/B/C"), marker);
    EXPECT_EQ(Util::Get<Marker>(root->GetComponents<platform::Transform>()[0], "A/B/C"), marker);
    EXPECT_EQ(Util::Get<Marker>(root, "A/B"), nullptr);
    EXPECT_EQ(Util::Get<Marker>(root, "nowhere"), nullptr);
    EXPECT_EQ(Util::Get<Marker>(static_cast<SceneObject*>(nullptr), "A"), nullptr);
    EXPECT_EQ(Util::Get<Marker>(static_cast<platform::Component*>(nullptr), "A"), nullptr);
}

TEST_F(UtilHierarchy, AddReplacesEveryComponentOfTheTypeAtTheEndOfTheFrame) {
    a->AddComponent<Marker>();
    a->AddComponent<Marker>();
    auto* added = Util::Add<Marker>(a);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(a->GetComponents<Marker>().size(), 3u) << "the old ones go at the end of the frame";
    engine.RunFrame(0.1);
    EXPECT_EQ(a->GetComponents<Marker>(), std::vector<Marker*>{added});
    EXPECT_EQ(Util::Add<Marker>(static_cast<SceneObject*>(nullptr)), nullptr);
}

TEST_F(UtilHierarchy, ClearChildDestroysFromTheLastChildToTheFirst) {
    for (const char* name : {"one", "two", "three"}) engine.CreateObject(name, c).AddComponent<Marker>();
    Util::ClearChild(&c->GetTransform());
    engine.RunFrame(0.1);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"three", "two", "one"}));
    EXPECT_TRUE(c->Children().empty());
    Util::ClearChild(nullptr);
}

TEST_F(UtilHierarchy, AddChildInstantiatesUnderTheParent) {
    auto prefab = platform::ObjectTemplate::Parse(
        R"({"name": "Item", "components": [{"type": "Marker"}], "children": [{"name": "Icon"}]})", "item.json");
    auto* marker = Util::AddChild<Marker>(b, prefab);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(Util::Child(b, "Item/Icon")->Parent(), &marker->Owner());
}

TEST_F(UtilHierarchy, ScreenPointsLandInTheRectangleOfAnOverlayCanvas) {
    SetFacts([](platform::DeviceFacts& f) {
        f.screenWidth = 1080;
        f.screenHeight = 1920;
    });
    auto& canvas = CreateUIObject(engine, "Canvas");
    canvas.AddComponent<platform::Canvas>();
    canvas.AddComponent<platform::CanvasScaler>()->referenceResolution = {720, 1280};
    auto& panel = CreateUIObject(engine, "Panel", &canvas);
    auto* rect = static_cast<platform::UIRect*>(&panel.GetTransform());
    rect->anchoredPosition = {100, 0};
    // The screen centre is the canvas centre; the panel sits 100 units (150 px) right of it.
    const platform::Vec2 local = Util::ScreenPointToLocalPoint(rect, {540 + 150 + 30, 960 - 60});
    EXPECT_FLOAT_EQ(local.x, 20);
    EXPECT_FLOAT_EQ(local.y, -40);
    EXPECT_EQ(Util::ScreenPointToLocal(rect, {720, 900}), local);
    EXPECT_EQ(Util::ScreenPointToWorld(rect, {12, 34}), (platform::Vec2{12, 34}));
}

TEST_F(UtilHierarchy, PlayDragonBonesCallsBackOnceWhenThePlaysAreDone) {
    auto* armature = a->AddComponent<platform::Armature>();
    armature->animationName = "idle";
    armature->duration = 0.5f;
    int calls = 0;
    Util::PlayDragonBones(a, 3, [&] { ++calls; });
    EXPECT_EQ(armature->Playing(), "idle");
    for (int frame = 0; frame < 5; ++frame) engine.RunFrame(0.25);
    EXPECT_EQ(calls, 0) << "three plays of 0.5 s take 1.5 s";
    engine.RunFrame(0.25);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(armature->IsPlaying());

    armature->Play("idle", 1);
    for (int frame = 0; frame < 4; ++frame) engine.RunFrame(0.25);
    EXPECT_EQ(calls, 1) << "the listener went with the first complete";

    Util::PlayDragonBones(a);
    EXPECT_EQ(armature->Playing(), "idle");
    Util::StopDragonBones(a);
    EXPECT_FALSE(armature->IsPlaying());
    Util::PlayDragonBones(b);  // no armature: nothing happens
    Util::PlayDragonBones(nullptr, 1, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST_F(UtilHierarchy, RemoveDragonBonesDropsSkeletonAndAtlasData) {
    platform::ArmatureFactory::AddData("hero");
    Util::RemoveDragonBones("hero");
    EXPECT_FALSE(platform::ArmatureFactory::HasSkeletonData("hero"));
    EXPECT_FALSE(platform::ArmatureFactory::HasTextureAtlasData("hero"));
}

TEST_F(UtilHierarchy, PlayMovieEndsAtOnceWithoutAScreen) {
    platform::ScopedCapture log;
    Util::PlayMovie("intro.mp4");
    EXPECT_TRUE(log->Contains("Video intro.mp4 played (no screen)"));
}

}  // namespace
}  // namespace host
