// The recycling vertical list on a real scroll view, moved frame by frame on
// the virtual clock: how many items it makes, where it lays them out, which
// rows it asks for as the content scrolls, and the order of its set-up.
#include "widgets/UILayoutVertical.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/ScrollView.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"

namespace host {
namespace {

using platform::SceneObject;
using platform::UIRect;
using platform::Vec2;

constexpr double kFrame = 1.0 / 60;

UIRect& RectOf(const SceneObject& object) { return static_cast<UIRect&>(object.GetTransform()); }

// A view 200 x 500 with its list; the item template is a 200 x 100 row
// kept apart, inactive. Cells are 100 high with 10 between them: a step of 110.
class UILayoutVerticalTest : public platform::EngineTest {
protected:
    // The list was added as a member, before this body runs, but it starts in the first frame, so
    // the scroll view's content and the callbacks set here are in time for it.
    UILayoutVerticalTest() {
        RectOf(viewObject).sizeDelta = {200, 500};
        scroll.content = &content;
        scroll.movementType = platform::ScrollView::MovementType::Clamped;
        content.sizeDelta = {200, 0};
        RectOf(rowTemplate).sizeDelta = {200, 100};
        // The copies are expected to be active where they have a row, so the list must switch them
        // on itself.
        rowTemplate.SetActive(false);
        list.cellHeight = 100;
        list.spacing = 10;
        list.onCreate = [this](SceneObject* go) { created.push_back(go); };
        list.onUpdate = [this](SceneObject* go, int row) { filled.emplace_back(Item(go), row); };
    }

    // Items are numbered in the order they were made, and keep that number wherever they move.
    // onCreate comes before the first fill, so a new item is already known when its row is
    // recorded.
    int Item(const SceneObject* go) const {
        const auto at = std::find(created.begin(), created.end(), go);
        return at == created.end() ? -1 : static_cast<int>(at - created.begin());
    }
    float Y(int item) const { return RectOf(*created[item]).anchoredPosition.y; }
    // Reads the object's own flag, which is the one the list sets, whatever the state of its
    // parents.
    std::vector<bool> Active() const {
        std::vector<bool> active;
        for (SceneObject* go : created) active.push_back(go->ActiveSelf());
        return active;
    }
    // The content moved to y, as a drag would, and the frame that reports it.
    void ScrollTo(float y) {
        content.anchoredPosition.y = y;
        engine.RunFrame(kFrame);
    }
    // Which row each item shows: the last it was filled with.
    std::vector<int> Shown() const {
        // Rows count from 1, so 0 stands for an item not filled since filled was last cleared.
        std::vector<int> rows(created.size(), 0);
        for (auto [item, row] : filled) rows[item] = row;
        return rows;
    }
    // Leaves the list started and the record empty, so a test sees just the fills it causes
    // itself. Tests that need the padding in the first layout set it before calling this.
    void Start(int rows) {
        list.SetItemRenderer(&rowTemplate);
        list.SetDataCount(rows);
        engine.RunFrame(kFrame);
        filled.clear();
    }

    SceneObject& viewObject = platform::CreateUIObject(engine, "View");
    platform::ScrollView& scroll = *viewObject.AddComponent<platform::ScrollView>();
    SceneObject& contentObject = platform::CreateUIObject(engine, "Content", &viewObject);
    UIRect& content = RectOf(contentObject);
    UILayoutVertical& list = *contentObject.AddComponent<UILayoutVertical>();
    SceneObject& rowTemplate = platform::CreateUIObject(engine, "Row");
    std::vector<SceneObject*> created;
    std::vector<std::pair<int, int>> filled;  // item, row
};

TEST_F(UILayoutVerticalTest, MakesTheItemsTheViewShowsPlusOneAndFillsTheRowsFromOne) {
    list.padding.top = 5;
    list.padding.bottom = 7;
    list.padding.left = 3;
    Start(3);
    ASSERT_EQ(created.size(), 6u) << "ceil(500 / 110) + 1";
    EXPECT_EQ(Active(), (std::vector<bool>{true, true, true, false, false, false}));
    // The gap of 10 lies between rows and not after the last: 330 - 10 + 12 = 332.
    EXPECT_FLOAT_EQ(content.sizeDelta.y, 3 * 110 - 10 + 5 + 7);
    EXPECT_FLOAT_EQ(content.sizeDelta.x, 200) << "the width is left alone";
    for (int i = 0; i < 6; ++i) {
        const UIRect& item = RectOf(*created[i]);
        // Places are given for the spare items too, though they are hidden.
        EXPECT_EQ(item.anchoredPosition, (Vec2{3, -110.0f * i - 5})) << i;
        EXPECT_EQ(item.pivot, (Vec2{0.5f, 1})) << i;
        EXPECT_EQ(created[i]->Parent(), &contentObject);
    }
    EXPECT_EQ(content.pivot, (Vec2{0.5f, 1}));
    EXPECT_EQ(content.anchorMin, (Vec2{0.5f, 1}));
    EXPECT_TRUE(scroll.vertical);
    EXPECT_FALSE(scroll.horizontal);

    // The record is empty after Start, so these are the fills of Rebuild alone.
    list.Rebuild();
    EXPECT_EQ(filled, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}})) << "rows within the data only";
}

TEST_F(UILayoutVerticalTest, ScrollingMovesAnItemOnlyOnceItLeavesTheRingAndBackAgain) {
    Start(100);
    ASSERT_EQ(created.size(), 6u);
    // Half of the ring of 6 x 110 is 330. With the content 135 up, the middle of item 0's step, 55
    // below its top, is 80 above the view, and the view's centre is 250 further down: 330 exactly.
    // One more unit puts it outside.
    ScrollTo(135);
    EXPECT_FLOAT_EQ(Y(0), 0) << "330 from the centre is still inside the ring";
    EXPECT_TRUE(filled.empty());
    ScrollTo(136);
    // One ring of 660 down from 0, which is the place of row 7.
    EXPECT_FLOAT_EQ(Y(0), -660);
    EXPECT_EQ(filled, (std::vector<std::pair<int, int>>{{0, 7}}));
    for (int i = 1; i < 6; ++i) EXPECT_FLOAT_EQ(Y(i), -110.0f * i);
    ScrollTo(0);
    EXPECT_FLOAT_EQ(Y(0), 0);
    // Item 0 is the only one that moved, so the others have had no fill since the start.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 0, 0, 0, 0, 0}));
}

TEST_F(UILayoutVerticalTest, NoItemGoesPastEitherEndAndEachShowsTheRowItStandsOn) {
    Start(100);
    // Holds for any resting position: the six items stand on whole steps within the data, from 0
    // to -10890, and next to one another, whichever item is where.
    auto expectInPlace = [this](const char* where) {
        SCOPED_TRACE(where);
        std::vector<float> ys;
        for (int i = 0; i < 6; ++i) {
            ys.push_back(Y(i));
            EXPECT_LE(Y(i), 0);
            EXPECT_GT(Y(i), -100 * 110.0f);
            EXPECT_FLOAT_EQ(std::fmod(Y(i), 110), 0);
        }
        std::sort(ys.begin(), ys.end());
        for (int i = 1; i < 6; ++i) EXPECT_FLOAT_EQ(ys[i] - ys[i - 1], 110) << "one item a row, no gaps";
    };
    // Works out the row from the item's place and compares it with the last fill, so an item that
    // was moved without being filled is caught. It relies on filled not being cleared during the
    // test, as an item may have had its last fill many scrolls ago.
    auto expectRows = [this](int first) {
        std::vector<int> shown = Shown(), rows;
        for (int i = 0; i < 6; ++i) {
            rows.push_back(static_cast<int>(-Y(i) / 110) + 1);
            EXPECT_EQ(shown[i], rows.back()) << "item " << i;
        }
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows.front(), first);
    };
    // The content is 10990 high, and a view of 500 reaches its end at 10490.
    const float end = 100 * 110 - 10 - 500;
    // Steps of 37 are shorter than a row, so the items change over gradually; the loop stops short
    // of the end, which the next call reaches.
    for (float y = 0; y < end; y += 37) ScrollTo(y);
    ScrollTo(end);
    expectInPlace("at the end");
    // Six items over 100 rows leave 95 to 100.
    expectRows(95);
    // A clamped view would pull the content back to the end and nothing would be tested beyond it.
    scroll.movementType = platform::ScrollView::MovementType::Unrestricted;
    ScrollTo(end + 400);
    expectInPlace("pulled past the end");
    // Going on would take items to row 101 and later, so they stay on the last six rows.
    expectRows(95);
    for (float y = end; y > 0; y -= 53) ScrollTo(y);
    ScrollTo(-400);
    expectInPlace("pulled past the start");
    expectRows(1);
    // The content is back within its limits before clamping is switched on again.
    ScrollTo(0);
    scroll.movementType = platform::ScrollView::MovementType::Clamped;

    // A jump across the whole list in one change brings every item along.
    scroll.SetVerticalNormalizedPosition(0);
    expectInPlace("after a jump to the end");
    expectRows(95);
    scroll.SetVerticalNormalizedPosition(1);
    expectRows(1);
}

TEST_F(UILayoutVerticalTest, ClearHidesTheItemsAndANewCountShowsThemFromTheFirstRow) {
    Start(100);
    // Takes the content and some of the items away from their first places, so that the return to
    // them below means something.
    ScrollTo(500);
    list.Clear();
    EXPECT_EQ(list.DataCount(), 0);
    EXPECT_EQ(Active(), std::vector<bool>(6, false));
    EXPECT_FLOAT_EQ(content.sizeDelta.y, 100 * 110 - 10) << "the size stays";
    filled.clear();
    // After Clear a new count lays the list out at once, from the top: the content goes back to 0,
    // and the items to the places they had at the start.
    list.SetDataCount(4);
    EXPECT_EQ(Active(), (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 0);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(Y(i), -110.0f * i);
    // Items 4 and 5 have no row; they are put in place but not filled.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 0, 0}));
    EXPECT_FLOAT_EQ(content.sizeDelta.y, 4 * 110 - 10);
}

TEST_F(UILayoutVerticalTest, RefreshAfterTheDataShrankBringsItemsPastTheEndOneRingBack) {
    struct Case {
        int rows;
        std::vector<std::pair<int, int>> filled;
    };
    const Case cases[] = {
        {6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}},
        {3, {{0, 1}, {1, 2}, {2, 3}}},  // the hidden items stay where they are
    };
    Start(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Undoes the previous case, whose Refresh left the list with a few rows and perhaps some
        // items hidden.
        list.SetDataCount(100);
        engine.RunFrame(kFrame);
        ScrollTo(136);  // item 0 shows row 7
        filled.clear();
        list.StoreDataCount(c.rows);
        EXPECT_EQ(Active(), std::vector<bool>(6, true)) << "the count alone changes nothing";
        // Row 7 is past the end in both cases, so item 0 goes back 660 to row 1, though at 136 the
        // scrolling alone would keep it outside the ring.
        list.Refresh();
        EXPECT_EQ(filled, c.filled);
        EXPECT_FLOAT_EQ(Y(0), 0);
        EXPECT_FLOAT_EQ(content.sizeDelta.y, c.rows * 110.0f - 10);
    }
}

TEST_F(UILayoutVerticalTest, TemplateAndCountMayComeInAnyOrderBeforeOrAfterTheStart) {
    enum Step { Template, Count, Frame };
    const std::vector<Step> orders[] = {
        {Template, Count, Frame}, {Count, Template, Frame}, {Template, Frame, Count},
        {Count, Frame, Template}, {Frame, Template, Count}, {Frame, Count, Template},
    };
    // These are all six orders of the three steps. Whichever comes last has to set off the layout,
    // and the outcome must be the same.
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::PrintToString(order));
        // A second list under the same view. The fixture's own list gets neither template nor
        // count here, so it makes no items.
        SceneObject& other = platform::CreateUIObject(engine, "Content", &viewObject);
        auto& layout = *other.AddComponent<UILayoutVertical>();
        layout.spacing = 10;
        std::vector<std::pair<SceneObject*, int>> rows;
        layout.onUpdate = [&rows](SceneObject* go, int row) { rows.emplace_back(go, row); };
        for (Step step : order) {
            if (step == Template) layout.SetItemRenderer(&rowTemplate);
            if (step == Count) layout.SetDataCount(3);
            if (step == Frame) engine.RunFrame(kFrame);
        }
        ASSERT_EQ(other.Children().size(), 6u);
        for (int i = 0; i < 6; ++i) {
            const SceneObject& item = *other.Children()[i];
            EXPECT_EQ(item.ActiveSelf(), i < 3) << i;
            EXPECT_EQ(RectOf(item).anchoredPosition, (Vec2{0, -110.0f * i})) << i;
        }
        // Exactly three fills: no order may lay the rows out twice.
        EXPECT_EQ(rows.size(), 3u);
        // The check above does not end the test, so the second bound keeps the loop inside rows if
        // it failed.
        for (int i = 0; i < 3 && i < static_cast<int>(rows.size()); ++i)
            EXPECT_EQ(rows[i], std::make_pair(other.Children()[i].get(), i + 1));
        engine.Destroy(other);
        engine.RunFrame(kFrame);
    }
}

TEST_F(UILayoutVerticalTest, ANewTemplateReplacesEveryItem) {
    Start(10);
    const std::vector<SceneObject*> before = created;
    SceneObject& wide = platform::CreateUIObject(engine, "Wide");
    list.SetItemRenderer(&wide);
    // The list is running, so the new items are made within the call; created keeps the old six
    // and the new ones follow as 6 to 11.
    ASSERT_EQ(created.size(), 12u);
    // No frame has run since the change, so the old items are queued but still there to be asked.
    for (SceneObject* old : before) EXPECT_TRUE(old->IsDestroyQueued());
    for (int i = 6; i < 12; ++i) {
        EXPECT_EQ(created[i]->Name(), "Wide");
        EXPECT_FLOAT_EQ(Y(i), -110.0f * (i - 6));
    }
    list.SetItemRenderer(&wide);
    EXPECT_EQ(created.size(), 12u) << "the same template again changes nothing";
}

}  // namespace
}  // namespace host
