// Where the horizontal list and the two grids differ from the vertical list:
// their axes, anchors, item places, content sizes and the rows they ask for
// as they scroll, each against the same 500 x 500 view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/ScrollView.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"
#include "widgets/UILayoutHorizontal.h"
#include "widgets/UILayoutHorizontalTiled.h"
#include "widgets/UILayoutVertical.h"
#include "widgets/UILayoutVerticalTiled.h"

namespace host {
namespace {

using platform::SceneObject;
using platform::UIRect;
using platform::Vec2;

constexpr double kFrame = 1.0 / 60;

// The cast is unchecked, so the object passed in must have a UI rectangle as its transform, as the
// ones made with CreateUIObject do.
UIRect& RectOf(const SceneObject& object) { return static_cast<UIRect&>(object.GetTransform()); }

// Cells of 100 x 100 with 10 between them; grids of 3 a line.
UILayout& Make(SceneObject& content, const std::string& kind) {
    if (kind == "vertical") {
        auto& l = *content.AddComponent<UILayoutVertical>();
        l.spacing = 10;
        return l;
    }
    if (kind == "horizontal") {
        auto& l = *content.AddComponent<UILayoutHorizontal>();
        l.spacing = 10;
        return l;
    }
    if (kind == "vertical grid") {
        auto& l = *content.AddComponent<UILayoutVerticalTiled>();
        l.spacing = {10, 10};
        l.columnLimit = 3;
        return l;
    }
    // There is no check on the name: a kind that matches none of the three above becomes a
    // horizontal grid.
    auto& l = *content.AddComponent<UILayoutHorizontalTiled>();
    l.spacing = {10, 10};
    l.rowLimit = 3;
    return l;
}

// Start adds a layout to the one content object and records its fills in filled; ScrollTo then
// moves the content and runs the frame in which the layout hears of it. A test that tries several
// kinds must destroy the layout and its items between them, since items are numbered by their
// place among the content's children.
class UILayoutGridTest : public platform::EngineTest {
protected:
    UILayoutGridTest() {
        RectOf(viewObject).sizeDelta = {500, 500};
        content.sizeDelta = {0, 0};
        scroll.content = &content;
        // Without limits, the scroll view leaves the content where a test puts it.
        scroll.movementType = platform::ScrollView::MovementType::Unrestricted;
        RectOf(cell).sizeDelta = {100, 100};
    }

    UILayout& Start(const std::string& kind, int rows) {
        UILayout& layout = Make(contentObject, kind);
        // The callback is set before the first frame, so the fills made while the list starts are
        // recorded too.
        layout.onUpdate = [this](SceneObject* go, int row) { filled.emplace_back(Item(go), row); };
        layout.SetItemRenderer(&cell);
        layout.SetDataCount(rows);
        engine.RunFrame(kFrame);
        return layout;
    }
    // An item's number is its index among the content's children. The template stands outside the
    // content, so it does not shift the count; -1 marks an object that is no child.
    int Item(const SceneObject* go) const {
        for (std::size_t i = 0; i < contentObject.Children().size(); ++i)
            if (contentObject.Children()[i].get() == go) return static_cast<int>(i);
        return -1;
    }
    Vec2 At(int item) const { return RectOf(*contentObject.Children()[item]).anchoredPosition; }
    int Items() const { return static_cast<int>(contentObject.Children().size()); }
    void ScrollTo(Vec2 position) {
        content.anchoredPosition = position;
        engine.RunFrame(kFrame);
    }

    SceneObject& viewObject = platform::CreateUIObject(engine, "View");
    platform::ScrollView& scroll = *viewObject.AddComponent<platform::ScrollView>();
    SceneObject& contentObject = platform::CreateUIObject(engine, "Content", &viewObject);
    UIRect& content = RectOf(contentObject);
    SceneObject& cell = platform::CreateUIObject(engine, "Cell");
    std::vector<std::pair<int, int>> filled;  // item, row
};

struct Case {
    std::string kind;
    int items;
    Vec2 size;    // of the content for 7 rows; 0 where it keeps its own
    Vec2 anchor;  // of the content and the items
    bool vertical;
    // Items 4 and 5 tell the two grids apart. Both are in the second line: a vertical grid goes on
    // to the right, from (110, -110) to (220, -110), a horizontal one downwards, from (110, -110)
    // to (110, -220).
    std::vector<Vec2> places;  // of items 0, 4 and 5
};

const Case kCases[] = {
    {"vertical", 6, {0, 760}, {0.5f, 1}, true, {{0, 0}, {0, -440}, {0, -550}}},
    {"horizontal", 6, {760, 0}, {0, 0.5f}, false, {{0, 0}, {440, 0}, {550, 0}}},
    {"vertical grid", 18, {320, 320}, {0, 1}, true, {{0, 0}, {110, -110}, {220, -110}}},
    {"horizontal grid", 18, {320, 320}, {0, 1}, false, {{0, 0}, {110, -110}, {110, -220}}},
};

TEST_F(UILayoutGridTest, EachLayoutPlacesItsItemsAndSizesItsContent) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        UILayout& layout = Start(c.kind, 7);
        ASSERT_EQ(Items(), c.items);
        // Along the scroll axis 7 rows of a list take 7 x 110 - 10 = 760. A grid puts them in 3
        // lines, and 3 x 110 - 10 = 320 comes out both ways.
        EXPECT_EQ(content.sizeDelta, c.size);
        EXPECT_EQ(content.pivot, c.anchor);
        EXPECT_EQ(content.anchorMax, c.anchor);
        EXPECT_EQ(RectOf(*contentObject.Children()[4]).pivot, c.anchor);
        // The cases alternate between the axes, so from the second on neither flag can pass by
        // being left over from the case before.
        EXPECT_EQ(scroll.vertical, c.vertical);
        EXPECT_EQ(scroll.horizontal, !c.vertical);
        EXPECT_EQ((std::vector<Vec2>{At(0), At(4), At(5)}), c.places);
        std::vector<std::pair<int, int>> rows;
        // Fills are bounded by the data and by the items: the lists have 6 items and so fill rows
        // 1 to 6, the grids have 18 and fill all 7.
        for (int i = 0; i < 7 && i < c.items; ++i) rows.emplace_back(i, i + 1);
        EXPECT_EQ(filled, rows) << "a grid's last line fills its first cell only";
        // The spare items of a grid exist and have their places, but stay inactive.
        for (int i = 0; i < Items(); ++i) EXPECT_EQ(contentObject.Children()[i]->ActiveSelf(), i < 7) << i;
        engine.Destroy(layout);
        engine.RunFrame(kFrame);
        filled.clear();
        // Destroy queues the objects for the coming frame, so the child list can be walked while
        // its members are being destroyed.
        for (auto& child : contentObject.Children()) engine.Destroy(*child);
        engine.RunFrame(kFrame);
        // A list leaves the size across its axis alone, so the 760 of the vertical list would
        // otherwise show up as the height of the horizontal one.
        content.sizeDelta = {0, 0};
    }
}

TEST_F(UILayoutGridTest, TheFirstLineMovesOnOneRingPast136AndBack) {
    struct Scroll {
        std::string kind;
        int rows;
        Vec2 by;
        std::vector<std::pair<int, int>> filled;
        Vec2 moved;  // where item 0 goes
    };
    // Six lines of 110 make a ring of 660, and a line that leaves the ring moves by that much. In
    // a list, item 0 goes from row 1 to row 7; in a grid a line is 3 items, so the first goes from
    // rows 1 to 3 on to 19 to 21.
    const Scroll cases[] = {
        {"vertical", 100, {0, 136}, {{0, 7}}, {0, -660}},
        {"horizontal", 100, {-136, 0}, {{0, 7}}, {660, 0}},
        {"vertical grid", 300, {0, 136}, {{0, 19}, {1, 20}, {2, 21}}, {0, -660}},
        {"horizontal grid", 300, {-136, 0}, {{0, 19}, {1, 20}, {2, 21}}, {660, 0}},
    };
    for (const Scroll& c : cases) {
        SCOPED_TRACE(c.kind);
        UILayout& layout = Start(c.kind, c.rows);
        filled.clear();
        // This scales the move down to 135, one unit short of the change.
        ScrollTo(c.by * (135.0f / 136));
        EXPECT_TRUE(filled.empty());
        ScrollTo(c.by);
        EXPECT_EQ(filled, c.filled);
        EXPECT_EQ(At(0), c.moved);
        filled.clear();
        ScrollTo({0, 0});
        EXPECT_EQ(At(0), (Vec2{0, 0}));
        EXPECT_EQ(filled.front(), std::make_pair(0, 1));
        engine.Destroy(layout);
        for (auto& child : contentObject.Children()) engine.Destroy(*child);
        engine.RunFrame(kFrame);
        filled.clear();
    }
}

TEST_F(UILayoutGridTest, AGridKeepsItsItemsOffCellsPastTheData) {
    // The 7 lines are 7 x 110 - 10 = 760 long, so a view of 500 reaches their end at 260.
    for (const auto& [kind, end] :
         {std::pair<std::string, Vec2>{"vertical grid", {0, 260}}, {"horizontal grid", {-260, 0}}}) {
        SCOPED_TRACE(kind);
        // 20 rows: 7 lines, the last with two cells.
        UILayout& layout = Start(kind, 20);
        filled.clear();
        ScrollTo(end);
        // Row 21 does not exist, so item 2 keeps its old place while its neighbours move. The
        // second line has left the ring as well, but one ring on it would begin at row 22, so it
        // stays too.
        EXPECT_EQ(filled, (std::vector<std::pair<int, int>>{{0, 19}, {1, 20}}));
        EXPECT_EQ(At(2), (Vec2{kind == "vertical grid" ? 220.0f : 0, kind == "vertical grid" ? 0 : -220.0f}))
            << "the third cell of the last line has no row";
        engine.Destroy(layout);
        for (auto& child : contentObject.Children()) engine.Destroy(*child);
        engine.RunFrame(kFrame);
    }
}

TEST_F(UILayoutGridTest, RefreshAfterTheGridShrankFillsTheRowsLeft) {
    UILayout& layout = Start("vertical grid", 300);
    ScrollTo({0, 136});  // the first line shows rows 19 to 21
    filled.clear();
    // Storing the count leaves the items as they are; Refresh then has to deal with rows 19 to 21,
    // now past the end. One ring back they are rows 1 to 3 again.
    layout.StoreDataCount(15);
    layout.Refresh();
    std::vector<std::pair<int, int>> rows;
    for (int i = 0; i < 15; ++i) rows.emplace_back(i, i + 1);
    EXPECT_EQ(filled, rows);
    EXPECT_EQ(At(2), (Vec2{220, 0}));
    EXPECT_FLOAT_EQ(content.sizeDelta.y, 5 * 110 - 10);
}

TEST_F(UILayoutGridTest, RefreshFirstBringsAGridUpToWhereTheContentWentUnreported) {
    for (const auto& [kind, by] :
         {std::pair<std::string, Vec2>{"vertical grid", {0, 136}}, {"horizontal grid", {-136, 0}}}) {
        SCOPED_TRACE(kind);
        UILayout& layout = Start(kind, 300);
        content.anchoredPosition = by;  // no frame: the scroll view has not reported it
        filled.clear();
        layout.Refresh();
        // Eighteen fills for 18 items: the first line is moved before the filling begins, and is
        // not filled a second time for having moved.
        ASSERT_EQ(filled.size(), 18u);
        EXPECT_EQ((std::vector<std::pair<int, int>>(filled.begin(), filled.begin() + 3)),
                  (std::vector<std::pair<int, int>>{{0, 19}, {1, 20}, {2, 21}}));
        // The second line is still inside the ring, so item 3 keeps row 4.
        EXPECT_EQ(filled[3], std::make_pair(3, 4));
        engine.Destroy(layout);
        for (auto& child : contentObject.Children()) engine.Destroy(*child);
        content.anchoredPosition = {0, 0};
        engine.RunFrame(kFrame);
    }
}

}  // namespace
}  // namespace host
