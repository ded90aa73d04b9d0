// The scratch card on a real engine: a 200 x 200 screen canvas at scale 1,
// so that UI units are screen pixels, with the card centred on it.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/scene/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"
#include "widgets/UIScrapeImage.h"

namespace host {
namespace {

using platform::Vec2;

class UIScrapeImageTest : public platform::EngineTest {
protected:
    UIScrapeImageTest() {
        platform::DeviceFacts facts;
        facts.screenWidth = 200;
        facts.screenHeight = 200;
        platform::Device::SetFacts(facts);
        canvas = &platform::CreateUIObject(engine, "Canvas");
        canvas->AddComponent<platform::Canvas>();
        canvas->AddComponent<platform::GraphicRaycaster>();
    }

    // An opaque white picture of that size.
    static std::shared_ptr<const platform::Sprite> Picture(int width, int height) {
        auto sprite = std::make_shared<platform::Sprite>();
        sprite->rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        sprite->pivot = {0.25f, 0.75f};
        sprite->texture = std::make_shared<platform::Texture>(
            "card", width, height, std::vector<std::uint8_t>(std::size_t(width * height * 4), 255));
        return sprite;
    }

    // A card of one UI unit a texture pixel, centred on the canvas, started.
    UIScrapeImage& Card(int width, int height, platform::RectOffset padding = {}) {
        platform::SceneObject& object = platform::CreateUIObject(engine, "Card", canvas);
        auto& rect = static_cast<platform::UIRect&>(object.GetTransform());
        rect.sizeDelta = {static_cast<float>(width), static_cast<float>(height)};
        image = object.AddComponent<platform::Image>();
        image->sprite = source = Picture(width, height);
        auto& card = *object.AddComponent<UIScrapeImage>();
        card.padding = padding;
        card.onFinish = [this] { ++finished; };
        engine.RunFrame(0);  // starts it
        return card;
    }
    static int Transparent(const platform::Texture& texture) {
        int n = 0;
        for (int y = 0; y < texture.Height(); ++y)
            for (int x = 0; x < texture.Width(); ++x) n += texture.GetPixel(x, y).a == 0;
        return n;
    }
    void Pointer(platform::PointerInput::Phase phase, Vec2 screen) {
        platform::Input::Of(engine).Push(platform::PointerInput{phase, 0, 0, screen});
        engine.RunFrame(1.0 / 60);
    }

    platform::EventSystem& events = platform::EventSystem::Of(engine);
    platform::SceneObject* canvas = nullptr;
    platform::Image* image = nullptr;
    std::shared_ptr<const platform::Sprite> source;
    int finished = 0;
};

TEST_F(UIScrapeImageTest, TheCardScratchesACopyOfItsPicture) {
    UIScrapeImage& card = Card(40, 20);
    const auto& copy = card.ScratchedTexture();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), source->texture.get());
    EXPECT_EQ(copy->Pixels(), source->texture->Pixels());
    ASSERT_NE(image->sprite, source);
    EXPECT_EQ(image->sprite->texture, copy);
    EXPECT_EQ(image->sprite->rect, source->rect);
    EXPECT_EQ(image->sprite->pivot, source->pivot);

    const std::uint64_t revision = copy->Revision();
    card.Scratch(20, 10);
    EXPECT_EQ(copy->Revision(), revision + 1);  // one upload for the stroke
    EXPECT_GT(Transparent(*copy), 0);
    EXPECT_EQ(Transparent(*source->texture), 0);
}

TEST_F(UIScrapeImageTest, PaddingShrinksTheCountedAreaFromTheBottomByTheTop) {
    UIScrapeImage& card = Card(200, 100, {10, 10, 20, 0});
    EXPECT_EQ(card.Interaction(), (platform::Rect{10, 20, 180, 80}));
    EXPECT_EQ(card.TotalPixels(), 14400);
    // Margins wider than the picture leave nothing to count.
    card.padding = {150, 150, 0, 0};
    card.Reset();
    EXPECT_EQ(card.Interaction(), (platform::Rect{150, 0, 0, 100}));
    EXPECT_EQ(card.TotalPixels(), 0);
    // Margins far out either way neither overflow nor count more than there is room for.
    card.padding = {-1'000'000'000, -1'000'000'000, 1'000'000'000, 1'000'000'000};
    card.Reset();
    EXPECT_EQ(card.TotalPixels(), 0);
    card.padding = {-1'000'000'000, -1'000'000'000, -1'000'000'000, -1'000'000'000};
    card.Reset();
    EXPECT_EQ(card.TotalPixels(), std::numeric_limits<int>::max());
}

// The square from -radius to radius - 1 inside the circle: the right-most
// column and the top row are skipped, the left and bottom ones reached.
TEST_F(UIScrapeImageTest, TheBrushSkipsItsSquaresRightColumnAndTopRow) {
    UIScrapeImage& card = Card(40, 40);
    card.radius = 3;
    card.Scratch(20, 20);
    const platform::Texture& t = *card.ScratchedTexture();
    struct Case {
        int dx, dy;
        bool cleared;
    };
    for (const Case c :
         {Case{0, 0, true}, Case{-3, 0, true}, Case{0, -3, true}, Case{3, 0, false}, Case{0, 3, false},
          Case{2, 2, true}, Case{-2, -2, true}, Case{-3, -1, false}, Case{-2, -3, false}, Case{2, -2, true}}) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        EXPECT_EQ(t.GetPixel(20 + c.dx, 20 + c.dy).a == 0, c.cleared);
    }
    // Rows -3..2 of the circle of radius 3, each cut at column 2: 1 + 5 + 5 + 6 + 5 + 5.
    EXPECT_EQ(Transparent(t), 27);
    EXPECT_EQ(card.ChangePixels(), 27);
    // Colours stay: only alpha goes.
    const platform::Color c = t.GetPixel(20, 20);
    EXPECT_EQ((platform::Color{c.r, c.g, c.b, 1}), (platform::Color{1, 1, 1, 1}));
}

TEST_F(UIScrapeImageTest, AStrokeCountsWholeOnlyWhenItsCentreIsOnTheCountedArea) {
    UIScrapeImage& card = Card(200, 100, {10, 10, 20, 0});
    const platform::Texture& t = *card.ScratchedTexture();
    // Centred just outside the left edge: pixels go, none counts.
    card.Scratch(9, 50);
    const int outside = Transparent(t);
    EXPECT_GT(outside, 0);
    EXPECT_EQ(card.ChangePixels(), 0);
    // Centred on the left edge (edges count), half of the brush outside the area:
    // every pixel it clears counts, and those cleared before are not counted again.
    card.Scratch(10, 50);
    const int onEdge = Transparent(t) - outside;
    EXPECT_GT(onEdge, 0);
    EXPECT_EQ(card.ChangePixels(), onEdge);
    // Over the same place again: nothing new, nothing counted, no upload.
    const std::uint64_t revision = t.Revision();
    card.Scratch(10, 50);
    EXPECT_EQ(card.ChangePixels(), onEdge);
    EXPECT_EQ(t.Revision(), revision);
    // The corner (190, 100) is on the area too; a centre off the texture counts nothing.
    card.Scratch(190, 100);
    EXPECT_EQ(card.ChangePixels(), Transparent(t) - outside);
    card.Scratch(-100000, 50);
    card.Scratch(2000000000, -2000000000);
    EXPECT_EQ(card.ChangePixels(), Transparent(t) - outside);
}

TEST_F(UIScrapeImageTest, TheCardFinishesOnceOnTheStrokeThatReachesItsShare) {
    UIScrapeImage& card = Card(200, 100, {10, 10, 20, 0});
    card.percent = 0.5f;
    // Strokes of 20 x 20 squares' circles along the rows until half of 14400 is cleared.
    int strokes = 0;
    int before = 0;
    for (int y = 30; y <= 90 && finished == 0; y += 20)
        for (int x = 20; x <= 180 && finished == 0; x += 20) {
            before = card.ChangePixels();
            card.Scratch(x, y);
            ++strokes;
        }
    EXPECT_EQ(finished, 1);
    EXPECT_LT(before, 7200);
    EXPECT_GE(card.ChangePixels(), 7200);
    EXPECT_FALSE(card.Enabled());
    // It no longer reacts to the pointer.
    const int cleared = Transparent(*card.ScratchedTexture());
    Pointer(platform::PointerInput::Phase::Press, {100, 100});
    Pointer(platform::PointerInput::Phase::Move, {60, 60});
    EXPECT_EQ(Transparent(*card.ScratchedTexture()), cleared);
    EXPECT_EQ(finished, 1);
    EXPECT_GT(strokes, 1);
}

TEST_F(UIScrapeImageTest, WithoutOnFinishOrWithAnEmptyAreaTheCardGoesOn) {
    UIScrapeImage& card = Card(40, 40);
    card.onFinish = nullptr;
    card.percent = 0.01f;
    card.Scratch(20, 20);
    EXPECT_TRUE(card.Enabled());

    // Nothing to count: cleared pixels outside never finish it...
    UIScrapeImage& empty = Card(40, 40, {20, 20, 0, 0});
    empty.percent = 0.5f;
    empty.Scratch(5, 5);
    EXPECT_EQ(finished, 0);
    // ...one counted pixel does.
    empty.Scratch(20, 20);
    EXPECT_EQ(finished, 1);
}

TEST_F(UIScrapeImageTest, ResetBringsThePictureBackAndCapsTheShare) {
    UIScrapeImage& card = Card(40, 40);
    card.percent = 0.05f;
    card.Scratch(20, 20);
    ASSERT_EQ(finished, 1);
    ASSERT_FALSE(card.Enabled());
    const auto scratched = card.ScratchedTexture();
    card.percent = 3;
    card.Reset();
    EXPECT_TRUE(card.Enabled());
    EXPECT_EQ(card.ChangePixels(), 0);
    EXPECT_FLOAT_EQ(card.percent, 1);
    EXPECT_NE(card.ScratchedTexture(), scratched);
    EXPECT_EQ(Transparent(*card.ScratchedTexture()), 0);
    EXPECT_EQ(image->sprite->texture, card.ScratchedTexture());
    // A Reset from onFinish starts the card again at once.
    card.percent = 0.05f;
    card.onFinish = [&] { card.Reset(); };
    card.Scratch(20, 20);
    EXPECT_TRUE(card.Enabled());
    EXPECT_EQ(card.ChangePixels(), 0);
}

TEST_F(UIScrapeImageTest, APressAndDragRubsUnderThePointer) {
    UIScrapeImage& card = Card(100, 60);
    int started = 0;
    card.onStart = [&] { ++started; };
    // The card spans screen x 50...150, y 70...130; its texture pixel (x, y) is at (50 + x, 70 + y).
    Pointer(platform::PointerInput::Phase::Press, {60, 100});
    EXPECT_EQ(started, 1);
    const platform::Texture& t = *card.ScratchedTexture();
    EXPECT_EQ(t.GetPixel(10, 30).a, 0);
    Pointer(platform::PointerInput::Phase::Move, {140, 100});
    EXPECT_EQ(t.GetPixel(90, 30).a, 0);
    EXPECT_EQ(t.GetPixel(50, 30).a, 1);  // between the two frames' pointers
    Pointer(platform::PointerInput::Phase::Release, {140, 75});
    Pointer(platform::PointerInput::Phase::Move, {100, 75});
    EXPECT_EQ(t.GetPixel(50, 5).a, 1);  // no longer held
    Pointer(platform::PointerInput::Phase::Press, {100, 75});
    EXPECT_EQ(started, 2);
    EXPECT_EQ(t.GetPixel(50, 5).a, 0);
}

TEST_F(UIScrapeImageTest, WithoutASpriteNothingHappens) {
    platform::SceneObject& object = platform::CreateUIObject(engine, "Card", canvas);
    object.AddComponent<platform::Image>();
    auto& card = *object.AddComponent<UIScrapeImage>();
    engine.RunFrame(0);
    card.Reset();
    card.Scratch(0, 0);
    EXPECT_EQ(card.ScratchedTexture(), nullptr);
    EXPECT_EQ(card.TotalPixels(), 0);
}

TEST_F(UIScrapeImageTest, TemplatesConfigureTheCard) {
    const auto parse = [](const std::string& fields) {
        return platform::ObjectTemplate::Parse(R"({"name": "Card", "components": [
            {"type": "UIRect"}, {"type": "Image"}, {"type": "UIScrapeImage", )" +
                                                   fields + "}]}",
                                               "card.prefab");
    };
    const auto& made = parse(R"("radius": 24, "percent": 0.6, "padding": [10, 10, 20, 0])").Instantiate(engine, canvas);
    auto& card = *made.GetComponent<UIScrapeImage>();
    EXPECT_EQ(card.radius, 24);
    EXPECT_FLOAT_EQ(card.percent, 0.6f);
    EXPECT_EQ(card.padding, (platform::RectOffset{10, 10, 20, 0}));
    for (const char* bad : {"[1, 2, 3]", "[1, 2, 3, 4.5]", "\"8\"", "[0, 0, 0, 5000000000]"}) {
        SCOPED_TRACE(bad);
        try {
            parse(std::string(R"("padding": )") + bad);
            ADD_FAILURE() << "parsed";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("'padding' of 'UIScrapeImage' expects a rectangle offset"),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace host
