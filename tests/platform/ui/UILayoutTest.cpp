#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

constexpr float kTolerance = 1e-3f;

void ExpectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

void ExpectNear(Rect actual, Rect expected) {
    ExpectNear(actual.min(), expected.min());
    ExpectNear(actual.size(), expected.size());
}

UIRect& RectOf(SceneObject& object) { return static_cast<UIRect&>(object.GetTransform()); }

// A 400 x 300 parent centred on its pivot: its rectangle runs from
// (-200, -150) to (200, 150).
class UILayoutTest : public EngineTest {
protected:
    UILayoutTest() { RectOf(parent).sizeDelta = {400, 300}; }

    SceneObject& parent = CreateUIObject(engine, "Parent");
    UIRect& child = RectOf(CreateUIObject(engine, "Child", &parent));
};

TEST_F(UILayoutTest, RectFollowsAnchorsPivotPositionAndSize) {
    const struct {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect rect;
        Vec2 localPosition, offsetMin, offsetMax;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50},
         {-50, -25, 100, 50}, {10, 20}, {-40, -5}, {60, 45}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40},
         {-190, -130, 380, 260}, {0, 0}, {10, 20}, {-10, -20}},
        {"pinned to the top left", {0, 1}, {0, 1}, {0, 1}, {15, -25}, {120, 30},
         {0, -30, 120, 30}, {-185, 125}, {15, -55}, {135, -25}},
        {"stretched across, pivot off centre", {0, 0.5f}, {1, 0.5f}, {0.25f, 0.75f}, {8, 4}, {-40, 60},
         {-90, -45, 360, 60}, {-92, 4}, {18, -41}, {-22, 19}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        child.anchorMin = c.anchorMin;
        child.anchorMax = c.anchorMax;
        child.pivot = c.pivot;
        child.anchoredPosition = c.anchoredPosition;
        child.sizeDelta = c.sizeDelta;
        ExpectNear(child.GetRect(), c.rect);
        ExpectNear(child.LocalPosition(), {c.localPosition.x, c.localPosition.y, 0});
        ExpectNear(child.OffsetMin(), c.offsetMin);
        ExpectNear(child.OffsetMax(), c.offsetMax);
    }
}

TEST_F(UILayoutTest, OffsetsMoveOneCornerEach) {
    child.anchorMin = {0, 0};
    child.anchorMax = {1, 1};
    child.pivot = {0.25f, 0.75f};
    child.sizeDelta = {0, 0};

    // The corners land 10, 20 in from the lower left and 30, 40 in from the
    // upper right: x from -190 to 170, y from -130 to 110.
    child.SetOffsetMin({10, 20});
    child.SetOffsetMax({-30, -40});
    ExpectNear(child.sizeDelta, {-40, -60});
    ExpectNear(child.anchoredPosition, {0, -25});
    ExpectNear(child.OffsetMin(), {10, 20});
    ExpectNear(child.OffsetMax(), {-30, -40});
    ExpectNear(child.LocalPosition(), {-100, 50, 0});
    ExpectNear(child.GetRect(), {-90, -180, 360, 240});

    child.SetOffsetMin({0, 0});
    ExpectNear(child.OffsetMax(), {-30, -40});
    ExpectNear(child.sizeDelta, {-30, -40});

    // Setting the local position moves the anchored position.
    child.SetLocalPosition({0, 0, 5});
    ExpectNear(child.LocalPosition(), {0, 0, 5});
    ExpectNear(child.anchoredPosition, {100, -75});
}

TEST_F(UILayoutTest, WorldCornersFollowAScaledParent) {
    UIRect& frame = RectOf(parent);
    frame.anchoredPosition = {100, 50};
    frame.SetLocalScale({2, 3, 1});
    child.anchoredPosition = {10, 20};
    child.sizeDelta = {100, 50};

    // In the parent: (-40, -5) to (60, 45); scaled by (2, 3), moved by (100, 50).
    const auto corners = child.WorldCorners();
    ExpectNear(corners[0], {20, 35, 0});
    ExpectNear(corners[1], {20, 185, 0});
    ExpectNear(corners[2], {220, 185, 0});
    ExpectNear(corners[3], {220, 35, 0});
    ExpectNear(child.LocalCorners()[0], {-50, -25, 0});
}

class CanvasTest : public EngineTest {
protected:
    void SetScreen(int width, int height) {
        DeviceFacts facts;
        facts.screenWidth = width;
        facts.screenHeight = height;
        Device::SetFacts(facts);
    }

    SceneObject& root = CreateUIObject(engine, "Canvas");
    Canvas& canvas = *root.AddComponent<Canvas>();
    CanvasScaler& scaler = *root.AddComponent<CanvasScaler>();
    UIRect& full = RectOf(CreateUIObject(engine, "Full", &root));
};

TEST_F(CanvasTest, TheScalerFitsTheReferenceResolutionToTheScreen) {
    scaler.referenceResolution = {720, 1280};
    full.anchorMin = {0, 0};
    full.anchorMax = {1, 1};
    full.sizeDelta = {0, 0};
    const struct {
        int width, height;
        float match;
        Vec2 size;
        float scale;
    } cases[] = {
        {1080, 1920, 0, {720, 1280}, 1.5f},
        {1536, 2048, 0, {720, 960}, 2.13333f},
        {1080, 2340, 0, {720, 1560}, 1.5f},
        {1536, 2048, 1, {960, 1280}, 1.6f},
        {1080, 1920, 1, {720, 1280}, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " matching " << c.match);
        SetScreen(c.width, c.height);
        scaler.matchWidthOrHeight = c.match;
        EXPECT_TRUE(canvas.IsRootCanvas());
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
        ExpectNear(canvas.Size(), c.size);
        ExpectNear(RectOf(root).GetRect().size(), c.size);
        // A full-screen child covers the canvas, and so the whole screen.
        ExpectNear(full.GetRect().size(), c.size);
        const auto corners = full.WorldCorners();
        ExpectNear(corners[0], {0, 0, 0});
        ExpectNear(corners[2], {static_cast<float>(c.width), static_cast<float>(c.height), 0});
    }
}

TEST_F(CanvasTest, TheRootCanvasCoversTheScreenWhateverItsPivot) {
    scaler.referenceResolution = {720, 1280};
    for (Vec2 pivot : {Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{1, 0.25f}}) {
        SCOPED_TRACE(testing::PrintToString(pivot));
        RectOf(root).pivot = pivot;
        const auto corners = RectOf(root).WorldCorners();
        ExpectNear(corners[0], {0, 0, 0});
        ExpectNear(corners[2], {1080, 1920, 0});
    }
}

TEST_F(CanvasTest, ANestedCanvasIsPlacedLikeAnyRectangle) {
    scaler.referenceResolution = {720, 1280};
    SceneObject& inner = CreateUIObject(engine, "Inner", &root);
    const Canvas* nested = inner.AddComponent<Canvas>();
    RectOf(inner).sizeDelta = {200, 100};
    EXPECT_FALSE(nested->IsRootCanvas());
    ExpectNear(RectOf(inner).GetRect(), {-100, -50, 200, 100});
    ExpectNear(RectOf(inner).Position(), {540, 960, 0});
}

TEST_F(CanvasTest, WithoutAScalerTheCanvasIsTheScreen) {
    SetScreen(800, 600);
    engine.Destroy(scaler);
    engine.RunFrame(0);
    EXPECT_EQ(canvas.ScaleFactor(), 1);
    ExpectNear(canvas.Size(), {800, 600});
    ExpectNear(RectOf(root).LocalPosition(), {400, 300, 0});
}

}  // namespace
}  // namespace host::platform
