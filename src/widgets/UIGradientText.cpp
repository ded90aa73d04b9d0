/*
 * Colours text by rewriting vertices as the mesh is built: the setters store a colour and mark the
 * vertices dirty, and ModifyMesh paints the corners when the mesh next passes through it.
 */
#include "widgets/UIGradientText.h"

#include <cstddef>

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(UIGradientText) {
    type.Property("topColor", &UIGradientText::TopColor, &UIGradientText::SetTopColor)
        .Property("bottomColor", &UIGradientText::BottomColor, &UIGradientText::SetBottomColor);
}

namespace {

platform::Color ToColor(platform::Color32 c) {
    return {static_cast<float>(c.r) / 255, static_cast<float>(c.g) / 255, static_cast<float>(c.b) / 255,
            static_cast<float>(c.a) / 255};
}

}  // namespace

platform::Color UIGradientText::TopColor() const { return ToColor(topColor); }
platform::Color UIGradientText::BottomColor() const { return ToColor(bottomColor); }

void UIGradientText::SetTopColor(platform::Color color) {
    // Reduced to 8 bits a channel, so TopColor may read back slightly off what was set.
    topColor = platform::ToColor32(color);
    SetVerticesDirty();
}

void UIGradientText::SetBottomColor(platform::Color color) {
    bottomColor = platform::ToColor32(color);
    SetVerticesDirty();
}

void UIGradientText::ModifyMesh(platform::UIMesh& mesh) {
    if (!IsActiveAndEnabled()) return;
    mesh.GetStream(mVertexList);
    // A character's stream runs top-left, top-right, bottom-right,
    // bottom-right, bottom-left, top-left.
    for (std::size_t i = 0; i < mVertexList.size(); ++i) {
        // Vertex 8 is corner 2 of the second character, a bottom one. This holds only while the
        // stream has six vertices a character.
        const std::size_t corner = i % 6;
        mVertexList[i].color = corner == 0 || corner == 1 || corner == 5 ? topColor : bottomColor;
    }
    // The stream is added to the mesh, so the old triangles have to go first.
    mesh.Clear();
    mesh.AddTriangleStream(mVertexList);
}

}  // namespace host
