// The slider driven through its pointer handlers: the value from the
// pointer's place on the track, the range, whole numbers and the direction.
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/controls/Slider.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

UIRect& RectOf(SceneObject& object) { return static_cast<UIRect&>(object.GetTransform()); }

// A slider whose 200 x 200 track covers the screen pixels (100, 100) to
// (300, 300), with a fill and a 20 x 20 handle on it.
class SliderTest : public EngineTest {
protected:
    SliderTest() {
        RectOf(sliderObject).pivot = {0, 0};  // its lower-left corner at the screen's
        UIRect& track = RectOf(trackObject);
        track.anchorMin = track.anchorMax = {0, 0};
        track.sizeDelta = {200, 200};
        track.anchoredPosition = {200, 200};
        fill.anchorMin = {0, 0};
        fill.sizeDelta = {0, 0};
        handle.sizeDelta = {20, 20};
        slider.fillRect = &fill;
        slider.handleRect = &handle;
        slider.onValueChanged.Subscribe([this](float v) { values.push_back(v); });
    }

    void PressAt(Vec2 screen) {
        pointer.position = screen;
        slider.OnPointerDown(pointer);
    }

    SceneObject& sliderObject = CreateUIObject(engine, "Slider");
    Slider& slider = *sliderObject.AddComponent<Slider>();
    SceneObject& trackObject = CreateUIObject(engine, "Track", &sliderObject);
    UIRect& fill = RectOf(CreateUIObject(engine, "Fill", &trackObject));
    UIRect& handle = RectOf(CreateUIObject(engine, "Handle", &trackObject));
    PointerEventData pointer;
    std::vector<float> values;
};

TEST_F(SliderTest, APressSetsTheValueForEachDirectionAndTheFillAndHandleFollow) {
    const struct {
        Slider::Direction direction;
        Vec2 press;
        float value;
        Vec2 fillMin, fillMax, handleAnchor;
    } cases[] = {
        {Slider::Direction::LeftToRight, {150, 120}, 0.25f, {0, 0}, {0.25f, 1}, {0.25f, 0.5f}},
        {Slider::Direction::RightToLeft, {150, 120}, 0.75f, {0.25f, 0}, {1, 1}, {0.25f, 0.5f}},
        {Slider::Direction::BottomToTop, {290, 250}, 0.75f, {0, 0}, {1, 0.75f}, {0.5f, 0.75f}},
        {Slider::Direction::TopToBottom, {290, 250}, 0.25f, {0, 0.75f}, {1, 1}, {0.5f, 0.75f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        fill.anchorMin = {0, 0};
        fill.anchorMax = {1, 1};
        handle.anchorMin = handle.anchorMax = {0.5f, 0.5f};
        slider.direction = c.direction;
        PressAt(c.press);
        EXPECT_FLOAT_EQ(slider.Value(), c.value);
        EXPECT_EQ(fill.anchorMin, c.fillMin);
        EXPECT_EQ(fill.anchorMax, c.fillMax);
        EXPECT_EQ(handle.anchorMin, c.handleAnchor);
        EXPECT_EQ(handle.anchorMax, c.handleAnchor);
        slider.SetValue(0.5f);
    }
}

TEST_F(SliderTest, ADragFollowsThePointerFromTheFirstPixelAndStopsAtTheEnds) {
    slider.OnInitializePotentialDrag(pointer);
    EXPECT_FALSE(pointer.useDragThreshold);
    slider.SetMinValue(10);
    slider.SetMaxValue(20);
    values.clear();
    PressAt({100, 200});
    for (float x : {180.0f, 250.0f, 400.0f}) {
        pointer.position = {x, 200};
        slider.OnDrag(pointer);
    }
    EXPECT_THAT(values, testing::ElementsAre(14, 17.5f, 20)) << "the press at the start changed nothing";
    pointer.button = 1;
    pointer.position = {100, 200};
    slider.OnDrag(pointer);
    EXPECT_FLOAT_EQ(slider.Value(), 20) << "only the primary button drags";
}

TEST_F(SliderTest, APressOnTheHandleKeepsItWhereItWasTaken) {
    slider.SetValue(0.5f);  // the handle spans (190, 190) to (210, 210) on the screen
    PressAt({205, 200});
    EXPECT_FLOAT_EQ(slider.Value(), 0.5f);
    pointer.position = {245, 150};
    slider.OnDrag(pointer);
    EXPECT_FLOAT_EQ(slider.Value(), 0.7f);
}

TEST_F(SliderTest, TheValueKeepsToTheRangeAndToWholeNumbers) {
    slider.SetMaxValue(10);
    slider.SetValue(12);
    EXPECT_FLOAT_EQ(slider.Value(), 10);
    slider.SetValue(3.4f);
    slider.SetWholeNumbers(true);
    EXPECT_FLOAT_EQ(slider.Value(), 3);
    PressAt({229, 200});  // 0.645 of the way: 6.45
    EXPECT_FLOAT_EQ(slider.Value(), 6);
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.6f);
    slider.SetMaxValue(4);
    EXPECT_FLOAT_EQ(slider.Value(), 4) << "a narrower range takes the value along";
    EXPECT_THAT(values, testing::ElementsAre(10, 3.4f, 3, 6, 4));
    values.clear();
    slider.SetValue(4);
    slider.interactable = false;
    PressAt({100, 200});
    EXPECT_TRUE(values.empty()) << "no change, no report; not interactable, no press";
}

}  // namespace
}  // namespace host::platform
