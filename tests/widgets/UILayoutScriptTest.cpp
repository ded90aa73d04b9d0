// Lists as the game builds them: from a template, driven by scripts, with
// item renderers and a scroll view scripts move; and lists given bad sizes,
// which must log and stay usable.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "platform/base/Log.h"
#include "platform/controls/ScrollView.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"
#include "widgets/UIItemRenderer.h"
#include "widgets/UILayoutVertical.h"
#include "widgets/UILayoutVerticalTiled.h"
#include "widgets/UIScrollRect.h"

namespace host {
namespace {

using platform::SceneObject;
using platform::UIRect;

constexpr double kFrame = 1.0 / 60;

UIRect& RectOf(const SceneObject& object) { return static_cast<UIRect&>(object.GetTransform()); }

// A scroll view 300 x 500 whose content is a grid of three 90 x 90 cells a
// line, 10 apart, made from the inactive cell kept inside the content.
constexpr const char* kGrid = R"({"name": "Shop", "components": [
    {"type": "UIRect", "sizeDelta": [300, 500]},
    {"type": "UIScrollRect", "content": {"object": "Content"}, "movementType": 2}],
  "children": [{"name": "Content", "components": [
      {"type": "UIRect"},
      {"type": "UILayoutVerticalTiled", "cellWidth": 90, "cellHeight": 90, "spacing": [10, 10],
       "columnLimit": 3, "ItemRenderer": {"object": "Cell"}}],
    "children": [{"name": "Cell", "active": false, "components": [
      {"type": "UIRect", "sizeDelta": [90, 90]}, {"type": "UIItemRenderer"}]}]}]})";

// MakeGrid hands the grid and its scroll view to the scripts as the globals grid and scroll. The
// tests then set callbacks and counts from the script side and check the outcome on the scene
// objects or by evaluating script expressions.
class UILayoutScriptTest : public test::ScriptFixture {
protected:
    SceneObject& MakeGrid() {
        // The template names its objects, and the content and cell references in it are resolved
        // to the new copies, so the returned object is all a test needs to reach the rest.
        SceneObject& shop = platform::ObjectTemplate::Parse(kGrid, "shop.json").Instantiate(engine);
        SetGlobal("grid", shop.Find("Content")->GetComponent<UILayoutVerticalTiled>());
        SetGlobal("scroll", shop.GetComponent<UIScrollRect>());
        return shop;
    }
};

TEST_F(UILayoutScriptTest, AScriptFillsATemplateGridThroughItsItemRenderers) {
    SceneObject& shop = MakeGrid();
    // onCreate hooks up the renderer of a new item before onUpdate gives it data, so the first
    // commit is already seen. Each entry in starts is the number of commits made by then, which
    // shows the order of the two callbacks.
    Run(R"(
        commits, starts = {}, {}
        grid.padding = {left = 0, right = 0, top = 20, bottom = 0}
        grid.onCreate = function(go)
            local r = go:GetComponent("UIItemRenderer")
            r.onCommit = function(item, data) commits[#commits + 1] = item.name .. ":" .. data end
            r.onStart = function(item) starts[#starts + 1] = #commits end
        end
        grid.onUpdate = function(go, row) go:GetComponent("UIItemRenderer").Data = "row" .. row end
        grid:SetDataCount(7)
    )");
    Frames(2, kFrame);  // the grid starts, then its items
    SceneObject& content = *shop.Find("Content");
    // The template cell is child 0 of the content, so the item for row n is child n until the grid
    // scrolls.
    ASSERT_EQ(content.Children().size(), 1u + 3 * 6) << "the cell, then 3 x (ceil(500 / 100) + 1) items";
    EXPECT_EQ(Eval<int>("grid.DataCount"), 7);
    // Seven rows take 3 lines of 100, less the last gap of 10, plus the top padding of 20: 310.
    EXPECT_FLOAT_EQ(RectOf(content).sizeDelta.y, 3 * 100 - 10 + 20);
    // Two lines down is -200, and the top padding moves it another 20.
    EXPECT_FLOAT_EQ(RectOf(*content.Children()[7]).anchoredPosition.y, -220) << "row 7 begins the third line";
    // Data given before an item started is committed once, at its start.
    EXPECT_EQ(Eval<int>("#commits"), 7);
    // The copies carry the name of the template cell.
    EXPECT_EQ(Eval<std::string>("commits[1]"), "Cell:row1");
    EXPECT_EQ(Eval<std::string>("commits[7]"), "Cell:row7");
    EXPECT_EQ(Eval<int>("starts[1]"), 1) << "onStart comes after the commit";
    // Data given afterwards is committed at once.
    Run("grid:Refresh()");
    // The seven rows are filled again and their renderers have started, so seven more commits come
    // without a frame in between.
    EXPECT_EQ(Eval<int>("#commits"), 14);
}

TEST_F(UILayoutScriptTest, AScrollRectSetsThePositionAndTheListFollowsAtOnce) {
    SceneObject& shop = MakeGrid();
    Run(R"(
        rows = {}
        grid.onUpdate = function(go, row) rows[#rows + 1] = row end
        grid:SetDataCount(300)
    )");
    engine.RunFrame(kFrame);
    // Here 1 is the end of the content. No frame runs before the checks, so the list must have
    // moved and filled its items within the call.
    Run("rows = {}; scroll:SetPosition(0, 1)");
    SceneObject& content = *shop.Find("Content");
    // 300 rows in threes are 100 lines, 9990 high; less the view of 500, the last position is
    // 9490.
    EXPECT_FLOAT_EQ(RectOf(content).anchoredPosition.y, 100 * 100 - 10 - 500);
    EXPECT_EQ(Eval<int>("#rows"), 18) << "every item comes to the end";
    EXPECT_EQ(Eval<int>("math.max(unpack(rows))"), 300);
    platform::ScopedCapture log;
    // 2 is out of range and 0 / 0 is NaN. In the second call the vertical 0 is a good value that
    // would take the content back to its start, so the position staying at 9490 shows that one bad
    // number refuses the whole call.
    Run("scroll:SetPosition(0.5, 2); scroll:SetPosition(0 / 0, 0)");
    EXPECT_EQ(log->Lines().size(), 2u);
    EXPECT_FLOAT_EQ(RectOf(content).anchoredPosition.y, 100 * 100 - 10 - 500) << "nothing moved";
}

TEST_F(UILayoutScriptTest, AFailingFillReachesTheScriptThatAskedOrTheLogAndTheListGoesOn) {
    SceneObject& shop = MakeGrid();
    Run("grid:SetDataCount(300)");
    engine.RunFrame(kFrame);
    Run("grid.onUpdate = function(go, row) error('no row ' .. row) end");
    // Rebuild is called by a script, so the error raised in its callback comes back through that
    // call.
    EXPECT_NE(ErrorOf("grid:Rebuild()").find("no row 1"), std::string::npos);
    // The capture begins after the first failure, so what it holds comes from the frame below.
    platform::ScopedCapture log;
    RectOf(*shop.Find("Content")).anchoredPosition.y = 250;  // two lines on
    // Here the fills are set off by scrolling, with no script call to return to: the error goes to
    // the log and the frame must still finish.
    EXPECT_NO_THROW(engine.RunFrame(kFrame));
    EXPECT_FALSE(log->Lines().empty());
    // All 18 items are filled once the callback works again, so the failed fills have not cost the
    // grid an item.
    Run("rows = 0; grid.onUpdate = function() rows = rows + 1 end; grid:Rebuild()");
    EXPECT_EQ(Eval<int>("rows"), 18);
}

TEST_F(UILayoutScriptTest, AnItemRendererCommitsOnceAtItsStartAndTellsItsEnd) {
    SceneObject& item = platform::CreateUIObject(engine, "Item");
    auto& renderer = *item.AddComponent<UIItemRenderer>();
    SetGlobal("renderer", &renderer);
    Run(R"(
        seen = {}
        renderer.onCommit = function(go, data) seen[#seen + 1] = "commit " .. data.name end
        renderer.onStart = function(go) seen[#seen + 1] = "start " .. go.name end
        renderer.onDestroy = function(go) seen[#seen + 1] = "destroy " .. go.name end
        renderer.eventHandler = function() seen[#seen + 1] = "never called" end
        renderer.Data = {name = "a"}
        renderer.Data = {name = "b"}
    )");
    EXPECT_EQ(Eval<int>("#seen"), 0) << "nothing before the start";
    engine.RunFrame(kFrame);
    Run("renderer.Data = {name = 'c'}");
    EXPECT_EQ(Eval<std::string>("renderer.Data.name"), "c");
    // The item goes in the next frame, and its renderer can still pass the object, name included,
    // to onDestroy.
    engine.Destroy(item);
    engine.RunFrame(kFrame);
    // The text also proves an absence: eventHandler would have left its own words in it.
    EXPECT_EQ(Eval<std::string>("table.concat(seen, ', ')"), "commit b, start Item, commit c, destroy Item");
}

TEST_F(UILayoutScriptTest, BadSizesAndCountsAreLoggedAndTheListStaysUsable) {
    struct Case {
        const char* what;
        // Spoils one thing about an otherwise good list before its first frame.
        std::function<void(UILayoutVertical&, UIRect& view, SceneObject& cell)> spoil;
        // The items expected under the content. The template is kept outside it, so it is not
        // counted.
        std::size_t items;
        const char* logged;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"cells of height 0 without spacing",
         [](auto& l, auto&, auto&) {
             l.cellHeight = 0;
             l.spacing = 0;
         },
         0, "a cell step of 0 lays out no items"},
        {"a negative step", [](auto& l, auto&, auto&) { l.spacing = -150; }, 0, "a cell step of -50 lays out no items"},
        {"a step that is no number", [nan](auto& l, auto&, auto&) { l.cellHeight = nan; }, 0,
         "a cell step of nan lays out no items"},
        {"cells too small to count",
         [](auto& l, auto&, auto&) {
             l.cellHeight = 1e-6f;
             l.spacing = 0;
         },
         1000, "cells of 1e-06 would need more than 1000 items; 1000 made"},
        {"a view of height 0",
         [](auto&, auto& v, auto&) {
             v.sizeDelta = {300, 0};
         },
         1, "the view has no size; one line of items made"},
        {"a negative count", [](auto& l, auto&, auto&) { l.SetDataCount(-4); }, 6, "a data count of -4 is taken as 0"},
        {"a template without a rectangle",
         [](auto& l, auto&, auto&) { l.SetItemRenderer(&l.GetEngine().CreateObject("Plain")); }, 0,
         "the item template Plain has no UI rectangle; no items made"},
        {"a template holding the list", [](auto& l, auto& v, auto&) { l.SetItemRenderer(&v.Owner()); }, 0,
         "the item template View holds the list itself; no items made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& view = platform::CreateUIObject(engine, "View");
        RectOf(view).sizeDelta = {300, 500};
        auto& scroll = *view.AddComponent<platform::ScrollView>();
        SceneObject& content = platform::CreateUIObject(engine, "Content", &view);
        scroll.content = &RectOf(content);
        SceneObject& cell = platform::CreateUIObject(engine, "Cell");
        auto& list = *content.AddComponent<UILayoutVertical>();
        list.spacing = 10;
        list.SetItemRenderer(&cell);
        // Captured before the spoiling, because a bad count may be reported as soon as it is set.
        platform::ScopedCapture log;
        c.spoil(list, RectOf(view), cell);
        engine.RunFrame(kFrame);
        list.SetDataCount(list.DataCount() + 50);
        // For 50 rows at a step of 110 the last position is 4990, so these are a place inside the
        // list, one past its end and one before its start.
        for (float y : {300.0f, 5000.0f, -100.0f}) {
            RectOf(content).anchoredPosition.y = y;
            engine.RunFrame(kFrame);
        }
        EXPECT_EQ(content.Children().size(), c.items);
        EXPECT_TRUE(log->Contains(std::string("UILayoutVertical on View/Content: ") + c.logged))
            << testing::PrintToString(log->Texts());
        // This fails for NaN as well as for a negative height.
        EXPECT_GE(RectOf(content).sizeDelta.y, 0);
        engine.Destroy(view);
        engine.Destroy(cell);
        engine.RunFrame(kFrame);
    }
}

TEST_F(UILayoutScriptTest, AListWithoutAScrollViewSaysSoAndStaysEmpty) {
    SceneObject& content = platform::CreateUIObject(engine, "Loose");
    auto& list = *content.AddComponent<UILayoutVertical>();
    list.SetItemRenderer(&platform::CreateUIObject(engine, "Cell"));
    list.SetDataCount(5);
    platform::ScopedCapture log;
    engine.RunFrame(kFrame);
    EXPECT_TRUE(log->Contains("UILayoutVertical on Loose: no scroll view on it or above it; the list stays empty"));
    // With no scroll view found, these calls have nothing to lay out and must return without
    // making items.
    list.Rebuild();
    list.Refresh();
    list.InvalidateBounds();
    EXPECT_TRUE(content.Children().empty());
}

}  // namespace
}  // namespace host
