// The event system on a real engine: boxes on screen canvases of 200 x 200
// pixels at scale 1, so that UI units are screen pixels, and small handler
// components that write what they hear into one list.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/base/Log.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string> gHeard;

// Writes "<object>.<event>" and then runs its action, so that a test can act
// from inside a handler.
class Listening : public Component {
    HOST_OBJECT(Listening, Component)

public:
    std::function<void(std::string_view event, PointerEventData* data)> action;

protected:
    void Heard(std::string_view event, PointerEventData* data = nullptr) {
        gHeard.push_back(Owner().Name() + "." + std::string(event));
        if (action) action(event, data);
    }
};

class Presses : public Listening, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
    HOST_OBJECT(Presses, Listening)

public:
    void OnPointerDown(PointerEventData& e) override { Heard("down", &e); }
    void OnPointerUp(PointerEventData& e) override { Heard("up", &e); }
    void OnPointerClick(PointerEventData& e) override { Heard("click", &e); }
};

class Clicks : public Listening, public IPointerClickHandler {
    HOST_OBJECT(Clicks, Listening)

public:
    void OnPointerClick(PointerEventData& e) override { Heard("click", &e); }
};

class Drags : public Listening,
              public IInitializePotentialDragHandler,
              public IBeginDragHandler,
              public IDragHandler,
              public IEndDragHandler {
    HOST_OBJECT(Drags, Listening)

public:
    void OnInitializePotentialDrag(PointerEventData& e) override { Heard("potential", &e); }
    void OnBeginDrag(PointerEventData& e) override { Heard("begin", &e); }
    void OnDrag(PointerEventData& e) override { Heard("drag", &e); }
    void OnEndDrag(PointerEventData& e) override { Heard("end", &e); }
};

class Drops : public Listening, public IDropHandler, public IScrollHandler {
    HOST_OBJECT(Drops, Listening)

public:
    void OnDrop(PointerEventData& e) override { Heard("drop", &e); }
    void OnScroll(PointerEventData& e) override { Heard("scroll", &e); }
};

// A text field's way: selects itself when pressed.
class Field : public Listening, public IPointerDownHandler, public ISelectHandler, public IKeyboardHandler {
    HOST_OBJECT(Field, Listening)

public:
    void OnPointerDown(PointerEventData&) override { GetEngine().Service<EventSystem>().SetSelected(&Owner()); }
    void OnSelect() override { Heard("select"); }
    void OnDeselect() override { Heard("deselect"); }
    void OnKey(Key key) override { Heard(key == Key::Enter ? "key Enter" : "key"); }
    void OnTextInput(std::string_view utf8) override { Heard("text " + std::string(utf8)); }
};

HOST_DESCRIBE(Listening) {}
HOST_DESCRIBE(Presses) {}
HOST_DESCRIBE(Clicks) {}
HOST_DESCRIBE(Drags) {}
HOST_DESCRIBE(Drops) {}
HOST_DESCRIBE(Field) {}

class EventSystemTest : public EngineTest {
protected:
    EventSystemTest() {
        DeviceFacts facts;
        facts.screenWidth = 200;
        facts.screenHeight = 200;
        Device::SetFacts(facts);
        gHeard.clear();
    }

    SceneObject& NewCanvas(const std::string& name, int sortingOrder, SceneObject* parent = nullptr) {
        SceneObject& object = CreateUIObject(engine, name, parent);
        auto& canvas = *object.AddComponent<Canvas>();
        canvas.sortingOrder = sortingOrder;
        object.AddComponent<GraphicRaycaster>();
        if (parent) Place(object, {0, 0, 200, 200});
        return object;
    }
    // An image whose lower-left corner is at (x, y) of a screen-sized parent.
    SceneObject& Box(const std::string& name, SceneObject& parent, Rect r) {
        SceneObject& object = CreateUIObject(engine, name, &parent);
        Place(object, r);
        object.AddComponent<Image>();
        return object;
    }
    static void Place(SceneObject& object, Rect r) {
        auto& rect = static_cast<UIRect&>(object.GetTransform());
        rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
        rect.anchoredPosition = r.min();
        rect.sizeDelta = r.size();
    }
    std::string Hit(Vec2 p) {
        SceneObject* hit = events.Raycast(p);
        return hit ? hit->Name() : "nothing";
    }

    void Push(InputRecord record) {
        Input::Of(engine).Push(std::move(record));
        engine.RunFrame(1.0 / 60);
    }
    void Press(Vec2 p, int id = 0) { Push(PointerInput{PointerInput::Phase::Press, id, 0, p}); }
    void Move(Vec2 p, int id = 0) { Push(PointerInput{PointerInput::Phase::Move, id, 0, p}); }
    void Release(Vec2 p, int id = 0) { Push(PointerInput{PointerInput::Phase::Release, id, 0, p}); }
    std::vector<std::string> Heard() { return std::exchange(gHeard, {}); }

    EventSystem& events = EventSystem::Of(engine);
};

TEST_F(EventSystemTest, HitsFrontToBackInDrawOrder) {
    // Created first but sorted above: canvas Top (order 1) covers canvas Bottom (order 0).
    SceneObject& top = NewCanvas("Top", 1);
    SceneObject& bottom = NewCanvas("Bottom", 0);
    Box("TopBox", top, {50, 50, 50, 50});
    Box("Back", bottom, {0, 0, 120, 120});
    SceneObject& front = Box("Front", bottom, {20, 20, 20, 20});  // a later sibling draws over
    Box("Child", front, {10, 10, 20, 20});                        // and a child over its parent
    // A nested canvas that overrides sorting goes above Top; one that does not stays in Bottom's place.
    SceneObject& raised = NewCanvas("Raised", 5, &bottom);
    raised.GetComponent<Canvas>()->overrideSorting = true;
    Box("RaisedBox", raised, {90, 90, 20, 20});
    SceneObject& kept = NewCanvas("Kept", 5, &bottom);
    Box("KeptBox", kept, {60, 10, 60, 20});

    const struct {
        Vec2 point;
        const char* hit;
    } cases[] = {
        {{5, 5}, "Back"},      {{25, 25}, "Front"},     {{35, 35}, "Child"},       {{45, 45}, "Child"},
        {{75, 75}, "TopBox"},  {{95, 95}, "RaisedBox"}, {{105, 105}, "RaisedBox"}, {{115, 115}, "Back"},
        {{65, 15}, "KeptBox"}, {{130, 130}, "nothing"}, {{60, 55}, "TopBox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(Hit(c.point), c.hit);
    }

    // The order follows changes: sorting orders, sibling order and places.
    bottom.GetComponent<Canvas>()->sortingOrder = 2;
    EXPECT_EQ(Hit({75, 75}), "Back");
    raised.GetComponent<Canvas>()->overrideSorting = false;
    EXPECT_EQ(Hit({95, 95}), "RaisedBox");  // inside Bottom now, still last in it
    front.SetSiblingIndex(0);
    EXPECT_EQ(Hit({25, 25}), "Back");
    static_cast<UIRect&>(front.GetTransform()).anchoredPosition = {150, 150};
    EXPECT_EQ(Hit({155, 155}), "Front");
    EXPECT_EQ(Hit({35, 35}), "Back");
}

// A scroll view's viewport: what lies below a mask is reached only inside its
// rectangle, within the masks above it.
TEST_F(EventSystemTest, AMaskLetsThePointerReachOnlyWhatShowsInsideIt) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    Box("Back", canvas, {0, 0, 200, 200});
    SceneObject& view = Box("View", canvas, {50, 50, 100, 100});
    view.AddComponent<RectMask>();
    Box("Row", view, {0, 80, 100, 60});          // reaches 30 above the view
    SceneObject& inner = Box("Inner", view, {60, 0, 40, 40});
    inner.AddComponent<RectMask>();
    Box("Deep", inner, {-30, -10, 100, 30});     // wider than both masks

    const struct {
        Vec2 point;
        const char* hit;
    } cases[] = {
        {{60, 140}, "Row"},  {{60, 170}, "Back"},  // the part above the view does not show
        {{115, 60}, "Deep"}, {{95, 60}, "View"},   // Deep shows only inside Inner
        {{160, 60}, "Back"}, {{155, 45}, "Back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(Hit(c.point), c.hit);
    }
    // The clip follows the mask's place, and a disabled mask clips nothing.
    Place(view, {50, 80, 100, 100});
    EXPECT_EQ(Hit({60, 170}), "Row");
    view.GetComponent<RectMask>()->SetEnabled(false);
    EXPECT_EQ(Hit({60, 200}), "Row");
}

TEST_F(EventSystemTest, TheHitTestFollowsEveryChangeOfPlace) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    auto& scaler = *canvas.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {100, 100};  // 2 pixels a unit
    SceneObject& panel = Box("Panel", canvas, {10, 10, 20, 20});
    SceneObject& fill = Box("Fill", panel, {});
    auto& fillRect = static_cast<UIRect&>(fill.GetTransform());
    fillRect.anchorMax = {1, 1};  // stretched over the panel
    auto& panelRect = static_cast<UIRect&>(panel.GetTransform());
    EXPECT_EQ(Hit({50, 50}), "Fill");
    EXPECT_EQ(Hit({70, 70}), "nothing");

    auto follows = [&](const char* change, Vec2 hit, Vec2 miss) {
        SCOPED_TRACE(change);
        EXPECT_EQ(Hit(hit), "Fill");
        EXPECT_EQ(Hit(miss), "nothing");
    };
    panelRect.sizeDelta = {40, 40};
    follows("the parent grows", {90, 90}, {110, 110});
    panelRect.anchoredPosition = {0, 0};
    follows("the parent moves", {5, 5}, {90, 90});
    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    follows("the parent scales", {35, 35}, {45, 45});
    panel.GetTransform().SetLocalScale({1, 1, 1});
    panel.GetTransform().SetLocalRotation(45);
    follows("the parent turns, a diamond on its lower-left corner", {0, 60}, {60, 10});
    panel.GetTransform().SetLocalRotation(0);
    scaler.referenceResolution = {200, 200};
    follows("the scaler changes", {35, 35}, {45, 45});
    DeviceFacts facts;
    facts.screenWidth = facts.screenHeight = 400;
    Device::SetFacts(facts);
    follows("the screen changes", {75, 75}, {85, 85});
}

TEST_F(EventSystemTest, SomeGraphicsTakeNoPointer) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    Box("Back", canvas, {0, 0, 100, 100});
    const struct {
        const char* what;
        std::function<void(SceneObject& front)> change;
    } cases[] = {
        {"raycasts off", [](SceneObject& f) { f.GetComponent<Image>()->raycastTarget = false; }},
        {"graphic disabled", [](SceneObject& f) { f.GetComponent<Image>()->SetEnabled(false); }},
        {"object inactive", [](SceneObject& f) { f.SetActive(false); }},
        {"a group that does not block", [](SceneObject& f) { f.AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
        {"a group above that does not block",
         [](SceneObject& f) { f.Parent()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
        {"destroyed this frame", [this](SceneObject& f) { engine.Destroy(f); }},
        {"a nested canvas without a raycaster",
         [this](SceneObject& f) {
             SceneObject& nested = CreateUIObject(engine, "Nested", f.Parent());
             Place(nested, {0, 0, 200, 200});
             nested.AddComponent<Canvas>();
             f.SetParent(&nested);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& holder = CreateUIObject(engine, "Holder", &canvas);
        Place(holder, {0, 0, 200, 200});
        SceneObject& front = Box("Front", holder, {10, 10, 50, 50});
        EXPECT_EQ(Hit({20, 20}), "Front");
        c.change(front);
        EXPECT_EQ(Hit({20, 20}), "Back");
        engine.Destroy(holder);
        engine.RunFrame(1.0 / 60);
    }

    // A group that blocks, and a nested canvas with a raycaster of its own, let the pointer hit.
    SceneObject& nested = NewCanvas("Nested", 0, &canvas);
    nested.AddComponent<CanvasGroup>();
    Box("Inside", nested, {10, 10, 50, 50});
    EXPECT_EQ(Hit({20, 20}), "Inside");
    EXPECT_EQ(Hit({80, 80}), "Back");
}

TEST_F(EventSystemTest, AClickIsAPressAndAReleaseOnTheSameObject) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    Box("A", canvas, {0, 0, 50, 50}).AddComponent<Presses>();
    Box("B", canvas, {100, 0, 50, 50}).AddComponent<Presses>();

    Press({10, 10});
    Release({20, 20});
    EXPECT_THAT(Heard(), ElementsAre("A.down", "A.up", "A.click"));

    // Up goes to the pressed object wherever the pointer is let go; no click.
    Press({10, 10});
    Move({110, 10});
    Release({110, 10});
    EXPECT_THAT(Heard(), ElementsAre("A.down", "A.up"));
    Press({110, 10});
    Release({10, 10});
    EXPECT_THAT(Heard(), ElementsAre("B.down", "B.up"));
    Press({180, 180});  // nothing there
    Release({10, 10});
    EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(EventSystemTest, EventsGoToTheNearestHandlerAboveTheObjectHit) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    SceneObject& row = Box("Row", canvas, {0, 0, 100, 100});
    row.AddComponent<Presses>();
    row.AddComponent<Clicks>();  // every handler of the nearest object, in component order
    canvas.AddComponent<Clicks>();
    SceneObject& icon = Box("Icon", row, {10, 10, 20, 20});
    Box("Label", icon, {0, 0, 10, 10});

    Press({5, 5});
    Release({5, 5});
    Press({15, 15});
    Release({15, 15});
    EXPECT_THAT(Heard(), ElementsAre("Row.down", "Row.up", "Row.click", "Row.click", "Row.down", "Row.up", "Row.click",
                                     "Row.click"));

    // A disabled handler does not count: the next one up takes the event.
    for (auto* c : row.GetComponents<Listening>()) c->SetEnabled(false);
    Press({15, 15});
    Release({15, 15});
    EXPECT_THAT(Heard(), ElementsAre("Canvas.click"));
}

TEST_F(EventSystemTest, APressBecomesADragPastTheThreshold) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    SceneObject& list = Box("List", canvas, {0, 0, 200, 200});
    auto& drags = *list.AddComponent<Drags>();
    Box("Button", list, {50, 50, 50, 50}).AddComponent<Presses>();

    PointerEventData* seen = nullptr;
    drags.action = [&](std::string_view, PointerEventData* e) { seen = e; };
    Press({60, 60});
    Move({65, 62});  // under 10 pixels
    EXPECT_THAT(Heard(), ElementsAre("Button.down", "List.potential"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->pointerPress.Get()->Name(), "Button");
    EXPECT_EQ(seen->pointerDrag.Get(), &list);
    EXPECT_FALSE(seen->dragging);

    // Past it the list takes the pointer: the button's press ends, without a click.
    Move({70, 70});
    EXPECT_THAT(Heard(), ElementsAre("Button.up", "List.begin", "List.drag"));
    EXPECT_TRUE(seen->dragging);
    EXPECT_EQ(seen->pointerPress.Get(), nullptr);
    EXPECT_EQ(seen->delta, (Vec2{5, 8}));
    EXPECT_EQ(seen->pressPosition, (Vec2{60, 60}));
    Move({71, 70});
    Release({71, 70});
    EXPECT_THAT(Heard(), ElementsAre("List.drag", "List.end"));
    EXPECT_FALSE(seen->dragging);

    // A potential-drag handler that clears the threshold drags from the first pixel.
    drags.action = [&](std::string_view event, PointerEventData* e) {
        if (event == "potential") e->useDragThreshold = false;
    };
    Press({10, 10});
    Move({11, 10});
    Release({11, 10});
    EXPECT_THAT(Heard(), ElementsAre("List.potential", "List.begin", "List.drag", "List.end"));

    drags.action = nullptr;
    events.dragThreshold = 30;
    Press({60, 60});
    Move({80, 60});
    EXPECT_THAT(Heard(), ElementsAre("Button.down", "List.potential"));
    Move({95, 60});
    Release({95, 60});
    EXPECT_THAT(Heard(), ElementsAre("Button.up", "List.begin", "List.drag", "List.end"));
}

TEST_F(EventSystemTest, ADragEndsWithADropOnTheObjectUnderThePointer) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    Box("Card", canvas, {0, 0, 50, 50}).AddComponent<Drags>();
    SceneObject& slot = Box("Slot", canvas, {100, 100, 50, 50});
    slot.AddComponent<Drops>();
    Box("SlotIcon", slot, {10, 10, 10, 10});

    Press({10, 10});
    Move({50, 50});
    Move({115, 115});
    Release({115, 115});
    EXPECT_THAT(Heard(),
                ElementsAre("Card.potential", "Card.begin", "Card.drag", "Card.drag", "Slot.drop", "Card.end"));
    // Without a drag there is no drop.
    Press({120, 120});
    Release({120, 120});
    EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(EventSystemTest, OnlyThePrimaryPointerDrags) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    Box("Left", canvas, {0, 0, 100, 200}).AddComponent<Drags>();
    SceneObject& right = Box("Right", canvas, {100, 0, 100, 200});
    right.AddComponent<Drags>();
    right.AddComponent<Presses>();

    Press({10, 10}, 1);
    Press({110, 10}, 2);  // a second finger presses and clicks, but drags nothing
    Move({30, 30}, 1);
    Move({150, 150}, 2);
    Release({150, 150}, 2);
    Release({30, 30}, 1);
    EXPECT_THAT(Heard(), ElementsAre("Left.potential", "Right.down", "Left.begin", "Left.drag", "Right.up",
                                     "Right.click", "Left.end"));
    EXPECT_TRUE(events.IsPointerOverUI(1));
    EXPECT_FALSE(events.IsPointerOverUI(0));  // the mouse has not been seen
    Move({300, 300}, 0);
    EXPECT_FALSE(events.IsPointerOverUI(0));
    Move({50, 50}, 0);
    EXPECT_TRUE(events.IsPointerOverUI(0));
}

TEST_F(EventSystemTest, TheWheelScrollsWhatIsUnderThePointer) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    auto& list = *Box("List", canvas, {0, 0, 100, 100}).AddComponent<Drops>();
    Vec2 delta;
    list.action = [&](std::string_view, PointerEventData* e) { delta = e->scrollDelta; };
    Push(ScrollInput{{10, 10}, {0, -3}});
    Push(ScrollInput{{150, 150}, {0, 1}});
    EXPECT_THAT(Heard(), ElementsAre("List.scroll"));
    EXPECT_EQ(delta, (Vec2{0, -3}));
}

TEST_F(EventSystemTest, EventsForObjectsDestroyedOnTheWayAreDropped) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    Box("Back", canvas, {0, 0, 100, 100}).AddComponent<Presses>();
    SceneObject& button = Box("Button", canvas, {0, 0, 50, 50});
    button.AddComponent<Presses>()->action = [&](std::string_view event, PointerEventData*) {
        if (event == "down") engine.Destroy(button);
    };
    button.AddComponent<Presses>();  // a second handler of the destroyed object hears nothing

    Press({10, 10});
    Release({10, 10});  // the next frame: the button is gone, the press with it
    EXPECT_THAT(Heard(), ElementsAre("Button.down"));
    Press({10, 10});
    Release({10, 10});
    EXPECT_THAT(Heard(), ElementsAre("Back.down", "Back.up", "Back.click"));

    // Gone between press and release, in the same frame as the release.
    SceneObject& other = Box("Other", canvas, {100, 100, 50, 50});
    other.AddComponent<Drags>();
    Press({110, 110});
    Move({130, 130});
    Input::Of(engine).Push(PointerInput{PointerInput::Phase::Move, 0, 0, {140, 140}});
    Input::Of(engine).Push(PointerInput{PointerInput::Phase::Release, 0, 0, {140, 140}});
    engine.Destroy(other);
    engine.RunFrame(1.0 / 60);
    EXPECT_THAT(Heard(), ElementsAre("Other.potential", "Other.begin", "Other.drag"));
}

TEST_F(EventSystemTest, AHandlerThatThrowsLosesThatEventOnly) {
    ScopedCapture log;
    SceneObject& canvas = NewCanvas("Canvas", 0);
    SceneObject& button = Box("Button", canvas, {0, 0, 50, 50});
    auto& failing = *button.AddComponent<Presses>();
    failing.action = [](std::string_view event, PointerEventData*) {
        if (event == "up") throw std::runtime_error("main.lua:3: attempt to call a nil value");
    };
    button.AddComponent<Presses>();

    Press({10, 10});
    Release({10, 10});
    EXPECT_THAT(Heard(), ElementsAre("Button.down", "Button.down", "Button.up", "Button.click", "Button.click"));
    EXPECT_TRUE(log->Contains("OnPointerUp of Presses on Canvas/Button: main.lua:3: attempt to call a nil value"));
}

TEST_F(EventSystemTest, KeysAndTextGoToTheSelection) {
    SceneObject& canvas = NewCanvas("Canvas", 0);
    Box("Name", canvas, {0, 0, 100, 50}).AddComponent<Field>();
    Box("Mail", canvas, {0, 100, 100, 50}).AddComponent<Field>();
    Box("Empty", canvas, {150, 150, 50, 50});

    Push(KeyInput{Key::Enter, true});  // nothing selected: nobody hears it
    EXPECT_FALSE(events.TakesText());
    Press({10, 10});
    Release({10, 10});
    Push(KeyInput{Key::Enter, true});
    Push(KeyInput{Key::Enter, false});  // only the key going down counts
    Push(TextInput{"\xc3\xa9t\xc3\xa9"});
    EXPECT_TRUE(events.TakesText());
    EXPECT_EQ(events.Selected()->Name(), "Name");
    Press({10, 110});
    Push(TextInput{"a"});
    Press({160, 160});  // a press elsewhere deselects
    Push(TextInput{"b"});
    EXPECT_THAT(Heard(), ElementsAre("Name.select", "Name.key Enter", "Name.text \xc3\xa9t\xc3\xa9", "Name.deselect",
                                     "Mail.select", "Mail.text a", "Mail.deselect"));
    EXPECT_EQ(events.Selected(), nullptr);
    EXPECT_FALSE(events.TakesText());
}

}  // namespace
}  // namespace host::platform
