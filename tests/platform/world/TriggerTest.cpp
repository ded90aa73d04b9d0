#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/BoxCollider2D.h"
#include "platform/world/PolygonCollider2D.h"
#include "platform/world/Rigidbody2D.h"
#include "support/EngineFixture.h"

namespace host::platform {

// Notes the trigger contacts its object hears, with the other object's name.
class TriggerListener : public Component {
    HOST_OBJECT(TriggerListener, Component)

public:
    std::vector<std::string> heard;
    void OnTriggerEnter2D(Collider2D& other) override { heard.push_back("enter " + other.Owner().Name()); }
    void OnTriggerExit2D(Collider2D& other) override { heard.push_back("exit " + other.Owner().Name()); }
};

HOST_DESCRIBE_UNREGISTERED(TriggerListener) {}

namespace {

class TriggerTest : public EngineTest {
protected:
    // A zone of 2 x 2 around (5, 0) and a walker of 0.5 x 0.5 that moves.
    TriggerTest() {
        SceneObject& z = engine.CreateObject("door_12");
        z.GetTransform().SetLocalPosition({5, 0, 0});
        zone = z.AddComponent<BoxCollider2D>();
        zone->SetSize({2, 2});
        zone->isTrigger = true;
        zoneHeard = z.AddComponent<TriggerListener>();
        SceneObject& w = engine.CreateObject("Hero");
        w.AddComponent<Rigidbody2D>();
        walker = w.AddComponent<BoxCollider2D>();
        walker->SetSize({0.5f, 0.5f});
        heard = w.AddComponent<TriggerListener>();
    }

    // Puts the walker at x and runs one frame of one fixed step.
    void WalkTo(float x) {
        walker->GetTransform().SetLocalPosition({x, 0, 0});
        engine.RunFrame(0.02);
    }

    BoxCollider2D* zone;
    BoxCollider2D* walker;
    TriggerListener* zoneHeard;
    TriggerListener* heard;
};

using Heard = std::vector<std::string>;

TEST_F(TriggerTest, EachCrossingIsHeardOnceOnBothSidesInTheFixedStep) {
    for (float x = 0; x <= 10; x += 0.25f) WalkTo(x);
    EXPECT_EQ(heard->heard, (Heard{"enter door_12", "exit door_12"}));
    EXPECT_EQ(zoneHeard->heard, (Heard{"enter Hero", "exit Hero"}));
    // Back across, with frames too short for a fixed step: the contact is
    // found in the step, not in the frame.
    heard->heard.clear();
    walker->GetTransform().SetLocalPosition({5, 0, 0});
    engine.RunFrame(0.005);
    EXPECT_TRUE(heard->heard.empty());
    engine.RunFrame(0.015);
    EXPECT_EQ(heard->heard, (Heard{"enter door_12"}));
    for (int i = 0; i < 20; ++i) WalkTo(5 + static_cast<float>(i) * 0.01f);  // moving inside
    EXPECT_EQ(heard->heard, (Heard{"enter door_12"}));
}

TEST_F(TriggerTest, StaticObjectsAndPlainCollidersHearNothing) {
    walker->Owner().GetComponent<Rigidbody2D>()->SetEnabled(false);  // both static now
    WalkTo(5);
    WalkTo(5.5f);
    EXPECT_TRUE(heard->heard.empty());
    walker->Owner().GetComponent<Rigidbody2D>()->SetEnabled(true);
    zone->isTrigger = false;  // neither is a trigger
    WalkTo(0);
    WalkTo(5);
    EXPECT_TRUE(heard->heard.empty());
    zone->isTrigger = true;
    WalkTo(0);
    WalkTo(5);
    EXPECT_EQ(heard->heard, (Heard{"enter door_12"}));
}

TEST_F(TriggerTest, DisablingOrDestroyingAColliderInsideEndsTheContactAtOnce) {
    WalkTo(5);
    ASSERT_EQ(heard->heard, (Heard{"enter door_12"}));
    zone->SetEnabled(false);
    EXPECT_EQ(heard->heard, (Heard{"enter door_12", "exit door_12"}));
    zone->SetEnabled(true);
    WalkTo(5);
    EXPECT_EQ(heard->heard, (Heard{"enter door_12", "exit door_12", "enter door_12"}));
    engine.Destroy(zone->Owner());
    engine.RunFrame(0.02);
    EXPECT_EQ(heard->heard.back(), "exit door_12");
    WalkTo(6);
    EXPECT_EQ(heard->heard.size(), 4u);
}

TEST_F(TriggerTest, APolygonZoneThatIsNotConvexCountsAsOneShape) {
    // An L of three unit squares: (4..6, -1..0) and (4..5, 0..1).
    zone->SetEnabled(false);
    SceneObject& l = engine.CreateObject("corner_1");
    auto& polygon = *l.AddComponent<PolygonCollider2D>();
    polygon.SetPointText("4,-1 6,-1 6,0 5,0 5,1 4,1");
    polygon.isTrigger = true;
    walker->SetSize({0.2f, 0.2f});
    for (float y = -2; y <= 2; y += 0.25f) {
        walker->GetTransform().SetLocalPosition({4.5f, y, 0});
        engine.RunFrame(0.02);
    }
    EXPECT_EQ(heard->heard, (Heard{"enter corner_1", "exit corner_1"}));
    EXPECT_TRUE(polygon.OverlapPoint({4.5f, 0.5f}));
    EXPECT_FALSE(polygon.OverlapPoint({5.5f, 0.5f}));
    const Rect bounds = polygon.Bounds();
    EXPECT_EQ(bounds, (Rect{4, -1, 2, 2}));
}

TEST_F(TriggerTest, MalformedPolygonPointsAreLoggedAndKept) {
    SceneObject& o = engine.CreateObject("Zone");
    auto& polygon = *o.AddComponent<PolygonCollider2D>();
    polygon.SetPointText("0,0 1,0 1,1");
    for (const char* text : {"0,0 1,0", "0,0 1 1,1", "a,b c,d e,f", "0,0 1,0 1,nan"}) {
        SCOPED_TRACE(text);
        ScopedCapture log;
        polygon.SetPointText(text);
        EXPECT_EQ(log->Lines().size(), 1u);
        EXPECT_EQ(polygon.PointText(), "0,0 1,0 1,1");
    }
}

}  // namespace
}  // namespace host::platform
