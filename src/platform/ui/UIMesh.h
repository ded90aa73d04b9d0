#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/UIVertex.h"

namespace host::platform {

// A graphic's geometry as mesh modifiers rewrite it: a vertex list and the
// triangles over it, three indices each. A text's characters are quads of
// four vertices (top-left, top-right, bottom-right, bottom-left) under two
// triangles; other geometry comes as a triangle stream of its own vertices.
class UIMesh {
public:
    // Each six vertices top-left, top-right, bottom-right, bottom-right,
    // bottom-left, top-left as one quad; a shorter rest as plain triangles.
    void AddQuadStream(const std::vector<UIVertex>& stream);
    // Every three vertices one triangle.
    void AddTriangleStream(const std::vector<UIVertex>& stream);
    void Clear();

    int VertexCount() const { return static_cast<int>(mVertices.size()); }
    const std::vector<UIVertex>& Vertices() const { return mVertices; }
    const std::vector<std::uint32_t>& Indices() const { return mIndices; }
    // i must lie in the list.
    void SetVertex(int i, const UIVertex& vertex) { mVertices.at(static_cast<std::size_t>(i)) = vertex; }

    // The triangles as a stream, three vertices each, into out (replacing what it held).
    void GetStream(std::vector<UIVertex>& out) const;

private:
    std::vector<UIVertex> mVertices;
    std::vector<std::uint32_t> mIndices;
};

}  // namespace host::platform
