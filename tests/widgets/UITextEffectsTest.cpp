/*
 * Checks two effects that rewrite a text's mesh: UISpacingText, which shifts characters sideways,
 * and UIGradientText, which recolours them. Most tests build the mesh through Text::Mesh with the
 * effect switched off and on and compare the vertices; others hand a UIMesh straight to ModifyMesh
 * to see its corners and indices. The fixture supplies a font of fixed width, so positions follow
 * from simple sums, and a log capture, so that an error is noticed. Six stream vertices stand for
 * one character throughout, which is why indices are divided by 6.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/graphics/Font.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIMesh.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"
#include "widgets/UIGradientText.h"
#include "widgets/UISpacingText.h"

namespace host {
namespace {

using platform::Color32;
using platform::TextAnchor;
using platform::UIVertex;

// Every glyph 10 units wide, spaces and newlines included.
class FixedFont : public platform::Font {
public:
    float Ascent(int) override { return 10; }
    float LineHeight(int) override { return 14; }
    Glyph GetGlyph(char32_t, int) override { return {10, {0, -2, 10, 12}, {0, 0, 0.01f, 0.01f}}; }
};

class TextEffectsTest : public platform::EngineTest {
protected:
    platform::Text& Label(const std::string& content, TextAnchor alignment) {
        platform::SceneObject& o = platform::CreateUIObject(engine, "Label");
        static_cast<platform::UIRect&>(o.GetTransform()).sizeDelta = {300, 100};
        auto& text = *o.AddComponent<platform::Text>();
        text.text = content;
        text.alignment = alignment;
        return text;
    }
    // How far each vertex of the stream moved from where the plain layout puts it.
    std::vector<float> Moves(platform::Text& text, float spacing) {
        // Each call adds another UISpacingText, so the label passed in must not carry one yet, or
        // the baseline would already be spaced.
        auto& effect = *text.Owner().AddComponent<UISpacingText>();
        effect.SetEnabled(false);
        // Copied while the effect is disabled, so the later rebuild cannot alter the baseline.
        const std::vector<UIVertex> plain = text.Mesh(font, 1);
        effect.SetSpacing(spacing);
        effect.SetEnabled(true);
        const std::vector<UIVertex>& spaced = text.Mesh(font, 1);
        std::vector<float> moves;
        for (std::size_t i = 0; i < spaced.size(); ++i) moves.push_back(spaced[i].position.x - plain[i].position.x);
        return moves;
    }

    std::shared_ptr<platform::Font> font = std::make_shared<FixedFont>();
    platform::ScopedCapture log;
};

TEST_F(TextEffectsTest, SpacingMovesEachCharacterAsItsLineIsAligned) {
    struct Case {
        const char* text;
        TextAnchor alignment;
        std::vector<float> characters;  // the move of each character's quad, newlines included
    };
    // With spacing 2, character i of a line moves by 2 * i when left-aligned. For n characters,
    // centring subtracts n - 1 from that and right alignment subtracts 2 * (n - 1). The newline is
    // left out of n: in the centred two-line case n is 2, so a, b and the newline move by -1, 1
    // and 3.
    const Case cases[] = {
        {"abc", TextAnchor::UpperLeft, {0, 2, 4}},
        {"abc", TextAnchor::MiddleCenter, {-2, 0, 2}},
        {"ab", TextAnchor::LowerCenter, {-1, 1}},
        {"abc", TextAnchor::MiddleRight, {-4, -2, 0}},
        {"a", TextAnchor::MiddleLeft, {0}},
        {"a", TextAnchor::UpperCenter, {0}},
        {"a", TextAnchor::LowerRight, {0}},
        // The newline's quad belongs to the first line; the second starts again.
        {"ab\ncd", TextAnchor::UpperLeft, {0, 2, 4, 0, 2}},
        {"ab\ncd", TextAnchor::UpperCenter, {-1, 1, 3, -1, 1}},
        {"ab\ncd\nef", TextAnchor::UpperLeft, {0, 2, 4, 0, 2, 4, 0, 2}},
        {"\xC3\xA9t\xC3\xA9", TextAnchor::UpperLeft, {0, 2, 4}},  // characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(static_cast<int>(c.alignment));
        const std::vector<float> moves = Moves(Label(c.text, c.alignment), 2);
        // An assertion rather than an expectation, because the loop below indexes characters by v
        // / 6 and would run past its end if the stream were longer.
        ASSERT_EQ(moves.size(), c.characters.size() * 6);
        // All six vertices of a quad move alike, the repeated corners too.
        for (std::size_t v = 0; v < moves.size(); ++v) EXPECT_FLOAT_EQ(moves[v], c.characters[v / 6]) << "vertex " << v;
    }
    // The effect logs an error when it finds no Text, so an empty log shows that each label was
    // found.
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(TextEffectsTest, SpacingChangesRebuildTheTextAndADisabledEffectLeavesIt) {
    platform::Text& text = Label("abc", TextAnchor::UpperLeft);
    auto& effect = *text.Owner().AddComponent<UISpacingText>();
    EXPECT_FLOAT_EQ(effect.Spacing(), 1);
    // Vertex 12 is the first of the third character. The unspaced distance is 20, and two gaps of
    // the default spacing 1 make it 22; spacing 5 gives 20 + 10 = 30.
    EXPECT_FLOAT_EQ(text.Mesh(font, 1)[12].position.x - text.Mesh(font, 1)[0].position.x, 22);
    effect.SetSpacing(5);
    EXPECT_FLOAT_EQ(text.Mesh(font, 1)[12].position.x - text.Mesh(font, 1)[0].position.x, 30);
    effect.SetEnabled(false);
    EXPECT_FLOAT_EQ(text.Mesh(font, 1)[12].position.x - text.Mesh(font, 1)[0].position.x, 20);
}

TEST_F(TextEffectsTest, SpacingWritesEachCharactersFourCornersIntoTheQuadList) {
    platform::Text& text = Label("ab\nc", TextAnchor::UpperRight);
    const std::vector<UIVertex> plain = platform::TextLayout::Build(text, *font, 1);
    platform::UIMesh mesh;
    mesh.AddQuadStream(plain);
    // Copied before the effect runs, to prove afterwards that only positions changed.
    const std::vector<std::uint32_t> indices = mesh.Indices();
    auto& effect = *text.Owner().AddComponent<UISpacingText>();
    effect.SetSpacing(3);
    effect.ModifyMesh(mesh);
    // Right-aligned: b stays, a moves one Spacing left, the newline's quad
    // one to the right; c, alone on its line, stays.
    const float moves[] = {-3, 0, 3, 0};
    // Maps a corner of the shared quad to its place among the six stream vertices; places 3 and 5
    // repeat corners. Corner 7, for example, is the last of the second character and is compared
    // with stream vertex 1 * 6 + 4 = 10.
    const std::size_t streamOfCorner[] = {0, 1, 2, 4};
    ASSERT_EQ(mesh.VertexCount(), 4 * 4);
    for (std::size_t corner = 0; corner < 16; ++corner) {
        const float before = plain[corner / 4 * 6 + streamOfCorner[corner % 4]].position.x;
        EXPECT_FLOAT_EQ(mesh.Vertices()[corner].position.x, before + moves[corner / 4]) << "corner " << corner;
    }
    EXPECT_EQ(mesh.Indices(), indices) << "the triangles stay as they were";
}

TEST_F(TextEffectsTest, SpacingAfterAGradientStillMovesEveryCharacter) {
    platform::Text& text = Label("abc", TextAnchor::UpperLeft);
    text.Owner().AddComponent<UIGradientText>();  // leaves plain triangles
    auto& effect = *text.Owner().AddComponent<UISpacingText>();
    effect.SetEnabled(false);
    // The gradient stays enabled here, so the baseline is already recoloured and the differences
    // below come from spacing alone.
    const std::vector<UIVertex> plain = text.Mesh(font, 1);
    effect.SetSpacing(2);
    effect.SetEnabled(true);
    const std::vector<UIVertex>& spaced = text.Mesh(font, 1);
    ASSERT_EQ(spaced.size(), 18u);
    for (std::size_t v = 0; v < spaced.size(); ++v) {
        // The integer division gives each group of six one move: 0, 2 and 4 for a, b and c.
        EXPECT_FLOAT_EQ(spaced[v].position.x - plain[v].position.x, 2.0f * static_cast<float>(v / 6)) << v;
        EXPECT_EQ(spaced[v].color, plain[v].color) << v;
    }
}

TEST_F(TextEffectsTest, SpacingWithoutATextOnlyLogs) {
    platform::SceneObject& o = platform::CreateUIObject(engine, "Bare");
    auto& effect = *o.AddComponent<UISpacingText>();
    platform::UIMesh mesh;
    mesh.AddQuadStream(std::vector<UIVertex>(6, UIVertex{{1, 2, 0}, {}, {}}));
    // Called directly, since there is no Text here to build a mesh and pass it on.
    effect.ModifyMesh(mesh);
    EXPECT_FLOAT_EQ(mesh.Vertices()[0].position.x, 1);
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(log->Lines()[0].level, platform::LogLevel::Error);
    EXPECT_EQ(log->Lines()[0].text, "Missing Text component");

    platform::UIMesh none;
    effect.ModifyMesh(none);  // nothing to move: not even looked at
    EXPECT_EQ(log->Lines().size(), 1u);
}

TEST_F(TextEffectsTest, AGradientPaintsTopAndBottomCornersOverTheTextsColour) {
    platform::Text& text = Label("ab", TextAnchor::UpperLeft);
    text.color = {0, 1, 0, 0.5f};
    auto& gradient = *text.Owner().AddComponent<UIGradientText>();
    // A quad's stream runs top, top, bottom, bottom, bottom, top, so places 0, 1 and 5 take the
    // top colour and 2, 3 and 4 the bottom one.
    const Color32 top{255, 255, 255, 255}, bottom{0, 0, 0, 255};
    std::vector<Color32> colours;
    for (const UIVertex& v : text.Mesh(font, 1)) colours.push_back(v.color);
    EXPECT_EQ(colours,
              (std::vector<Color32>{top, top, bottom, bottom, bottom, top, top, top, bottom, bottom, bottom, top}));
    // The mesh becomes the recoloured stream, a vertex for each of its 12 places.
    platform::UIMesh mesh;
    mesh.AddQuadStream(platform::TextLayout::Build(text, *font, 1));
    gradient.ModifyMesh(mesh);
    EXPECT_EQ(mesh.VertexCount(), 12);
    EXPECT_EQ(mesh.Vertices()[5].color, top);
    EXPECT_EQ(mesh.Vertices()[4].color, bottom);

    gradient.SetTopColor({1, 0, 0, 1});
    // The setters take channels from 0 to 1 and store them as bytes: 0.2 * 255 = 51. Setting a
    // colour must also make the text rebuild, since Mesh is read again right after.
    gradient.SetBottomColor({0, 0, 1, 0.2f});
    EXPECT_EQ(gradient.topColor, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(text.Mesh(font, 1)[1].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(text.Mesh(font, 1)[4].color, (Color32{0, 0, 255, 51}));

    gradient.SetEnabled(false);
    // Without the effect the text's own colour returns; its alpha 0.5 * 255 = 127.5 is rounded up
    // to 128.
    EXPECT_EQ(text.Mesh(font, 1)[1].color, (Color32{0, 255, 0, 128}));
}

}  // namespace
}  // namespace host
