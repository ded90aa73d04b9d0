#include "platform/ui/TextLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/EngineFixture.h"
#include "platform/graphics/Font.h"
#include "platform/ui/MeshModifier.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/lua/TypeBuilder.h"

namespace host::platform {
namespace {

// Every glyph 10 pixels wide and 12 high, 2 of them below the baseline, at
// any size; the atlas position tells the code point.
class FixedFont : public Font {
public:
    float Ascent(int) override { return 10; }
    float LineHeight(int) override { return 14; }
    Glyph GetGlyph(char32_t c, int) override {
        if (c == U' ') return {10, {}, {}};
        return {10, {0, -2, 10, 12}, {static_cast<float>(c) / 1000, 0, 0.01f, 0.01f}};
    }
};

class TextLayoutTest : public EngineTest {
protected:
    // A text in a rectangle of 200 x 100 units centred on its pivot.
    Text& Label(std::string content, TextAnchor alignment = TextAnchor::UpperLeft) {
        SceneObject& o = CreateUIObject(engine, "Label");
        static_cast<UIRect&>(o.GetTransform()).sizeDelta = {200, 100};
        auto& text = *o.AddComponent<Text>();
        text.text = std::move(content);
        text.alignment = alignment;
        return text;
    }
    // The top-left corner of each character's quad.
    static std::vector<Vec2> Corners(const std::vector<UIVertex>& vertices) {
        std::vector<Vec2> corners;
        for (size_t i = 0; i < vertices.size(); i += 6) corners.push_back(vertices[i].position.xy());
        return corners;
    }

    std::shared_ptr<Font> font = std::make_shared<FixedFont>();
};

TEST_F(TextLayoutTest, EveryCharacterHasSixVerticesInQuadOrder) {
    Text& text = Label("a b\nc\xC3\xA9");  // 'é' is one character
    text.color = {1, 0, 0, 1};
    const auto v = text.Mesh(font, 1);
    ASSERT_EQ(v.size(), 6u * 6);
    // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left
    const Vec3 expected[6] = {{-100, 50, 0}, {-90, 50, 0}, {-90, 38, 0}, {-90, 38, 0}, {-100, 38, 0}, {-100, 50, 0}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].position, expected[i]) << i;
    EXPECT_EQ(v[0].uv, (Vec2{0.097f, 0.01f}));
    EXPECT_FLOAT_EQ(v[2].uv.x, 0.107f);
    EXPECT_EQ(v[2].uv.y, 0);
    EXPECT_EQ(v[0].color, (Color32{255, 0, 0, 255}));
    // The space and the newline are empty quads at the pen.
    EXPECT_EQ(v[6].position, v[8].position);
    EXPECT_EQ(v[18].position, v[20].position);
    EXPECT_EQ(v[30].uv.x, 0.233f);
}

TEST_F(TextLayoutTest, LinesAreAlignedInTheRectangle) {
    const struct {
        TextAnchor alignment;
        std::vector<Vec2> corners;  // of "ab\nc"; the newline's empty quad sits on the baseline
    } cases[] = {
        {TextAnchor::UpperLeft, {{-100, 50}, {-90, 50}, {-80, 40}, {-100, 36}}},
        {TextAnchor::MiddleCenter, {{-10, 14}, {0, 14}, {10, 4}, {-5, 0}}},
        {TextAnchor::LowerRight, {{80, -22}, {90, -22}, {100, -32}, {90, -36}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        EXPECT_THAT(Corners(Label("ab\nc", c.alignment).Mesh(font, 1)), testing::ElementsAreArray(c.corners));
    }
}

TEST_F(TextLayoutTest, GlyphsAreMeasuredInScreenPixels) {
    Text& text = Label("ab");
    text.fontSize = 20;
    EXPECT_EQ(TextLayout::PixelSize(20, 1.5f), 30);
    // At 2 pixels per unit the 10-pixel glyphs are 5 units wide.
    EXPECT_THAT(Corners(text.Mesh(font, 2)), testing::ElementsAre(Vec2{-100, 50}, Vec2{-95, 50}));
    EXPECT_TRUE(text.Mesh(font, 0).empty());
    EXPECT_TRUE(Label("").Mesh(font, 1).empty());
}

// Appends its mark to every vertex's x, so that the order of modifiers shows.
class Mark : public MeshModifier {
    HOST_OBJECT(Mark, MeshModifier)

public:
    void ModifyMesh(std::vector<UIVertex>& vertices) override {
        for (UIVertex& v : vertices) v.position.x = v.position.x * 10 + mark;
    }
    float mark = 0;
};

HOST_DESCRIBE_UNREGISTERED(Mark) {}

TEST_F(TextLayoutTest, ModifiersOnTheSameObjectRewriteTheStreamInOrder) {
    Text& text = Label("a");
    text.Owner().AddComponent<Mark>()->mark = 1;
    text.Owner().AddComponent<Mark>()->mark = 2;
    engine.CreateObject("Elsewhere").AddComponent<Mark>()->mark = 5;
    EXPECT_EQ(text.Mesh(font, 1)[0].position.x, (-100 * 10 + 1) * 10 + 2);
}

// Counts the builds it sees.
class Counter : public MeshModifier {
    HOST_OBJECT(Counter, MeshModifier)

public:
    void ModifyMesh(std::vector<UIVertex>&) override { ++builds; }
    void Changed() { SetVerticesDirty(); }  // as a modifier's setter would
    int builds = 0;
};

HOST_DESCRIBE_UNREGISTERED(Counter) {}

TEST_F(TextLayoutTest, TheStreamIsKeptUntilSomethingItIsBuiltFromChanges) {
    Text& text = Label("ab");
    auto& counter = *text.Owner().AddComponent<Counter>();
    auto& rect = static_cast<UIRect&>(text.GetTransform());
    std::shared_ptr<Font> other = std::make_shared<FixedFont>();
    std::shared_ptr<Font> used = font;
    float scale = 1;
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"the text", [&] { text.text = "abc"; }},
        {"the font", [&] { used = other; }},
        {"the size", [&] { text.fontSize = 20; }},
        {"the alignment", [&] { text.alignment = TextAnchor::LowerRight; }},
        {"the colour",
         [&] {
             text.color = {0, 1, 0, 1};
         }},
        {"the rectangle",
         [&] {
             rect.sizeDelta = {300, 100};
         }},
        {"the scale", [&] { scale = 2; }},
        {"a modifier's settings", [&] { counter.Changed(); }},
        {"a modifier turned off", [&] { counter.SetEnabled(false); }},
        {"a modifier turned on", [&] { counter.SetEnabled(true); }},
    };
    text.Mesh(used, scale);
    EXPECT_EQ(text.Mesh(used, scale).size(), 12u);
    EXPECT_EQ(counter.builds, 1) << "a second frame without changes builds nothing";
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        const int before = counter.builds;
        c.apply();
        text.Mesh(used, scale);
        text.Mesh(used, scale);
        // Disabled, it is still asked: modifiers decide for themselves.
        EXPECT_EQ(counter.builds, before + 1);
    }
    const auto& mesh = text.Mesh(used, scale);
    EXPECT_EQ(mesh.size(), 18u);
    EXPECT_EQ(mesh[0].color, (Color32{0, 255, 0, 255}));
}

}  // namespace
}  // namespace host::platform
