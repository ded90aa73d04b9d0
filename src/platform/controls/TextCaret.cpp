#include "platform/controls/TextCaret.h"

#include <algorithm>

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(TextCaret) { type.HostOnly(); }

void TextCaret::ModifyMesh(std::vector<UIVertex>& vertices) {
    // Each character is the quad top-left, top-right, bottom-right,
    // bottom-right, bottom-left, top-left; a stop between two characters is
    // where the second starts, or where the first ends if that is further
    // (a space's quad is empty at its pen position).
    const size_t count = vertices.size() / 6;
    mStops.clear();
    if (count == 0) return;
    auto left = [&](size_t i) { return vertices[i * 6].position.x; };
    auto right = [&](size_t i) { return vertices[i * 6 + 1].position.x; };
    mStops.push_back(left(0));
    for (size_t i = 1; i < count; ++i) mStops.push_back(std::max(right(i - 1), left(i)));
    mStops.push_back(right(count - 1));
}

}  // namespace host::platform
