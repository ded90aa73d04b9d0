#include "platform/ui/UIMesh.h"

namespace host::platform {

void UIMesh::AddQuadStream(const std::vector<UIVertex>& stream) {
    const std::size_t quads = stream.size() / 6;
    for (std::size_t q = 0; q < quads; ++q) {
        const auto first = static_cast<std::uint32_t>(mVertices.size());
        for (const std::size_t corner : {0, 1, 2, 4}) mVertices.push_back(stream[q * 6 + corner]);
        mIndices.insert(mIndices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    }
    AddTriangleStream({stream.begin() + static_cast<std::ptrdiff_t>(quads * 6), stream.end()});
}

void UIMesh::AddTriangleStream(const std::vector<UIVertex>& stream) {
    const std::size_t whole = stream.size() / 3 * 3;
    for (std::size_t i = 0; i < whole; ++i) {
        mIndices.push_back(static_cast<std::uint32_t>(mVertices.size()));
        mVertices.push_back(stream[i]);
    }
}

void UIMesh::Clear() {
    mVertices.clear();
    mIndices.clear();
}

void UIMesh::GetStream(std::vector<UIVertex>& out) const {
    out.clear();
    out.reserve(mIndices.size());
    for (const std::uint32_t i : mIndices) out.push_back(mVertices[i]);
}

}  // namespace host::platform
