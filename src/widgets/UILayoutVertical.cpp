/*
 * Works out the geometry of a single column, where item i hangs i steps below the top padding.
 * Lengths and indices run along axis 1, and the width is left alone.
 */
#include "widgets/UILayoutVertical.h"

#include <cmath>

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(UILayoutVertical) {
    type.Field("spacing", &UILayoutVertical::spacing).Field("cellHeight", &UILayoutVertical::cellHeight);
}

int UILayoutVertical::CalculateChindrenCount() const { return ItemsFor(ViewLength(1), Step(), 1); }

int UILayoutVertical::CalculateIndex(platform::Vec2 pos) const {
    // The sign of y is dropped, so at a step of 100 both 250 and -250 give 2.
    return ToIndex(std::abs(std::trunc(static_cast<double>(pos.y) / Step())));
}

float UILayoutVertical::CalculateExtents() const { return Step() * 0.5f * static_cast<float>(mChildren.size()); }

void UILayoutVertical::CalculateBounds() {
    // The last item has no gap after it, so one spacing comes off: 3 cells of 100 with a spacing
    // of 10 take 320 plus padding.
    SetContentLength(1, static_cast<float>(mDataCount) * Step() + padding.Vertical() - spacing);
}

UILayout::Shape UILayoutVertical::GetShape() const {
    return {1, Step(), static_cast<float>(mDataCount) * Step(), {0.5f, 1}, false};
}

platform::Vec2 UILayoutVertical::ItemPosition(int i) const {
    // Further down means a smaller y, hence the minus signs.
    return {static_cast<float>(padding.left), -static_cast<float>(i) * Step() - static_cast<float>(padding.top)};
}

}  // namespace host
