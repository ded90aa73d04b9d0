#include <gtest/gtest.h>

#include "platform/scene/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIRect.h"
#include "script/DragListener.h"
#include "script/LuaListener.h"
#include "script/PointerListener.h"
#include "support/ScriptFixture.h"

namespace host {
namespace {

using platform::PointerEventData;
using platform::SceneObject;
using platform::UIRect;

UIRect& RectOf(SceneObject& o) { return static_cast<UIRect&>(o.GetTransform()); }

// A screen canvas of 1000 x 800 pixels at one pixel per unit, with two
// panels on it and the dragged item inside the first.
class InputListenersTest : public test::ScriptFixture {
protected:
    InputListenersTest() {
        platform::DeviceFacts facts;
        facts.screenWidth = 1000;
        facts.screenHeight = 800;
        platform::Device::SetFacts(facts);
        root.AddComponent<platform::Canvas>();
        RectOf(first).anchoredPosition = {-200, 100};   // its centre at (300, 500) on the screen
        RectOf(second).anchoredPosition = {250, -150};  // at (750, 250)
        SetGlobal("item", &item);
        Run("calls = {}; function record(...) calls[#calls + 1] = {...} end");
    }

    // The one event record, now at a position.
    PointerEventData& At(platform::Vec2 position) {
        event.position = position;
        return event;
    }
    int Calls() { return Eval<int>("#calls"); }

    SceneObject& root = platform::CreateUIObject(engine, "Root");
    SceneObject& first = platform::CreateUIObject(engine, "First", &root);
    SceneObject& second = platform::CreateUIObject(engine, "Second", &root);
    SceneObject& item = platform::CreateUIObject(engine, "Item", &first);
    PointerEventData event;
};

TEST_F(InputListenersTest, PressAndReleasePassTheObjectTheEventAndTheDataInThatOrder) {
    Run(R"(
        local listener = PointerListener.Get(item, {n = 3})
        listener.PointerDown = function(go, event, data) record('down', go == item, event.position.x, data.n) end
        listener.PointerUp = function(go, event, data) record('up', go == item, event.position.x, data.n) end
    )");
    PointerListener* listener = PointerListener::Get(&item);
    listener->OnPointerDown(At({10, 20}));
    listener->OnPointerUp(At({30, 40}));
    EXPECT_EQ(Calls(), 2);
    EXPECT_TRUE(Eval<bool>("calls[1][1] == 'down' and calls[1][2] and calls[1][3] == 10 and calls[1][4] == 3"));
    EXPECT_TRUE(Eval<bool>("calls[2][1] == 'up' and calls[2][2] and calls[2][3] == 30 and calls[2][4] == 3"));
}

TEST_F(InputListenersTest, GetWithDataKeepsTheFunctionsAndReplacesOnlyTheData) {
    for (const char* listener : {"LuaListener", "PointerListener"}) {
        SCOPED_TRACE(listener);
        Run(std::string("L = ") + listener + R"(
            local first = L.Get(item, {n = 1})
            first[L == LuaListener and 'onClick' or 'PointerDown'] = record
            again = L.Get(item.transform, {n = 2})
            same = first == again and again[L == LuaListener and 'onClick' or 'PointerDown'] == record
        )");
        EXPECT_TRUE(Eval<bool>("same"));
        EXPECT_EQ(Eval<int>("again.data.n"), 2);
    }
    EXPECT_EQ(item.GetComponents<LuaListener>().size(), 1u);
    EXPECT_EQ(item.GetComponents<PointerListener>().size(), 1u);
    EXPECT_TRUE(Eval<bool>("DragListener.Get(item) == DragListener.Get(item.transform)"));
    EXPECT_EQ(item.GetComponents<DragListener>().size(), 1u);
}

TEST_F(InputListenersTest, DragEventsPassTheObjectAndTheEventAndTheDragThePosition) {
    Run(R"(
        local listener = DragListener.Get(item)
        listener.onBeginDrag = function(go, event, extra) record('begin', go == item, event.position.x, extra) end
        listener.onDrag = function(go, event, pos) record('drag', go == item, event.position.x, pos.x, pos.y) end
        listener.onEndDrag = function(go, event, extra) record('end', go == item, event.position.x, extra) end
        listener.onDrop = function(go, event, extra) record('drop', go == item, event.position.x, extra) end
    )");
    DragListener* listener = DragListener::Get(&item);
    At({310, 480});
    listener->OnBeginDrag(event);
    listener->OnDrag(event);
    listener->OnEndDrag(event);
    listener->OnDrop(event);
    ASSERT_EQ(Calls(), 4);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(Eval<bool>("calls[" + std::to_string(i) + "][2]")) << i;
    EXPECT_TRUE(Eval<bool>("calls[1][1] == 'begin' and calls[1][3] == 310 and calls[1][4] == nil"));
    // In the first panel, whose centre is at (300, 500).
    EXPECT_TRUE(
        Eval<bool>("calls[2][1] == 'drag' and calls[2][3] == 310 and calls[2][4] == 10 and calls[2][5] == -20"));
    EXPECT_TRUE(Eval<bool>("calls[3][1] == 'end' and calls[4][1] == 'drop' and calls[4][4] == nil"));
    EXPECT_EQ(listener->pos, (platform::Vec2{10, -20}));
}

TEST_F(InputListenersTest, TheFirstDragFixesTheParentUntilThatRectangleIsDestroyed) {
    Run("DragListener.Get(item).onDrag = function(go, event, pos) record(pos.x, pos.y) end");
    DragListener* listener = DragListener::Get(&item);
    EXPECT_FALSE(listener->parent) << "found on the first drag";
    At({300, 500});
    listener->OnDrag(event);
    EXPECT_EQ(listener->parent.Get(), &RectOf(first));
    EXPECT_EQ(listener->pos, (platform::Vec2{0, 0}));

    item.SetParent(&second);
    listener->OnDrag(event);
    EXPECT_EQ(listener->parent.Get(), &RectOf(first)) << "kept after the move";
    EXPECT_EQ(listener->pos, (platform::Vec2{0, 0}));

    engine.Destroy(first);
    engine.RunFrame(0.1);
    listener->OnDrag(event);
    EXPECT_EQ(listener->parent.Get(), &RectOf(second));
    EXPECT_EQ(listener->pos, (platform::Vec2{-450, 250}));
    EXPECT_EQ(Calls(), 3);
}

TEST_F(InputListenersTest, UnderAParentThatIsNoRectangleTheDragHasNoPosition) {
    Run("DragListener.Get(item).onDrag = function(go, event, pos) record(go == item, pos) end");
    DragListener* listener = DragListener::Get(&item);
    listener->pos = {7, 8};
    item.SetParent(&engine.CreateObject("Plain"));
    At({300, 500});
    listener->OnDrag(event);
    ASSERT_EQ(Calls(), 1);
    EXPECT_TRUE(Eval<bool>("calls[1][1] and calls[1][2] == nil"));
    EXPECT_EQ(listener->pos, (platform::Vec2{7, 8})) << "left as it was";
    EXPECT_FALSE(listener->parent);

    item.SetParent(&second);  // the next drag looks again
    listener->OnDrag(event);
    EXPECT_EQ(listener->parent.Get(), &RectOf(second));
}

TEST_F(InputListenersTest, ThePositionIsSeenThroughTheEventsEnterCamera) {
    Run("DragListener.Get(item).onDrag = function() end");
    SceneObject& eye = engine.CreateObject("Camera");
    auto& camera = *eye.AddComponent<platform::Camera>();
    camera.orthographicSize = 400;  // one world unit a pixel, the view centred on the camera
    eye.GetTransform().SetLocalPosition({100, 0, -10});
    At({300, 500});
    event.enterEventCamera = &camera;
    DragListener::Get(&item)->OnDrag(event);
    // The screen point (300, 500) is 200 pixels left of the screen's centre and
    // 100 above it: the world point (-100, 100), 400 units left of and below
    // the panel's centre.
    EXPECT_EQ(DragListener::Get(&item)->pos, (platform::Vec2{-400, -400}));
}

TEST_F(InputListenersTest, ListenersLetGoOfTheirFunctionsWhenDestroyed) {
    Run(R"(
        local pointer = PointerListener.Get(item, {n = 1})
        pointer.PointerDown = function() end
        pointer.PointerUp = function() end
        local drag = DragListener.Get(item)
        drag.onBeginDrag = function() end
        drag.onDrag = function() end
        drag.onEndDrag = function() end
        drag.onDrop = function() end
        held = setmetatable({pointer.PointerDown, pointer.PointerUp, drag.onBeginDrag, drag.onDrag, drag.onEndDrag,
                             drag.onDrop}, {__mode = 'v'})
        function alive() collectgarbage(); collectgarbage(); local n = 0 for _ in pairs(held) do n = n + 1 end return n end
    )");
    EXPECT_EQ(Eval<int>("alive()"), 6);
    engine.Destroy(item);
    engine.RunFrame(0.1);
    EXPECT_EQ(Eval<int>("alive()"), 0);
}

}  // namespace
}  // namespace host
