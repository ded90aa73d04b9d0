// The number roll on a scroll view one row high over a vertical list of
// rows 60 high, built as its template would be.
#include "widgets/UIScrollNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/base/Log.h"
#include "platform/controls/ScrollView.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"
#include "widgets/UILayoutHorizontal.h"
#include "widgets/UILayoutVertical.h"

namespace host {
namespace {

using platform::SceneObject;

// One frame of a sixtieth of a second, so 60 frames make up the full second a roll with the
// default settings takes here.
constexpr double kFrame = 1.0 / 60;

// The cast is unchecked: it holds only for objects whose transform is a UIRect, as with everything
// CreateUIObject makes in this test.
platform::UIRect& RectOf(SceneObject& object) { return static_cast<platform::UIRect&>(object.GetTransform()); }

// The member initialisers build the object tree, then the constructor body sizes and wires it.
// Nothing starts until a test runs its first frame, so a test can still change settings or call
// the widget unstarted.
class UIScrollNumberTest : public platform::EngineTest {
protected:
    UIScrollNumberTest() {
        RectOf(roller).sizeDelta = {80, 60};
        platform::UIRect& view = RectOf(viewport);
        // Anchors on opposite corners with a zero sizeDelta stretch the viewport over its parent,
        // so it is 80 x 60 too.
        view.anchorMin = {0, 0};
        view.anchorMax = {1, 1};
        view.sizeDelta = platform::Vec2{};
        viewport.AddComponent<platform::RectMask>();
        RectOf(content).sizeDelta = {80, 60};
        // The cell is as high as the view, so row n is at the top exactly when the content's y is
        // n * 60.
        layout.cellHeight = 60;
        RectOf(render).sizeDelta = {80, 60};
        render.AddComponent<platform::Text>();
        // Switched off, the template row is no item of its own; Shown() passes over it as well.
        render.SetActive(false);
        scroll.content = &RectOf(content);
        scroll.viewport = &RectOf(viewport);
        // Without inertia the scroll view does not coast, which would blur the positions measured
        // below.
        scroll.inertia = false;
    }

    float Y() const { return RectOf(content).anchoredPosition.y; }

    // The text each showing item shows, by the row its place holds, from 0.
    std::map<int, std::string> Shown() const {
        std::map<int, std::string> shown;
        for (const auto& child : content.Children()) {
            SceneObject* item = child.get();
            if (item == &render || !item->ActiveInHierarchy()) continue;
            // Rows hang downwards, so an item at y = -120 is row 2; rounding absorbs float error.
            const int row = static_cast<int>(std::lround(-RectOf(*item).anchoredPosition.y / 60));
            shown[row] = item->GetComponent<platform::Text>()->text;
        }
        return shown;
    }

    // These initialise in the order declared, and each needs the ones it names: the viewport needs
    // the roller, the content the viewport. Keep that order when adding to them.
    SceneObject& roller = platform::CreateUIObject(engine, "Roller");
    platform::ScrollView& scroll = *roller.AddComponent<platform::ScrollView>();
    UIScrollNumber& number = *roller.AddComponent<UIScrollNumber>();
    SceneObject& viewport = platform::CreateUIObject(engine, "Viewport", &roller);
    SceneObject& content = platform::CreateUIObject(engine, "Content", &viewport);
    UILayoutVertical& layout = *content.AddComponent<UILayoutVertical>();
    SceneObject& render = platform::CreateUIObject(engine, "Render", &content);
};

TEST_F(UIScrollNumberTest, StartsOnADash) {
    engine.RunFrame(kFrame);
    EXPECT_EQ(Shown(), (std::map<int, std::string>{{0, "-"}}));
}

TEST_F(UIScrollNumberTest, RollsThroughRandomDigitsToTheResultInItsTime) {
    engine.RunFrame(kFrame);
    // Off the top on purpose, so that the check after Play shows it puts the content back at 0.
    RectOf(content).anchoredPosition = platform::Vec2{0, 35};
    int calls = 0;
    number.Play("7", [&] { ++calls; });
    EXPECT_FLOAT_EQ(Y(), 0) << "from the top";
    std::map<int, std::string> rows = Shown();
    for (int frame = 1; frame < 60; ++frame) {
        engine.RunFrame(kFrame);
        // merge adds only rows not yet seen, so each keeps the text it was first seen with, even
        // after it has scrolled out of view.
        rows.merge(Shown());
        ASSERT_EQ(calls, 0) << "frame " << frame;
    }
    EXPECT_LT(Y(), 1200);
    // The 60th frame completes the second; the 59 before it must not have called back.
    engine.RunFrame(kFrame);
    EXPECT_FLOAT_EQ(Y(), 20 * 60) << "20 rows in a second";
    EXPECT_EQ(calls, 1);
    rows.merge(Shown());
    // Row 0 with the dash, rows 1 to 19 with random digits and row 20 with the result.
    ASSERT_EQ(rows.size(), 21u) << "every row went by";
    EXPECT_EQ(rows[0], "-");
    for (int row = 1; row < 20; ++row) {
        SCOPED_TRACE(row);
        ASSERT_EQ(rows[row].size(), 1u);
        EXPECT_TRUE(rows[row][0] >= '0' && rows[row][0] <= '9') << rows[row];
    }
    EXPECT_EQ(rows[20], "7");
    EXPECT_EQ(Shown().at(20), "7") << "at the top of the view at the end";
    // Half a second more must neither move the content nor call back again.
    Frames(30, kFrame);
    EXPECT_FLOAT_EQ(Y(), 1200);
    EXPECT_EQ(calls, 1);
}

TEST_F(UIScrollNumberTest, ANewRollStartsOverAndTheOldOneNeverEnds) {
    number.count = 5;
    number.time = 0.5f;
    engine.RunFrame(kFrame);
    int first = 0, second = 0;
    number.Play("1", [&] { ++first; });
    // 5 rows in 0.5 s take 30 frames, so the first roll is replaced halfway.
    Frames(15, kFrame);
    number.Play("2", [&] { ++second; });
    EXPECT_FLOAT_EQ(Y(), 0);
    // Enough for the second roll's 30 frames, and 55 since the first Play, by when that one would
    // have ended too.
    Frames(40, kFrame);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(Y(), 5 * 60);
    EXPECT_EQ(Shown().at(5), "2");
}

TEST_F(UIScrollNumberTest, ClearGoesBackToTheDashAndStopsTheRoll) {
    number.Clear();  // not started: nothing to clear
    EXPECT_TRUE(scroll.vertical);
    engine.RunFrame(kFrame);
    bool ended = false;
    number.Play("3", [&] { ended = true; });
    Frames(20, kFrame);
    number.Clear();
    // With the 20 frames before, 80 in all: past the 60 an uncleared roll would need.
    Frames(60, kFrame);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(scroll.vertical);
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_EQ(Shown(), (std::map<int, std::string>{{0, "-"}}));
}

TEST_F(UIScrollNumberTest, BadSettingsAreRefusedBeforeAnythingMoves) {
    engine.RunFrame(kFrame);
    struct Case {
        int count;
        float time;
        int ease;
        const char* error;
    };
    // Each case spoils one setting and sets all three, so a bad value never carries over into the
    // next. The NaN needs its own case, since every ordered comparison with it is false.
    const Case cases[] = {
        {0, 1, 8, "count must be 1 to"},        {10001, 1, 8, "count must be 1 to"}, {20, -1, 8, "time must be"},
        {20, std::nanf(""), 8, "time must be"}, {20, 1, 99, "unknown easing 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        number.count = c.count;
        number.time = c.time;
        number.ease = static_cast<platform::Ease>(c.ease);
        try {
            number.Play("1", nullptr);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // Still the dash: the refused Play left the rows as they were.
        EXPECT_EQ(Shown(), (std::map<int, std::string>{{0, "-"}}));
    }
}

TEST_F(UIScrollNumberTest, WithoutAColumnToRollThereIsNoRollAndALogLine) {
    // Declared first, so that it catches the lines logged from here on.
    platform::ScopedCapture log;
    SceneObject& other = platform::CreateUIObject(engine, "Sideways");
    other.AddComponent<platform::ScrollView>();
    auto& sideways = *other.AddComponent<UIScrollNumber>();
    SceneObject& shelf =
        platform::CreateUIObject(engine, "Content", &platform::CreateUIObject(engine, "Viewport", &other));
    shelf.AddComponent<UILayoutHorizontal>();
    SceneObject& bare = platform::CreateUIObject(engine, "Bare");
    auto& none = *bare.AddComponent<UIScrollNumber>();
    // Before any frame has run, so this Play meets an unstarted widget and gets a different log
    // line from the one after the start.
    none.Play("7", nullptr);
    EXPECT_TRUE(log->Contains("UIScrollNumber on Bare: not started yet; no roll"));
    engine.RunFrame(kFrame);
    EXPECT_TRUE(log->Contains("UIScrollNumber on Bare: no UILayout on Viewport/Content"));

    bool ended = false;
    sideways.Play("7", [&] { ended = true; });
    none.Play("7", [&] { ended = true; });
    // A second and a half, longer than a default roll, so a callback or a move would have shown by
    // now.
    Frames(90, kFrame);
    EXPECT_FALSE(ended);
    EXPECT_FLOAT_EQ(RectOf(shelf).anchoredPosition.y, 0);
    EXPECT_TRUE(
        log->Contains("UIScrollNumber on Sideways: the layout on Viewport/Content is a UILayoutHorizontal, not a "
                      "UILayoutVertical; no roll"));
    EXPECT_TRUE(log->Contains("UIScrollNumber on Bare: no UILayoutVertical on Viewport/Content; no roll"));
}

}  // namespace
}  // namespace host
