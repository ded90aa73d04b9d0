#include "widgets/UISpacingText.h"

#include <cstddef>
#include <string>

#include "core/HostLog.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

namespace host {

using platform::TextAnchor;

HOST_DESCRIBE(UISpacingText) { type.Property("Spacing", &UISpacingText::Spacing, &UISpacingText::SetSpacing); }

namespace {

enum class Side { Left, Centre, Right };

Side SideOf(TextAnchor anchor) {
    switch (anchor) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft: return Side::Left;
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter: return Side::Centre;
        default: return Side::Right;
    }
}

// The characters of each line, newlines left out.
std::vector<int> LineLengths(const std::string& text) {
    std::vector<int> lengths{0};
    for (const char32_t c : platform::TextLayout::Decode(text)) {
        if (c == U'\n')
            lengths.push_back(0);
        else
            ++lengths.back();
    }
    return lengths;
}

}  // namespace

void UISpacingText::SetSpacing(float spacing) {
    mSpacing = spacing;
    SetVerticesDirty();
}

void UISpacingText::ModifyMesh(platform::UIMesh& mesh) {
    if (!IsActiveAndEnabled() || mesh.VertexCount() == 0) return;
    const auto* text = Owner().GetComponent<platform::Text>();
    if (!text) {
        LogError("Missing Text component");
        return;
    }
    const Side side = SideOf(text->alignment);
    const std::vector<int> lengths = LineLengths(text->text);
    // Every line but the last owns the quad of the newline that ends it.
    std::vector<Line> lines;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const int start = i == 0 ? 0 : lines.back().EndVertexIndex + 1;
        const bool last = i + 1 == lengths.size() && i > 0;
        lines.emplace_back(start, last ? lengths[i] : lengths[i] + 1);
    }
    mesh.GetStream(mStream);
    std::vector<platform::UIVertex>& vertices = mStream;
    const int count = static_cast<int>(vertices.size());
    // A modifier before this one may have left plain triangles (a gradient
    // does), where the quad corners are not where a text's are.
    const bool quads = mesh.VertexCount() == count / 6 * 4;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const int k = lengths[i] + 1;
        const int l = 6 * k - 1;
        for (int v = line.StartVertexIndex; v <= line.EndVertexIndex && v < count; ++v) {
            const int c = (v - line.StartVertexIndex) / 6;
            float offset = 0;
            switch (side) {
                case Side::Left: offset = mSpacing * static_cast<float>(c); break;
                case Side::Centre: {
                    // c - (k - 2) / 2: the line's middle stays.
                    const float h = (l / 6) % 2 == 1 ? 0 : 0.5f;
                    offset = mSpacing * (h + static_cast<float>(c - l / 12));
                    break;
                }
                case Side::Right:
                    // The last character stays; each before it moves one more Spacing left.
                    offset = mSpacing * static_cast<float>((v - l - line.StartVertexIndex) / 6 + 1);
                    break;
            }
            platform::UIVertex& vertex = vertices[static_cast<std::size_t>(v)];
            vertex.position.x += offset;
            if (!quads) continue;
            // Stream positions 0, 1, 2 and 4 of a character are its quad's
            // corners 0 to 3; 3 and 5 repeat corners 2 and 0.
            const int p = v % 6;
            if (p < 3)
                mesh.SetVertex(p + v / 6 * 4, vertex);
            else if (p == 4)
                mesh.SetVertex(v / 6 * 4 + 3, vertex);
        }
    }
    if (!quads) {
        mesh.Clear();
        mesh.AddTriangleStream(vertices);
    }
}

}  // namespace host
