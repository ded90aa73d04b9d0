#include "platform/controls/TextCaret.h"

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(TextCaret) { type.HostOnly(); }

void TextCaret::ModifyMesh(std::vector<UIVertex>& vertices) {
    // Each character is the quad top-left, top-right, bottom-right,
    // bottom-right, bottom-left, top-left; a stop between two characters
    // lies halfway from the end of one to the start of the next.
    const size_t count = vertices.size() / 6;
    mStops.clear();
    if (count == 0) return;
    auto left = [&](size_t i) { return vertices[i * 6].position.x; };
    auto right = [&](size_t i) { return vertices[i * 6 + 1].position.x; };
    mStops.push_back(left(0));
    for (size_t i = 1; i < count; ++i) mStops.push_back((right(i - 1) + left(i)) / 2);
    mStops.push_back(right(count - 1));
}

}  // namespace host::platform
